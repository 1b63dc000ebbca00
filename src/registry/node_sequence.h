// NodeSequence: the registry's order. For every entry it holds the entry's index in the
// entry store and its NodeKey, in leaves that each belong to one domain; leaves sit in
// groups, groups in one top list. An insertion moves at most one leaf's entries (and,
// now and then, one group's leaves), never the whole sequence. A search goes through the
// groups' and leaves' first keys, then reads a few keys of one leaf.
#ifndef VANTROPE_REGISTRY_NODE_SEQUENCE_H_
#define VANTROPE_REGISTRY_NODE_SEQUENCE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vantrope {

class NodeSequence {
 public:
  static constexpr std::int32_t kLeafCapacity = 64;
  static constexpr std::int32_t kGroupCapacity = 128;

  // An entry's place: group, leaf within the group, offset within the leaf.
  struct Place {
    std::int32_t group;
    std::int32_t leaf;
    std::int32_t offset;
  };

  // How domains compare with the domain of a search, which is never equal to them.
  class DomainOrder {
   public:
    virtual ~DomainOrder() = default;
    // True when the held domain sorts before the searched one.
    virtual bool SortsBefore(std::uint32_t held_domain) const = 0;
  };

  // Where a search by key ended: the equal entry, or the place to insert at; with
  // new_leaf, the place of a new leaf (offset 0) to hold the entry.
  struct KeyedPlace {
    bool found = false;
    bool new_leaf = false;
    Place place{0, 0, 0};
  };

  // Smaller capacities than the largest ones are for tests, which then split often.
  explicit NodeSequence(std::int32_t leaf_capacity = kLeafCapacity,
                        std::int32_t group_capacity = kGroupCapacity);
  ~NodeSequence();
  NodeSequence(const NodeSequence&) = delete;
  NodeSequence& operator=(const NodeSequence&) = delete;

  std::int32_t Size() const { return size_; }

  // The sequence is sorted by (domain, key), with domains ordered as order says, and the
  // keys of a domain are distinct. domain may be one the sequence does not hold.
  KeyedPlace FindByKey(std::uint32_t domain, std::uint64_t key, const DomainOrder& order) const;
  // Inserts at the place FindByKey gave (when it found nothing).
  void InsertByKey(const KeyedPlace& where, std::uint32_t domain, std::uint64_t key,
                   std::uint32_t value);

  // Calls action(domain, value) for every entry from position 0 upwards.
  template <typename Action>
  void ForEach(Action&& action) const {
    for (const std::unique_ptr<Group>& group : groups_) {
      for (std::int32_t leaf = 0; leaf < group->count; ++leaf) {
        const Leaf& held = group->leaves[leaf];
        const std::uint32_t* values = Values(*group, leaf);
        for (std::int32_t i = 0; i < held.size; ++i)
          action(held.domain, values[i]);
      }
    }
  }

  // Bytes held, for measurements.
  std::size_t BytesReserved() const;

 private:
  // The key at offset kFenceStep of each leaf is also kept with the leaf's other facts,
  // so that a search reads only one half of the leaf's keys.
  static constexpr std::int32_t kFenceStep = 32;
  static_assert(kLeafCapacity <= 2 * kFenceStep, "a leaf has one fence past its first key");

  // A leaf holds its keys in ascending order, then as many values, in one block, so that
  // a search reads nothing but keys. The group keeps the block's address next to the
  // leaf's first key: the lines a search reads to find the leaf also tell where it is.
  struct LeafStart {
    std::uint64_t first_key;
    std::uint64_t* keys;  // the block
  };
  struct Leaf {
    std::uint64_t fence;  // the key at offset kFenceStep, while there is one
    std::int32_t size;
    std::int32_t capacity;
    std::uint32_t domain;
  };
  struct Group {
    ~Group();
    std::int32_t count = 0;      // leaves
    bool mixed_domains = false;  // false while every leaf has the first leaf's domain
    alignas(64) LeafStart starts[kGroupCapacity];  // four to a cache line
    Leaf leaves[kGroupCapacity];
  };
  static std::uint64_t* Keys(const Group& group, std::int32_t leaf) {
    return group.starts[leaf].keys;
  }
  static std::uint32_t* Values(const Group& group, std::int32_t leaf) {
    return static_cast<std::uint32_t*>(
        static_cast<void*>(group.starts[leaf].keys + group.leaves[leaf].capacity));
  }

  // The block of a leaf with room for capacity entries.
  static std::uint64_t* MakeBlock(std::int32_t capacity);
  std::uint32_t DomainAt(const Place& place) const;
  bool HeldNotAbove(std::uint32_t held_domain, std::uint64_t held_key, std::uint32_t domain,
                    std::uint64_t key, const DomainOrder& order) const;

  // A new empty leaf at (group, leaf); its place, which a group split may have moved.
  Place AddLeaf(std::int32_t group, std::int32_t leaf, std::uint32_t domain, std::int32_t capacity);
  void SplitGroup(std::int32_t group);
  // Moves the entries from offset on into a new leaf right after; the new leaf's place.
  Place SplitLeaf(const Place& place);
  void GrowLeaf(std::int32_t group, std::int32_t leaf);
  // Inserts into an existing leaf of the entry's domain, making room as needed.
  void InsertInLeaf(Place place, std::uint64_t key, std::uint32_t value);
  // Puts the entry at a place that has room.
  void PutInLeaf(const Place& place, std::uint64_t key, std::uint32_t value);
  void UpdateFences(std::int32_t group, std::int32_t leaf, std::int32_t from_offset);
  void UpdateTop(std::int32_t group);

  const std::int32_t leaf_capacity_;
  const std::int32_t group_capacity_;
  // A domain's first leaf starts small and doubles up to the full capacity, so that many
  // small domains cost little.
  const std::int32_t first_leaf_capacity_;
  std::int32_t size_ = 0;
  std::vector<std::unique_ptr<Group>> groups_;
  // The first key and domain of each group, for the first steps of a search by key.
  std::vector<std::uint64_t> group_first_keys_;
  std::vector<std::uint32_t> group_domains_;
};

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_NODE_SEQUENCE_H_
