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

// A record's key (NodeAddress::Key) in two halves, so that the record needs no 8-byte
// alignment: a NodeRecord takes 12 bytes where a pointer takes 4 (16 elsewhere), a
// BatchRecord 12.
template <typename Host>
struct KeyedRecord {
  std::uint32_t key_high;
  std::uint32_t key_low;
  Host host;

  static KeyedRecord Make(std::uint64_t key, Host host) {
    return KeyedRecord{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key),
                       host};
  }
  std::uint64_t Key() const { return std::uint64_t{key_high} << 32 | key_low; }
  // Sets the key's bits that are set in bits.
  void AddKeyBits(std::uint64_t bits) {
    key_high |= static_cast<std::uint32_t>(bits >> 32);
    key_low |= static_cast<std::uint32_t>(bits);
  }
};
// A held node: its host text is the registry's (the text's length byte).
using NodeRecord = KeyedRecord<const unsigned char*>;
// A record as a list's parsing thread makes it: its host text is found by its offset in
// the batch's block of texts.
using BatchRecord = KeyedRecord<std::uint32_t>;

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
    return NodeRecord{record.key_high, record.key_low, texts + record.host};
  }
};
using RecordRuns = std::vector<RecordRun>;

// Sorts the records of runs, taken one after another, by key into sorted, which has room
// for all of them (and is none of the runs), each a NodeRecord there; in time linear in
// the count. Stable: records with equal keys keep their order. The records are dealt into
// groups that are then sorted within the caches, on up to threads threads (one for every
// 65,536 records at most).
void SortByKey(const RecordRuns& runs, NodeRecord* sorted, int threads = 1);

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_NODE_SORT_H_
