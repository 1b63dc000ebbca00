#include "registry/node_sequence.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "text/fatal_error.h"

namespace vantrope {
namespace {

std::size_t Index(std::int32_t i) {
  return static_cast<std::size_t>(i);
}

// How many leaves of the count whose first keys are not above key: every fourth first
// key, one to a cache line, and then the three after the last of those not above it.
template <typename Start>
std::int32_t CountStartsNotAbove(const Start* starts, std::int32_t count, std::uint64_t key) {
  std::int32_t begin = 0;
  for (std::int32_t i = 4; i < count; i += 4) {
    begin += starts[i].first_key <= key ? 4 : 0;
  }
  const std::int32_t end = std::min(begin + 4, count);
  std::int32_t result = begin;
  for (std::int32_t i = begin; i < end; ++i) {
    result += starts[i].first_key <= key;
  }
  return result;
}

// Asks for the cache lines of bytes [begin, begin + length) ahead of their use.
void PrefetchBytes(const void* begin, std::size_t length) {
#if defined(__GNUC__) || defined(__clang__)
  const char* const bytes = static_cast<const char*>(begin);
  for (std::size_t at = 0; at < length; at += 64)
    __builtin_prefetch(bytes + at);
  if (length > 0) __builtin_prefetch(bytes + length - 1);
#else
  static_cast<void>(begin);
  static_cast<void>(length);
#endif
}

}  // namespace

NodeSequence::NodeSequence(std::int32_t leaf_capacity, std::int32_t group_capacity)
    : leaf_capacity_(std::clamp<std::int32_t>(leaf_capacity, 4, kLeafCapacity)),
      group_capacity_(std::clamp<std::int32_t>(group_capacity, 2, kGroupCapacity)),
      first_leaf_capacity_(std::min<std::int32_t>(16, leaf_capacity_)) {}

NodeSequence::~NodeSequence() = default;

NodeSequence::Group::~Group() {
  for (std::int32_t leaf = 0; leaf < count; ++leaf)
    ::operator delete(starts[leaf].keys);
}

std::uint64_t* NodeSequence::MakeBlock(std::int32_t capacity) {
  void* block = ::operator new(Index(capacity) * (sizeof(std::uint64_t) + sizeof(std::uint32_t)),
                               std::nothrow);
  if (block == nullptr) FailOutOfMemory();
  return static_cast<std::uint64_t*>(block);
}

bool NodeSequence::HeldNotAbove(std::uint32_t held_domain, std::uint64_t held_key,
                                std::uint32_t domain, std::uint64_t key,
                                const DomainOrder& order) const {
  return held_domain == domain ? held_key <= key : order.SortsBefore(held_domain);
}

NodeSequence::KeyedPlace NodeSequence::FindByKey(std::uint32_t domain, std::uint64_t key,
                                                 const DomainOrder& order) const {
  KeyedPlace result;
  if (groups_.empty()) {
    result.new_leaf = true;
    return result;
  }
  // The last group, then the last leaf in it, whose first entry is not above the key.
  std::int32_t low = 0;
  std::int32_t high = static_cast<std::int32_t>(groups_.size());
  while (low < high) {
    const std::int32_t mid = low + (high - low) / 2;
    if (HeldNotAbove(group_domains_[Index(mid)], group_first_keys_[Index(mid)], domain, key,
                     order)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == 0) {
    // Before every entry: at the start of the first leaf if it has this domain.
    result.new_leaf = groups_[0]->leaves[0].domain != domain;
    return result;
  }
  const std::int32_t group_index = low - 1;
  const Group& group = *groups_[Index(group_index)];
  std::int32_t leaf;
  if (!group.mixed_domains && group.leaves[0].domain == domain) {
    leaf = CountStartsNotAbove(group.starts, group.count, key) - 1;
  } else {
    low = 1;  // the group's first leaf is not above the key
    high = group.count;
    while (low < high) {
      const std::int32_t mid = low + (high - low) / 2;
      if (HeldNotAbove(group.leaves[mid].domain, group.starts[mid].first_key, domain, key, order)) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    leaf = low - 1;
  }
  const Leaf& held = group.leaves[leaf];
  if (held.domain == domain) {
    // The leaf's first key is not above the key: the keys from there or from the fence,
    // up to the next fence. An insertion then moves the keys and values after the place
    // found, so those lines are asked for at once, while the search waits for its own.
    // The keys are asked for as far as the largest leaf holds them, without waiting for
    // the leaf's size; for a smaller block that reaches past its end, which an advance
    // request may do (it never faults and changes nothing).
    const std::uint64_t* keys = Keys(group, leaf);
    PrefetchBytes(keys, Index(kLeafCapacity) * sizeof(std::uint64_t));
    const std::int32_t size = held.size;
    PrefetchBytes(Values(group, leaf), Index(size) * sizeof(std::uint32_t));
    const std::int32_t begin = size > kFenceStep && held.fence <= key ? kFenceStep : 0;
    const std::int32_t end = std::min(begin + kFenceStep, size);
    std::int32_t offset = begin;
    for (std::int32_t i = begin; i < end; ++i) {
      offset += keys[i] < key;
    }
    result.found = offset < end && keys[offset] == key;
    result.place = Place{group_index, leaf, offset};
    return result;
  }
  // That leaf's domain sorts before: the key starts its domain, in the next leaf if that
  // one has the domain, otherwise in a leaf of its own.
  const Place next =
      leaf + 1 < group.count ? Place{group_index, leaf + 1, 0} : Place{group_index + 1, 0, 0};
  if (Index(next.group) < groups_.size() && DomainAt(next) == domain) {
    result.place = next;
  } else {
    result.new_leaf = true;
    result.place = Place{group_index, leaf + 1, 0};
  }
  return result;
}

void NodeSequence::InsertByKey(const KeyedPlace& where, std::uint32_t domain, std::uint64_t key,
                               std::uint32_t value) {
  if (where.new_leaf) {
    PutInLeaf(AddLeaf(where.place.group, where.place.leaf, domain, first_leaf_capacity_), key,
              value);
  } else {
    InsertInLeaf(where.place, key, value);
  }
}

std::uint32_t NodeSequence::DomainAt(const Place& place) const {
  return groups_[Index(place.group)]->leaves[place.leaf].domain;
}

NodeSequence::Place NodeSequence::AddLeaf(std::int32_t group, std::int32_t leaf,
                                          std::uint32_t domain, std::int32_t capacity) {
  if (groups_.empty()) {
    Group* first = new (std::nothrow) Group;
    if (first == nullptr) FailOutOfMemory();
    groups_.emplace_back(first);
    group_first_keys_.push_back(0);
    group_domains_.push_back(domain);
  }
  if (groups_[Index(group)]->count == group_capacity_) {
    SplitGroup(group);
    if (leaf > group_capacity_ / 2) {
      ++group;
      leaf -= group_capacity_ / 2;
    }
  }
  Group& target = *groups_[Index(group)];
  if (target.count > 0 && target.leaves[0].domain != domain) target.mixed_domains = true;
  const std::size_t moved = Index(target.count - leaf);
  std::memmove(target.starts + leaf + 1, target.starts + leaf, moved * sizeof(LeafStart));
  std::memmove(target.leaves + leaf + 1, target.leaves + leaf, moved * sizeof(Leaf));
  target.starts[leaf] = LeafStart{0, MakeBlock(capacity)};
  target.leaves[leaf] = Leaf{0, 0, capacity, domain};
  ++target.count;
  return Place{group, leaf, 0};
}

void NodeSequence::SplitGroup(std::int32_t group) {
  Group* fresh = new (std::nothrow) Group;
  if (fresh == nullptr) FailOutOfMemory();
  Group& old = *groups_[Index(group)];
  const std::int32_t half = group_capacity_ / 2;
  const std::int32_t moved = old.count - half;
  std::memcpy(fresh->starts, old.starts + half, Index(moved) * sizeof(LeafStart));
  std::memcpy(fresh->leaves, old.leaves + half, Index(moved) * sizeof(Leaf));
  fresh->count = moved;
  old.count = half;
  old.mixed_domains = old.leaves[0].domain != old.leaves[half - 1].domain;
  fresh->mixed_domains = fresh->leaves[0].domain != fresh->leaves[moved - 1].domain;
  const std::ptrdiff_t at = group + 1;
  groups_.emplace(groups_.begin() + at, fresh);
  group_first_keys_.insert(group_first_keys_.begin() + at, fresh->starts[0].first_key);
  group_domains_.insert(group_domains_.begin() + at, fresh->leaves[0].domain);
}

NodeSequence::Place NodeSequence::SplitLeaf(const Place& place) {
  const std::uint32_t domain = DomainAt(place);
  const Place fresh = AddLeaf(place.group, place.leaf + 1, domain, leaf_capacity_);
  // The leaf split stands right before the new one, in the same group.
  Group& group = *groups_[Index(fresh.group)];
  const std::size_t count = Index(group.leaves[fresh.leaf - 1].size - place.offset);
  std::memcpy(Keys(group, fresh.leaf), Keys(group, fresh.leaf - 1) + place.offset,
              count * sizeof(std::uint64_t));
  std::memcpy(Values(group, fresh.leaf), Values(group, fresh.leaf - 1) + place.offset,
              count * sizeof(std::uint32_t));
  group.leaves[fresh.leaf].size = static_cast<std::int32_t>(count);
  group.leaves[fresh.leaf - 1].size = place.offset;
  UpdateFences(fresh.group, fresh.leaf, 0);
  return fresh;
}

void NodeSequence::GrowLeaf(std::int32_t group, std::int32_t leaf) {
  Group& target = *groups_[Index(group)];
  Leaf& held = target.leaves[leaf];
  const std::int32_t capacity = std::min(held.capacity * 2, leaf_capacity_);
  std::uint64_t* const old_keys = Keys(target, leaf);
  const std::uint32_t* const old_values = Values(target, leaf);
  std::uint64_t* const keys = MakeBlock(capacity);
  const std::size_t count = Index(held.size);
  std::memcpy(keys, old_keys, count * sizeof(std::uint64_t));
  std::memcpy(keys + capacity, old_values, count * sizeof(std::uint32_t));
  ::operator delete(old_keys);
  target.starts[leaf].keys = keys;
  held.capacity = capacity;
}

void NodeSequence::InsertInLeaf(Place place, std::uint64_t key, std::uint32_t value) {
  Group* group = groups_[Index(place.group)].get();
  // The start of a leaf is also the end of the leaf before it, when that one belongs to
  // the same domain and has room.
  if (place.offset == 0 && place.leaf > 0 &&
      group->leaves[place.leaf - 1].domain == group->leaves[place.leaf].domain &&
      group->leaves[place.leaf - 1].size < leaf_capacity_) {
    --place.leaf;
    place.offset = group->leaves[place.leaf].size;
  }
  const Leaf& leaf = group->leaves[place.leaf];
  if (leaf.size == leaf.capacity) {
    const std::uint32_t domain = leaf.domain;
    if (leaf.capacity < leaf_capacity_) {
      GrowLeaf(place.group, place.leaf);
    } else if (place.offset == leaf.size) {
      // Entries arriving in order fill whole leaves.
      return PutInLeaf(AddLeaf(place.group, place.leaf + 1, domain, leaf_capacity_), key, value);
    } else if (place.offset == 0) {
      return PutInLeaf(AddLeaf(place.group, place.leaf, domain, leaf_capacity_), key, value);
    } else {
      const std::int32_t half = leaf_capacity_ / 2;
      const Place fresh = SplitLeaf(Place{place.group, place.leaf, half});
      place = place.offset > half ? Place{fresh.group, fresh.leaf, place.offset - half}
                                  : Place{fresh.group, fresh.leaf - 1, place.offset};
    }
  }
  PutInLeaf(place, key, value);
}

void NodeSequence::PutInLeaf(const Place& place, std::uint64_t key, std::uint32_t value) {
  Group& group = *groups_[Index(place.group)];
  Leaf& leaf = group.leaves[place.leaf];
  const std::size_t moved = Index(leaf.size - place.offset);
  std::uint64_t* keys = Keys(group, place.leaf) + place.offset;
  std::uint32_t* values = Values(group, place.leaf) + place.offset;
  std::memmove(keys + 1, keys, moved * sizeof(std::uint64_t));
  std::memmove(values + 1, values, moved * sizeof(std::uint32_t));
  *keys = key;
  *values = value;
  ++leaf.size;
  ++size_;
  UpdateFences(place.group, place.leaf, place.offset);
  if (place.leaf == 0 && place.offset == 0) UpdateTop(place.group);
}

void NodeSequence::UpdateFences(std::int32_t group, std::int32_t leaf, std::int32_t from_offset) {
  Group& target = *groups_[Index(group)];
  Leaf& held = target.leaves[leaf];
  const std::uint64_t* keys = Keys(target, leaf);
  if (from_offset == 0 && held.size > 0) target.starts[leaf].first_key = keys[0];
  if (from_offset <= kFenceStep && held.size > kFenceStep) held.fence = keys[kFenceStep];
}

void NodeSequence::UpdateTop(std::int32_t group) {
  group_first_keys_[Index(group)] = groups_[Index(group)]->starts[0].first_key;
  group_domains_[Index(group)] = groups_[Index(group)]->leaves[0].domain;
}

std::size_t NodeSequence::BytesReserved() const {
  std::size_t bytes = groups_.capacity() * sizeof(groups_[0]) +
                      group_first_keys_.capacity() * sizeof(std::uint64_t) +
                      group_domains_.capacity() * sizeof(std::uint32_t);
  for (const std::unique_ptr<Group>& group : groups_) {
    bytes += sizeof(Group);
    for (std::int32_t leaf = 0; leaf < group->count; ++leaf) {
      bytes +=
          Index(group->leaves[leaf].capacity) * (sizeof(std::uint64_t) + sizeof(std::uint32_t));
    }
  }
  return bytes;
}

}  // namespace vantrope
