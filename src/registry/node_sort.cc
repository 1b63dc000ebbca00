#include "registry/node_sort.h"

#include <array>
#include <cstddef>

namespace vantrope {
namespace {

constexpr int kDigitBits = 8;
constexpr int kDigits = 64 / kDigitBits;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;

std::size_t DigitOf(const NodeRecord& record, int digit) {
  return static_cast<std::size_t>(record.Key() >> (digit * kDigitBits)) & (kBuckets - 1);
}

}  // namespace

void SortByKey(std::vector<NodeRecord>& records) {
  const std::size_t count = records.size();
  if (count < 2) return;
  // Least significant digit first; one pass over the records counts every digit at once.
  std::vector<std::array<std::size_t, kBuckets>> counts(kDigits);
  for (const NodeRecord& record : records) {
    for (int digit = 0; digit < kDigits; ++digit)
      ++counts[digit][DigitOf(record, digit)];
  }
  std::vector<NodeRecord> other;
  NodeRecord* from = records.data();
  NodeRecord* to = nullptr;
  for (int digit = 0; digit < kDigits; ++digit) {
    std::array<std::size_t, kBuckets>& places = counts[digit];
    // A digit that every key shares (the zone's high byte, the point of a nodelist) keeps
    // the order as it is.
    if (places[DigitOf(*from, digit)] == count) continue;
    if (to == nullptr) {
      other.resize(count);
      to = other.data();
    }
    std::size_t place = 0;
    for (std::size_t& bucket : places) {
      const std::size_t size = bucket;
      bucket = place;
      place += size;
    }
    for (std::size_t i = 0; i < count; ++i)
      to[places[DigitOf(from[i], digit)]++] = from[i];
    std::swap(from, to);
  }
  if (from != records.data()) records.swap(other);
}

}  // namespace vantrope
