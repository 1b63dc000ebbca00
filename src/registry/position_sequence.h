// PositionSequence: the registry's order, a sequence of 32-bit entry indices that takes an
// insertion at any position and answers "the value at position k" without moving every
// later value. The values live in blocks of a fixed capacity; a Fenwick tree over the
// block sizes finds the block holding a position. An insertion costs a shift inside one
// block (and now and then a split), a lookup about log2 of the block count steps.
#ifndef VANTROPE_REGISTRY_POSITION_SEQUENCE_H_
#define VANTROPE_REGISTRY_POSITION_SEQUENCE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vantrope {

class PositionSequence {
 public:
  static constexpr std::int32_t kDefaultBlockCapacity = 1024;

  // block_capacity is at least 2; tests use small ones to split often.
  explicit PositionSequence(std::int32_t block_capacity = kDefaultBlockCapacity);
  PositionSequence(const PositionSequence&) = delete;
  PositionSequence& operator=(const PositionSequence&) = delete;

  std::int32_t Size() const { return size_; }

  // The value at 0 <= position < Size().
  std::uint32_t At(std::int32_t position) const;

  // Puts value at 0 <= position <= Size(); the values from position on move one place up.
  // Ends the run with the out-of-memory report when no memory is left.
  void Insert(std::int32_t position, std::uint32_t value);

  // Calls action(value) for every value from position 0 upwards.
  template <typename Action>
  void ForEach(Action&& action) const {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const std::uint32_t* values = blocks_[b].get();
      for (std::int32_t i = 0; i < sizes_[b]; ++i)
        action(values[i]);
    }
  }

  // Frees every block; the sequence is empty afterwards.
  void Clear();

  // Bytes held, for measurements.
  std::size_t BytesReserved() const;

 private:
  struct Place {
    std::int32_t block;
    std::int32_t offset;
  };

  Place Locate(std::int32_t position) const;
  // A new empty block at index; the caller rebuilds the tree.
  void InsertBlock(std::int32_t index);
  void RebuildTree();
  void AddToTree(std::int32_t block, std::int32_t amount);

  std::int32_t block_capacity_;
  std::int32_t size_ = 0;
  std::vector<std::unique_ptr<std::uint32_t[]>> blocks_;
  std::vector<std::int32_t> sizes_;
  std::vector<std::int32_t> tree_;  // Fenwick tree over sizes_, 1-based, tree_[0] unused
  std::int32_t tree_step_ = 0;      // the highest power of two not above the block count

  // The block of the latest lookup: a binary search asks for nearby positions many times.
  mutable std::int32_t cached_block_ = 0;
  mutable std::int32_t cached_start_ = 0;
  mutable std::int32_t cached_size_ = 0;
};

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_POSITION_SEQUENCE_H_
