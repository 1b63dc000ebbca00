#include "registry/node_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vantrope {
namespace {

// Keys shaped by the mask: the bits it clears are the same in every key, as a single zone or
// the point of a nodelist are, and the passes over those digits are left out.
TEST(NodeSortTest, SortsAsStableSortWithTheHostsAlongside) {
  const std::uint64_t masks[] = {~std::uint64_t{0}, 0x0000'FFFF'FFFF'0000u, 0x00FF'0000'0000'0000u,
                                 0xFFFF'0000'0000'0000u, 0x0000'0000'0000'0001u};
  std::mt19937_64 random(3);
  for (const std::uint64_t mask : masks) {
    for (const std::size_t count : {0u, 1u, 2u, 3u, 1000u, 70000u}) {
      // Duplicates among them, which must keep their order (the host is the place).
      std::vector<NodeRecord> records;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t key = (random() & mask) | 0x0002'0000'0000'0000u;
        records.push_back(NodeRecord::Make(key, static_cast<std::uint32_t>(i)));
        if (i % 5 == 0) records.push_back(NodeRecord::Make(key, static_cast<std::uint32_t>(i) + 1));
      }
      std::vector<NodeRecord> expected = records;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const NodeRecord& a, const NodeRecord& b) { return a.Key() < b.Key(); });
      SortByKey(records);
      ASSERT_EQ(records.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(records[i].Key(), expected[i].Key()) << "mask " << mask << " count " << count;
        ASSERT_EQ(records[i].host, expected[i].host) << "mask " << mask << " count " << count;
      }
    }
  }
}

}  // namespace
}  // namespace vantrope
