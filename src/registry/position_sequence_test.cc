#include "registry/position_sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vantrope {
namespace {

std::vector<std::uint32_t> Contents(const PositionSequence& sequence) {
  std::vector<std::uint32_t> values;
  sequence.ForEach([&](std::uint32_t value) { values.push_back(value); });
  return values;
}

// Inserts value i at the position chosen for it into both the sequence and a plain vector,
// checking every position after each step.
void RunAgainstVector(std::int32_t block_capacity, int count,
                      const std::function<std::int32_t(std::int32_t size)>& position_for,
                      const std::string& label) {
  PositionSequence sequence(block_capacity);
  std::vector<std::uint32_t> model;
  for (int i = 0; i < count; ++i) {
    const std::int32_t position = position_for(static_cast<std::int32_t>(model.size()));
    sequence.Insert(position, static_cast<std::uint32_t>(i));
    model.insert(model.begin() + position, static_cast<std::uint32_t>(i));
    ASSERT_EQ(sequence.Size(), static_cast<std::int32_t>(model.size())) << label;
    // Probe every position in a scattered order, so the lookup cache is crossed often.
    for (std::size_t step = 0, p = 0; step < model.size(); ++step, p = (p + 7919) % model.size()) {
      ASSERT_EQ(sequence.At(static_cast<std::int32_t>(p)), model[p])
          << label << ", after " << i + 1 << " inserts, position " << p;
    }
  }
  ASSERT_EQ(Contents(sequence), model) << label;
}

TEST(PositionSequenceTest, MatchesAPlainVectorInAnyInsertOrder) {
  std::mt19937 random(3);
  for (std::int32_t capacity : {2, 3, 4, 8, 1024}) {
    const std::string label = "capacity " + std::to_string(capacity);
    RunAgainstVector(
        capacity, 300, [](std::int32_t size) { return size; }, label + ", appends");
    RunAgainstVector(
        capacity, 300, [](std::int32_t) { return 0; }, label + ", at the front");
    RunAgainstVector(
        capacity, 300, [](std::int32_t size) { return size / 2; }, label + ", in the middle");
    RunAgainstVector(
        capacity, 300,
        [&](std::int32_t size) { return static_cast<std::int32_t>(random() % (size + 1)); },
        label + ", random");
    // Runs of ascending inserts before one fixed value, like points after their boss.
    RunAgainstVector(
        capacity, 300, [](std::int32_t size) { return size < 5 ? size : size - 3; },
        label + ", before the last three");
  }
}

TEST(PositionSequenceTest, ClearEmptiesAndTheSequenceCanBeFilledAgain) {
  PositionSequence sequence(4);
  for (std::uint32_t i = 0; i < 50; ++i)
    sequence.Insert(0, i);
  sequence.Clear();
  EXPECT_EQ(sequence.Size(), 0);
  EXPECT_TRUE(Contents(sequence).empty());
  sequence.Insert(0, 7);
  sequence.Insert(0, 6);
  EXPECT_EQ(Contents(sequence), (std::vector<std::uint32_t>{6, 7}));
}

}  // namespace
}  // namespace vantrope
