// NodeRecord and SortByKey: the registry's record of one held node (its key and the
// address of its host text) and the sort that puts a domain's records in key
// order once the offers are in (or once the records reach the registry's most entries).
// Checked against std::stable_sort on one and on several threads by node_sort_test.cc
// (and under ThreadSanitizer, the tsan preset); measured by
// bench/node_registry_bench.cc.
#ifndef VANTROPE_REGISTRY_NODE_SORT_H_
#define VANTROPE_REGISTRY_NODE_SORT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrope {

// The key in two halves, so that the record needs no 8-byte alignment where a pointer is 4
// bytes: 12 bytes there, 16 elsewhere.
struct NodeRecord {
  std::uint32_t key_high;
  std::uint32_t key_low;
  const unsigned char* host;  // the registry's host text (its length byte)

  static NodeRecord Make(std::uint64_t key, const unsigned char* host) {
    return NodeRecord{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key), host};
  }
  std::uint64_t Key() const { return std::uint64_t{key_high} << 32 | key_low; }
};

// A record as a list's parsing thread makes it, 12 bytes: its host text is found by its
// offset in the batch's block of texts.
struct BatchRecord {
  std::uint32_t key_high;
  std::uint32_t key_low;
  std::uint32_t host_offset;

  static BatchRecord Make(std::uint64_t key, std::uint32_t host_offset) {
    return BatchRecord{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key),
                       host_offset};
  }
  std::uint64_t Key() const { return std::uint64_t{key_high} << 32 | key_low; }
  // Sets the key's bits that are set in bits.
  void AddKeyBits(std::uint64_t bits) {
    key_high |= static_cast<std::uint32_t>(bits >> 32);
    key_low |= static_cast<std::uint32_t>(bits);
  }
};

// Records one after another in memory: NodeRecords, or the BatchRecords of a batch whose
// texts begin at texts.
struct RecordRun {
  const NodeRecord* records = nullptr;
  std::size_t count = 0;
  const BatchRecord* batch_records = nullptr;
  const unsigned char* texts = nullptr;

  NodeRecord At(std::size_t i) const {
    if (records != nullptr) return records[i];
    const BatchRecord& record = batch_records[i];
    return NodeRecord{record.key_high, record.key_low, texts + record.host_offset};
  }
};
using RecordRuns = std::vector<RecordRun>;

// Sorts the records of runs, taken one after another, by key into sorted, which has room
// for all of them (and is none of the runs), each a NodeRecord there; in time linear in the count.
// Stable: records with equal keys keep their order. Many records are dealt into groups that are
// then sorted within the caches, on up to threads threads (one for every 65,536 records at most);
// fewer need room for a copy of them while they are sorted.
void SortByKey(const RecordRuns& runs, NodeRecord* sorted, int threads = 1);
// The same for records, sorted into a copy that takes their place.
void SortByKey(std::vector<NodeRecord>& records, int threads = 1);

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_NODE_SORT_H_
