/*
 * Insert finds a block and offset, adds or splits a block when that one is full, then shifts the
 * values behind the offset and counts the new one in sizes_ and the tree. At goes through Locate
 * only when the position lies outside the block it looked up last. It writes that cache although
 * it is const, so threads sharing a sequence must not call it at the same time.
 */
#include "registry/position_sequence.h"

#include <cstring>
#include <new>

#include "text/runtime_error.h"

namespace vantrope {

PositionSequence::PositionSequence(std::int32_t block_capacity)
    : block_capacity_(block_capacity < 2 ? 2 : block_capacity) {}

std::uint32_t PositionSequence::At(std::int32_t position) const {
  // One unsigned comparison checks both ends: a position below cached_start_ wraps to a huge
  // number, and a cached_size_ of 0 matches nothing.
  if (static_cast<std::uint32_t>(position - cached_start_) >=
      static_cast<std::uint32_t>(cached_size_)) {
    const Place place = Locate(position);
    cached_block_ = place.block;
    cached_start_ = position - place.offset;
    cached_size_ = sizes_[static_cast<std::size_t>(place.block)];
  }
  return blocks_[static_cast<std::size_t>(cached_block_)][position - cached_start_];
}

// With sizes 3, 4, 2 the tree holds 3, 7, 2. Position 5 skips step 2 (7 > 5) and takes step 1,
// giving block 1, offset 2. Position size_ would give a block past the last, so Insert handles it
// itself.
PositionSequence::Place PositionSequence::Locate(std::int32_t position) const {
  // The largest block count whose sizes add up to no more than position: the block
  // after them holds it.
  std::int32_t block = 0;
  std::int32_t remaining = position;
  const std::int32_t block_count = static_cast<std::int32_t>(blocks_.size());
  for (std::int32_t step = tree_step_; step > 0; step >>= 1) {
    const std::int32_t next = block + step;
    if (next <= block_count && tree_[static_cast<std::size_t>(next)] <= remaining) {
      block = next;
      remaining -= tree_[static_cast<std::size_t>(next)];
    }
  }
  return Place{block, remaining};
}

void PositionSequence::Insert(std::int32_t position, std::uint32_t value) {
  // Block starts and sizes are about to change.
  cached_size_ = 0;
  Place place;
  if (blocks_.empty()) {
    InsertBlock(0);
    RebuildTree();
    place = Place{0, 0};
  } else if (position == size_) {
    const std::int32_t last = static_cast<std::int32_t>(blocks_.size()) - 1;
    place = Place{last, sizes_[static_cast<std::size_t>(last)]};
  } else {
    place = Locate(position);
  }
  // At the start of a block the end of the block before is the same position.
  if (place.offset == 0 && place.block > 0 &&
      sizes_[static_cast<std::size_t>(place.block - 1)] < block_capacity_) {
    // Appending there shifts nothing, and spares a new block if the one found is full.
    --place.block;
    place.offset = sizes_[static_cast<std::size_t>(place.block)];
  }

  if (sizes_[static_cast<std::size_t>(place.block)] == block_capacity_) {
    if (place.offset == block_capacity_) {
      // Appending to a full block: a fresh block after it, so that values arriving in
      // order fill whole blocks.
      InsertBlock(++place.block);
      place.offset = 0;
    } else if (place.offset == 0) {
      // The full block moves up one index, so place now names the empty one.
      InsertBlock(place.block);
    } else {
      // Otherwise the full block splits in halves.
      InsertBlock(place.block + 1);
      const std::int32_t half = block_capacity_ / 2;
      const std::size_t from = static_cast<std::size_t>(place.block);
      std::memcpy(blocks_[from + 1].get(), blocks_[from].get() + half,
                  sizeof(std::uint32_t) * static_cast<std::size_t>(block_capacity_ - half));
      sizes_[from + 1] = block_capacity_ - half;
      sizes_[from] = half;
      // With capacity 5, half is 2: offset 4 becomes offset 2 of the new block, while offset 2
      // stays as the end of the old one.
      if (place.offset > half) {
        ++place.block;
        place.offset -= half;
      }
    }
    // The new value is not in sizes_ yet; AddToTree counts it below.
    RebuildTree();
  }

  const std::size_t block = static_cast<std::size_t>(place.block);
  std::uint32_t* values = blocks_[block].get();
  std::memmove(values + place.offset + 1, values + place.offset,
               sizeof(std::uint32_t) * static_cast<std::size_t>(sizes_[block] - place.offset));
  values[place.offset] = value;
  ++sizes_[block];
  ++size_;
  AddToTree(place.block, 1);
}

void PositionSequence::InsertBlock(std::int32_t index) {
  std::uint32_t* values =
      new (std::nothrow) std::uint32_t[static_cast<std::size_t>(block_capacity_)];
  if (values == nullptr) FailOutOfMemory();
  blocks_.emplace(blocks_.begin() + index, values);
  sizes_.insert(sizes_.begin() + index, 0);
  if (tree_step_ == 0) tree_step_ = 1;
  while (tree_step_ * 2 <= static_cast<std::int32_t>(blocks_.size()))
    tree_step_ *= 2;
}

void PositionSequence::RebuildTree() {
  const std::size_t block_count = blocks_.size();
  tree_.assign(block_count + 1, 0);
  for (std::size_t i = 1; i <= block_count; ++i) {
    tree_[i] += sizes_[i - 1];
    // i & (~i + 1) is the lowest set bit of i: entry 6 adds its finished sum to entry 8.
    const std::size_t parent = i + (i & (~i + 1));
    if (parent <= block_count) tree_[parent] += tree_[i];
  }
}

void PositionSequence::AddToTree(std::int32_t block, std::int32_t amount) {
  const std::size_t block_count = blocks_.size();
  // For block 4 of 8 this updates entries 5, 6 and 8, those whose sums include it.
  for (std::size_t i = static_cast<std::size_t>(block) + 1; i <= block_count; i += i & (~i + 1)) {
    tree_[i] += amount;
  }
}

void PositionSequence::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  sizes_.clear();
  sizes_.shrink_to_fit();
  tree_.clear();
  tree_.shrink_to_fit();
  tree_step_ = 0;
  size_ = 0;
  // Without this, At could read a freed block.
  cached_size_ = 0;
}

std::size_t PositionSequence::BytesReserved() const {
  return blocks_.size() * static_cast<std::size_t>(block_capacity_) * sizeof(std::uint32_t) +
         blocks_.capacity() * sizeof(blocks_[0]) + sizes_.capacity() * sizeof(sizes_[0]) +
         tree_.capacity() * sizeof(tree_[0]);
}

}  // namespace vantrope
