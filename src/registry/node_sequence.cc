#include "registry/node_sequence.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "text/runtime_error.h"

namespace vantrope {
namespace {

std::size_t Index(std::int32_t i) {
  return static_cast<std::size_t>(i);
}

// How many of the count ascending keys are not above key. Every eighth key first, then
// the eight from there: few comparisons, and the reads of the first pass do not wait for
// each other as those of a binary search do.
std::int32_t CountNotAbove(const std::uint64_t* keys, std::int32_t count, std::uint64_t key) {
  std::int32_t begin = 0;
  for (std::int32_t i = 8; i < count; i += 8) {
    begin += keys[i] <= key ? 8 : 0;
  }
  const std::int32_t end = std::min(begin + 8, count);
  std::int32_t result = begin;
  for (std::int32_t i = begin; i < end; ++i) {
    result += keys[i] <= key;
  }
  return result;
}

}  // namespace

NodeSequence::NodeSequence(std::int32_t leaf_capacity, std::int32_t group_capacity)
    : leaf_capacity_(std::clamp<std::int32_t>(leaf_capacity, 4, kLeafCapacity)),
      group_capacity_(std::clamp<std::int32_t>(group_capacity, 2, kGroupCapacity)),
      first_leaf_capacity_(std::min<std::int32_t>(16, leaf_capacity_)) {}

NodeSequence::~NodeSequence() = default;

NodeSequence::Leaf NodeSequence::MakeLeaf(std::int32_t capacity) {
  Slot* slots = new (std::nothrow) Slot[Index(capacity)];
  if (slots == nullptr) FailOutOfMemory();
  Leaf leaf;
  leaf.slots.reset(slots);
  leaf.capacity = capacity;
  return leaf;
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
    result.new_leaf = groups_[0]->domains[0] != domain;
    return result;
  }
  const std::int32_t group_index = low - 1;
  const Group& group = *groups_[Index(group_index)];
  std::int32_t leaf;
  if (!group.mixed_domains && group.domains[0] == domain) {
    leaf = CountNotAbove(group.first_keys, group.count, key) - 1;
  } else {
    low = 1;  // the group's first leaf is not above the key
    high = group.count;
    while (low < high) {
      const std::int32_t mid = low + (high - low) / 2;
      if (HeldNotAbove(group.domains[mid], group.first_keys[mid], domain, key, order)) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    leaf = low - 1;
  }
  if (group.domains[leaf] == domain) {
    // The last fence not above the key, then the keys up to the next fence.
    const std::int32_t size = group.sizes[leaf];
    const std::uint64_t* fences = group.fences[leaf];
    const std::int32_t fence_count = (size + kFenceStep - 1) / kFenceStep;
    const std::int32_t fence = CountNotAbove(fences, fence_count, key) - 1;
    const std::int32_t begin = fence * kFenceStep;
    const std::int32_t end = std::min(begin + kFenceStep, size);
    const Slot* slots = group.leaves[leaf].slots.get();
    std::int32_t offset = begin;
    for (std::int32_t i = begin; i < end; ++i) {
      offset += slots[i].Key() < key;
    }
    result.found = offset < end && slots[offset].Key() == key;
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

NodeSequence::Place NodeSequence::Locate(std::int32_t position) const {
  if (!tree_valid_) RebuildTree();
  // The largest number of groups whose totals add up to no more than position: the group
  // after them holds it.
  std::int32_t group = 0;
  std::int32_t remaining = position;
  const std::int32_t group_count = static_cast<std::int32_t>(groups_.size());
  for (std::int32_t step = tree_step_; step > 0; step >>= 1) {
    const std::int32_t next = group + step;
    if (next <= group_count && tree_[Index(next)] <= remaining) {
      group = next;
      remaining -= tree_[Index(next)];
    }
  }
  const Group& held = *groups_[Index(group)];
  std::int32_t leaf = 0;
  while (remaining >= held.sizes[leaf])
    remaining -= held.sizes[leaf++];
  return Place{group, leaf, remaining};
}

std::int32_t NodeSequence::LeafSize(const Place& place) const {
  return groups_[Index(place.group)]->sizes[place.leaf];
}

std::uint32_t NodeSequence::DomainAt(const Place& place) const {
  return groups_[Index(place.group)]->domains[place.leaf];
}

std::uint64_t NodeSequence::KeyAt(const Place& place) const {
  return groups_[Index(place.group)]->leaves[place.leaf].slots[Index(place.offset)].Key();
}

std::uint32_t NodeSequence::ValueAt(const Place& place) const {
  return groups_[Index(place.group)]->leaves[place.leaf].slots[Index(place.offset)].value;
}

void NodeSequence::InsertAt(std::int32_t position, std::uint32_t domain, std::uint64_t key,
                            std::uint32_t value) {
  if (size_ == 0) return PutInLeaf(AddLeaf(0, 0, domain, first_leaf_capacity_), key, value);
  Place place;
  if (position == size_) {
    const std::int32_t group = static_cast<std::int32_t>(groups_.size()) - 1;
    const std::int32_t leaf = groups_.back()->count - 1;
    place = Place{group, leaf, groups_.back()->sizes[leaf]};
  } else {
    place = Locate(position);
  }
  if (DomainAt(place) != domain) {
    // Between two domains: the end of the leaf before when that one has this domain,
    // otherwise a leaf of its own.
    if (place.offset == 0) {
      Place before{place.group, place.leaf - 1, 0};
      if (before.leaf < 0 && before.group > 0) {
        --before.group;
        before.leaf = groups_[Index(before.group)]->count - 1;
      }
      if (before.leaf < 0 || DomainAt(before) != domain) {
        return PutInLeaf(AddLeaf(place.group, place.leaf, domain, first_leaf_capacity_), key,
                         value);
      }
      place = Place{before.group, before.leaf, LeafSize(before)};
    } else if (place.offset == LeafSize(place)) {
      return PutInLeaf(AddLeaf(place.group, place.leaf + 1, domain, first_leaf_capacity_), key,
                       value);
    } else {
      // Inside a leaf of another domain, which a caller that keeps the domains in order
      // never asks for; the sequence stays sound all the same.
      const Place rest = SplitLeaf(place);
      return PutInLeaf(AddLeaf(rest.group, rest.leaf, domain, first_leaf_capacity_), key, value);
    }
  }
  InsertInLeaf(place, key, value);
}

NodeSequence::Place NodeSequence::AddLeaf(std::int32_t group, std::int32_t leaf,
                                          std::uint32_t domain, std::int32_t capacity) {
  if (groups_.empty()) {
    Group* first = new (std::nothrow) Group;
    if (first == nullptr) FailOutOfMemory();
    groups_.emplace_back(first);
    group_first_keys_.push_back(0);
    group_domains_.push_back(domain);
    tree_valid_ = false;
  }
  if (groups_[Index(group)]->count == group_capacity_) {
    SplitGroup(group);
    if (leaf > group_capacity_ / 2) {
      ++group;
      leaf -= group_capacity_ / 2;
    }
  }
  Group& target = *groups_[Index(group)];
  if (target.count > 0 && target.domains[0] != domain) target.mixed_domains = true;
  for (std::int32_t i = target.count; i > leaf; --i) {
    std::memcpy(target.fences[i], target.fences[i - 1], sizeof(target.fences[i]));
    target.first_keys[i] = target.first_keys[i - 1];
    target.domains[i] = target.domains[i - 1];
    target.sizes[i] = target.sizes[i - 1];
    target.leaves[i] = std::move(target.leaves[i - 1]);
  }
  target.leaves[leaf] = MakeLeaf(capacity);
  target.domains[leaf] = domain;
  target.sizes[leaf] = 0;
  ++target.count;
  return Place{group, leaf, 0};
}

void NodeSequence::SplitGroup(std::int32_t group) {
  Group* fresh = new (std::nothrow) Group;
  if (fresh == nullptr) FailOutOfMemory();
  Group& old = *groups_[Index(group)];
  const std::int32_t half = group_capacity_ / 2;
  for (std::int32_t i = half; i < old.count; ++i) {
    const std::int32_t j = i - half;
    std::memcpy(fresh->fences[j], old.fences[i], sizeof(old.fences[i]));
    fresh->first_keys[j] = old.first_keys[i];
    fresh->domains[j] = old.domains[i];
    fresh->sizes[j] = old.sizes[i];
    fresh->leaves[j] = std::move(old.leaves[i]);
    fresh->total += old.sizes[i];
  }
  fresh->count = old.count - half;
  old.count = half;
  old.total -= fresh->total;
  old.mixed_domains = old.domains[0] != old.domains[half - 1];
  fresh->mixed_domains = fresh->domains[0] != fresh->domains[fresh->count - 1];
  const std::ptrdiff_t at = group + 1;
  groups_.emplace(groups_.begin() + at, fresh);
  group_first_keys_.insert(group_first_keys_.begin() + at, fresh->fences[0][0]);
  group_domains_.insert(group_domains_.begin() + at, fresh->domains[0]);
  tree_valid_ = false;
}

NodeSequence::Place NodeSequence::SplitLeaf(const Place& place) {
  const std::uint32_t domain = DomainAt(place);
  const Place fresh = AddLeaf(place.group, place.leaf + 1, domain, leaf_capacity_);
  // The leaf split stands right before the new one, in the same group.
  Group& group = *groups_[Index(fresh.group)];
  const std::int32_t old_leaf = fresh.leaf - 1;
  const std::size_t count = Index(group.sizes[old_leaf] - place.offset);
  std::memcpy(group.leaves[fresh.leaf].slots.get(),
              group.leaves[old_leaf].slots.get() + place.offset, count * sizeof(Slot));
  group.sizes[fresh.leaf] = static_cast<std::int32_t>(count);
  group.sizes[old_leaf] = place.offset;
  UpdateFences(fresh.group, fresh.leaf, 0);
  return fresh;
}

void NodeSequence::GrowLeaf(std::int32_t group, std::int32_t leaf) {
  Group& target = *groups_[Index(group)];
  Leaf& old_leaf = target.leaves[leaf];
  Leaf grown = MakeLeaf(std::min(old_leaf.capacity * 2, leaf_capacity_));
  const std::size_t count = Index(target.sizes[leaf]);
  std::memcpy(grown.slots.get(), old_leaf.slots.get(), count * sizeof(Slot));
  old_leaf = std::move(grown);
}

void NodeSequence::InsertInLeaf(Place place, std::uint64_t key, std::uint32_t value) {
  Group* group = groups_[Index(place.group)].get();
  // The start of a leaf is also the end of the leaf before it, when that one belongs to
  // the same domain and has room.
  if (place.offset == 0 && place.leaf > 0 &&
      group->domains[place.leaf - 1] == group->domains[place.leaf] &&
      group->sizes[place.leaf - 1] < leaf_capacity_) {
    --place.leaf;
    place.offset = group->sizes[place.leaf];
  }
  if (group->sizes[place.leaf] == group->leaves[place.leaf].capacity) {
    const std::uint32_t domain = group->domains[place.leaf];
    if (group->leaves[place.leaf].capacity < leaf_capacity_) {
      GrowLeaf(place.group, place.leaf);
    } else if (place.offset == group->sizes[place.leaf]) {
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
  const std::size_t moved = Index(group.sizes[place.leaf] - place.offset);
  Slot* slots = leaf.slots.get();
  std::memmove(slots + place.offset + 1, slots + place.offset, moved * sizeof(Slot));
  slots[place.offset] =
      Slot{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key), value};
  ++group.sizes[place.leaf];
  ++group.total;
  ++size_;
  UpdateFences(place.group, place.leaf, place.offset);
  if (place.leaf == 0 && place.offset == 0) UpdateTop(place.group);
  if (tree_valid_) {
    for (std::size_t i = Index(place.group) + 1; i < tree_.size(); i += i & (~i + 1))
      ++tree_[i];
  }
}

void NodeSequence::UpdateFences(std::int32_t group, std::int32_t leaf, std::int32_t from_offset) {
  Group& target = *groups_[Index(group)];
  const Slot* slots = target.leaves[leaf].slots.get();
  for (std::int32_t fence = from_offset / kFenceStep; fence * kFenceStep < target.sizes[leaf];
       ++fence) {
    target.fences[leaf][fence] = slots[fence * kFenceStep].Key();
  }
  target.first_keys[leaf] = target.fences[leaf][0];
}

void NodeSequence::UpdateTop(std::int32_t group) {
  group_first_keys_[Index(group)] = groups_[Index(group)]->fences[0][0];
  group_domains_[Index(group)] = groups_[Index(group)]->domains[0];
}

void NodeSequence::RebuildTree() const {
  const std::size_t group_count = groups_.size();
  tree_.assign(group_count + 1, 0);
  for (std::size_t i = 1; i <= group_count; ++i) {
    tree_[i] += groups_[i - 1]->total;
    const std::size_t parent = i + (i & (~i + 1));
    if (parent <= group_count) tree_[parent] += tree_[i];
  }
  tree_step_ = 1;
  while (Index(tree_step_) * 2 <= group_count)
    tree_step_ *= 2;
  tree_valid_ = true;
}

void NodeSequence::Clear() {
  std::vector<std::unique_ptr<Group>>().swap(groups_);
  std::vector<std::uint64_t>().swap(group_first_keys_);
  std::vector<std::uint32_t>().swap(group_domains_);
  std::vector<std::int32_t>().swap(tree_);
  tree_valid_ = false;
  size_ = 0;
}

std::size_t NodeSequence::BytesReserved() const {
  std::size_t bytes = groups_.capacity() * sizeof(groups_[0]) +
                      group_first_keys_.capacity() * sizeof(std::uint64_t) +
                      group_domains_.capacity() * sizeof(std::uint32_t) +
                      tree_.capacity() * sizeof(std::int32_t);
  for (const std::unique_ptr<Group>& group : groups_) {
    bytes += sizeof(Group);
    for (std::int32_t leaf = 0; leaf < group->count; ++leaf) {
      bytes += Index(group->leaves[leaf].capacity) * sizeof(Slot);
    }
  }
  return bytes;
}

}  // namespace vantrope
