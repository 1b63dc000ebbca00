/*
 * Checks keyed insertion against a plain sorted vector that gets the same entries. Each run looks
 * an offer up in both, compares whether it was already held, and inserts it in both only if it was
 * new. From time to time the whole sequence is walked and compared with the vector. The runs
 * repeat over several leaf and group capacities and key patterns, so that splits, growth and new
 * leaves happen at different points.
 */
#include "registry/node_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vantrope {
namespace {

struct ModelEntry {
  std::uint32_t domain;
  std::uint64_t key;
  std::uint32_t value;
};

// Domains sort by their numbers here.
class NumberOrder : public NodeSequence::DomainOrder {
 public:
  explicit NumberOrder(std::uint32_t domain) : domain_(domain) {}
  bool SortsBefore(std::uint32_t held_domain) const override { return held_domain < domain_; }

 private:
  std::uint32_t domain_;
};

// The size is compared first because the walk indexes the model by the number of values seen so
// far. A failed assertion in the lambda ends only that call, so the walk itself goes on.
void ExpectSameAs(const NodeSequence& sequence, const std::vector<ModelEntry>& model,
                  const std::string& label) {
  ASSERT_EQ(sequence.Size(), static_cast<std::int32_t>(model.size())) << label;
  std::vector<std::uint32_t> walked;
  std::vector<std::uint32_t> expected;
  sequence.ForEach([&](std::uint32_t domain, std::uint32_t value) {
    walked.push_back(value);
    expected.push_back(model[walked.size() - 1].value);
    ASSERT_EQ(domain, model[walked.size() - 1].domain) << label;
  });
  ASSERT_EQ(walked, expected) << label;
}

struct Capacities {
  std::int32_t leaf;
  std::int32_t group;
};
const Capacities kFull{NodeSequence::kLeafCapacity, NodeSequence::kGroupCapacity};
// Leaves of up to 16 start at full capacity and never grow. Leaves of 33 grow from 16 to 32 to 33,
// and only their last key, at offset 32, lies past the fence.
const Capacities kCapacities[] = {{4, 2}, {5, 3}, {8, 4}, {16, 2}, {33, 5}, kFull};

bool IsFull(const Capacities& capacities) {
  return capacities.leaf == kFull.leaf && capacities.group == kFull.group;
}

std::string Label(const Capacities& capacities, const std::string& what) {
  return "leaves of " + std::to_string(capacities.leaf) + ", groups of " +
         std::to_string(capacities.group) + ", " + what;
}

// Offers keys to the sequence by key and to a sorted vector; the same entries and
// duplicates found.
void RunByKey(const Capacities& capacities, int count,
              const std::function<ModelEntry(int i)>& entry_for, const std::string& what) {
  const std::string label = Label(capacities, what);
  NodeSequence sequence(capacities.leaf, capacities.group);
  std::vector<ModelEntry> model;
  const auto before = [](const ModelEntry& a, const ModelEntry& b) {
    return a.domain != b.domain ? a.domain < b.domain : a.key < b.key;
  };
  for (int i = 0; i < count; ++i) {
    const ModelEntry entry = entry_for(i);
    const auto at = std::lower_bound(model.begin(), model.end(), entry, before);
    const bool held = at != model.end() && at->domain == entry.domain && at->key == entry.key;
    const NodeSequence::KeyedPlace where =
        sequence.FindByKey(entry.domain, entry.key, NumberOrder(entry.domain));
    ASSERT_EQ(where.found, held) << label << ", offer " << i;
    if (held) continue;
    sequence.InsertByKey(where, entry.domain, entry.key, entry.value);
    model.insert(at, entry);
    // With 2000 offers this compares at every hundredth. A repeated key has already skipped it,
    // even at the last offer. count must be at least 20, or the divisor is zero.
    if (i % (count / 20) == 0 || i == count - 1) {
      ExpectSameAs(sequence, model, label + ", after " + std::to_string(i + 1) + " offers");
    }
  }
}

TEST(NodeSequenceTest, InsertsByKeyMatchASortedVector) {
  // The fixed seed repeats the same keys on each execution; the runs share the generator, so
  // changing one shifts the keys of those after it.
  std::mt19937 random(4);
  for (const Capacities& capacities : kCapacities) {
    const int count = IsFull(capacities) ? 30000 : 2000;
    const std::uint64_t range = static_cast<std::uint64_t>(count);
    const auto value = [](int i) { return static_cast<std::uint32_t>(i); };
    RunByKey(
        capacities, count,
        [&](int i) {
          return ModelEntry{0, random() % range, value(i)};
        },
        "random keys with repeats");
    RunByKey(
        capacities, count,
        [&](int i) {
          return ModelEntry{0, std::uint64_t(i), value(i)};
        },
        "ascending keys");
    RunByKey(
        capacities, count,
        [&](int i) {
          // Keys run from count down to 1, so each insertion lands before all the others.
          return ModelEntry{0, range - std::uint64_t(i), value(i)};
        },
        "descending keys");
    RunByKey(
        capacities, count,
        [&](int i) {
          return ModelEntry{static_cast<std::uint32_t>(random() % 4) * 2, random() % range,
                            value(i)};
        },
        "four domains");
    // Many small domains, each starting with small leaves.
    RunByKey(
        capacities, count,
        [&](int i) {
          // At most 300 * 20 = 6000 distinct entries exist, so 30000 offers bring many repeats.
          return ModelEntry{static_cast<std::uint32_t>(random() % 300), random() % 20, value(i)};
        },
        "many domains");
  }
}

}  // namespace
}  // namespace vantrope
