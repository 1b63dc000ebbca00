#include "registry/node_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vantrope {
namespace {

struct ModelEntry {
  std::uint32_t domain;
  std::uint64_t key;
  std::uint32_t value;
  bool operator==(const ModelEntry&) const = default;
};

void PrintTo(const ModelEntry& entry, std::ostream* out) {
  *out << entry.domain << "/" << entry.key << "=" << entry.value;
}

// Domains sort by their numbers here.
class NumberOrder : public NodeSequence::DomainOrder {
 public:
  explicit NumberOrder(std::uint32_t domain) : domain_(domain) {}
  bool SortsBefore(std::uint32_t held_domain) const override { return held_domain < domain_; }

 private:
  std::uint32_t domain_;
};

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
  // Every position, in a scattered order.
  for (std::size_t step = 0, p = 0; step < model.size(); ++step, p = (p + 7919) % model.size()) {
    const NodeSequence::Place place = sequence.Locate(static_cast<std::int32_t>(p));
    ASSERT_LT(place.offset, sequence.LeafSize(place)) << label;
    const ModelEntry held{sequence.DomainAt(place), sequence.KeyAt(place), sequence.ValueAt(place)};
    ASSERT_EQ(held, model[p]) << label << ", position " << p;
  }
}

struct Capacities {
  std::int32_t leaf;
  std::int32_t group;
};
const Capacities kFull{NodeSequence::kLeafCapacity, NodeSequence::kGroupCapacity};
const Capacities kCapacities[] = {{4, 2}, {5, 3}, {8, 4}, {16, 2}, {33, 5}, kFull};

bool IsFull(const Capacities& capacities) {
  return capacities.leaf == kFull.leaf && capacities.group == kFull.group;
}

std::string Label(const Capacities& capacities, const std::string& what) {
  return "leaves of " + std::to_string(capacities.leaf) + ", groups of " +
         std::to_string(capacities.group) + ", " + what;
}

// Inserts value i of a domain chosen by domain_for at a position chosen by position_for
// among those its domain allows, into the sequence and into a plain vector.
void RunByPosition(
    const Capacities& capacities, int count, const std::function<std::uint32_t()>& domain_for,
    const std::function<std::int32_t(std::int32_t first, std::int32_t last)>& position_for,
    const std::string& what) {
  const std::string label = Label(capacities, what);
  NodeSequence sequence(capacities.leaf, capacities.group);
  std::vector<ModelEntry> model;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t domain = domain_for();
    // Domains are kept in ascending number order, as the registry keeps them in text order.
    const auto [first_entry, last_entry] = std::equal_range(
        model.begin(), model.end(), ModelEntry{domain, 0, 0},
        [](const ModelEntry& a, const ModelEntry& b) { return a.domain < b.domain; });
    const std::int32_t first = static_cast<std::int32_t>(first_entry - model.begin());
    const std::int32_t last = static_cast<std::int32_t>(last_entry - model.begin());
    const std::int32_t position = position_for(first, last);
    const ModelEntry entry{domain, std::uint64_t{static_cast<std::uint32_t>(i)} * 3 + 1,
                           static_cast<std::uint32_t>(i)};
    sequence.InsertAt(position, domain, entry.key, entry.value);
    model.insert(model.begin() + position, entry);
    if (i % (count / 20) == 0 || i == count - 1) {
      ExpectSameAs(sequence, model, label + ", after " + std::to_string(i + 1) + " inserts");
    }
  }
}

TEST(NodeSequenceTest, InsertsByPositionMatchAPlainVector) {
  std::mt19937 random(3);
  const auto one_domain = [] { return 0u; };
  const auto three_domains = [&] { return static_cast<std::uint32_t>(random() % 3) * 10; };
  const auto pick = [&](std::int32_t first, std::int32_t last) {
    return first + static_cast<std::int32_t>(random() % static_cast<unsigned>(last - first + 1));
  };
  const auto at_end = [](std::int32_t, std::int32_t last) { return last; };
  const auto at_front = [](std::int32_t first, std::int32_t) { return first; };
  const auto in_middle = [](std::int32_t first, std::int32_t last) { return (first + last) / 2; };
  // Runs of inserts before the same entry, like points after their boss node.
  const auto before_last_three = [](std::int32_t first, std::int32_t last) {
    return last - first < 5 ? last : last - 3;
  };
  for (const Capacities& capacities : kCapacities) {
    const int count = IsFull(capacities) ? 20000 : 1500;
    RunByPosition(capacities, count, one_domain, at_end, "appends");
    RunByPosition(capacities, count, one_domain, at_front, "at the front");
    RunByPosition(capacities, count, one_domain, in_middle, "in the middle");
    RunByPosition(capacities, count, one_domain, pick, "random");
    RunByPosition(capacities, count, one_domain, before_last_three, "before three");
    RunByPosition(capacities, count, three_domains, pick, "three domains, random");
    RunByPosition(capacities, count, three_domains, at_end, "three domains, appends");
    RunByPosition(capacities, count, three_domains, at_front, "three domains, front");
  }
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
    if (i % (count / 20) == 0 || i == count - 1) {
      ExpectSameAs(sequence, model, label + ", after " + std::to_string(i + 1) + " offers");
    }
  }
}

TEST(NodeSequenceTest, InsertsByKeyMatchASortedVector) {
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
          return ModelEntry{static_cast<std::uint32_t>(random() % 300), random() % 20, value(i)};
        },
        "many domains");
  }
}

}  // namespace
}  // namespace vantrope
