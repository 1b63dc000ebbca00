#include "registry/node_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vantrope {
namespace {

// Keys shaped by the mask: the bits it clears are the same in every key, as a single zone or
// the point of a nodelist are, and the passes over those digits are left out; the bits it
// keeps, in one stretch or scattered, are those the records are grouped by. Runs of more
// than 131,072 records are sorted on several threads, in stretches whose borders fall
// among equal keys. The same records also come in pieces of every size, empty ones among
// them, every other one a batch's as a list's parsing threads make them.
TEST(NodeSortTest, SortsAsStableSortWithTheHostsAlongside) {
  const std::uint64_t masks[] = {~std::uint64_t{0},
                                 0x0000'FFFF'FFFF'0000u,
                                 0x00FF'0000'0000'0000u,
                                 0xFFFF'0000'0000'0000u,
                                 0x0000'0000'0000'0001u,
                                 0x5555'5555'5555'5555u,
                                 0x8000'0000'0000'0001u,
                                 0x000F'03FF'03FF'0000u,
                                 0x0000'0000'0000'0FFFu,
                                 0x0000'0007'0000'0000u,
                                 0};  // every key the same
  struct Run {
    std::size_t count;
    int threads;
  };
  const Run runs[] = {{0, 1},     {1, 1},     {2, 1},      {3, 1},      {1000, 1},
                      {70000, 1}, {70000, 8}, {140000, 2}, {250000, 3}, {250000, 16}};
  std::mt19937_64 random(3);
  for (const std::uint64_t mask : masks) {
    for (const auto [count, threads] : runs) {
      // Duplicates among them, which must keep their order (the host is the place, as an
      // address in texts).
      std::vector<unsigned char> texts(2 * count + 2);
      const auto place = [&](std::size_t i) { return &texts[i]; };
      std::vector<NodeRecord> records;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t key = (random() & mask) | 0x0002'0000'0000'0000u;
        records.push_back(NodeRecord::Make(key, place(records.size())));
        if (i % 5 == 0) records.push_back(NodeRecord::Make(key, place(records.size())));
      }
      std::vector<NodeRecord> expected = records;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const NodeRecord& a, const NodeRecord& b) { return a.Key() < b.Key(); });
      // Every other piece a batch's, its hosts as offsets from the start of texts.
      std::vector<BatchRecord> batch_records;
      for (std::size_t i = 0; i < records.size(); ++i)
        batch_records.push_back(BatchRecord::Make(records[i].Key(), static_cast<std::uint32_t>(i)));
      RecordRuns pieces;
      for (std::size_t at = 0; at <= records.size();) {
        const std::size_t size = std::min<std::size_t>(random() % 5000, records.size() - at);
        if (pieces.size() % 2 == 0) {
          pieces.push_back(RecordRun{records.data() + at, size});
        } else {
          pieces.push_back(RecordRun{nullptr, size, batch_records.data() + at, texts.data()});
        }
        at += size;
        if (at == records.size()) break;
      }
      std::vector<NodeRecord> from_pieces(records.size());
      SortByKey(pieces, from_pieces.data(), threads);
      const std::vector<NodeRecord> unsorted = records;
      SortByKey(RecordRuns{RecordRun{unsorted.data(), unsorted.size()}}, records.data(), threads);
      ASSERT_EQ(records.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(records[i].Key(), expected[i].Key())
            << "mask " << mask << " count " << count << " threads " << threads;
        ASSERT_EQ(records[i].host, expected[i].host)
            << "mask " << mask << " count " << count << " threads " << threads;
        ASSERT_EQ(from_pieces[i].Key(), expected[i].Key()) << "in pieces, mask " << mask;
        ASSERT_EQ(from_pieces[i].host, expected[i].host) << "in pieces, mask " << mask;
      }
    }
  }
}

}  // namespace
}  // namespace vantrope
