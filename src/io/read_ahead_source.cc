/*
 * A worker thread fills a ring of blocks from inner_ and Read empties them in the same order.
 * filled_blocks_, changed under mutex_, decides which side owns a block, so the slow work of
 * reading and copying runs without the lock. The worker is joined before inner_ is closed or
 * destroyed, so two threads never use it at once.
 */
#include "io/read_ahead_source.h"

#include <cstring>
#include <system_error>
#include <utility>

namespace vantrope {

ReadAheadSource::ReadAheadSource(std::unique_ptr<ByteSource> inner) : inner_(std::move(inner)) {
  for (Block& block : blocks_)
    block.bytes = std::make_unique_for_overwrite<unsigned char[]>(kBlockSize);
  try {
    worker_ = std::thread([this] { ReadAhead(); });
  } catch (const std::system_error&) {
    // Read directly instead: slower, never wrong.
  }
}

ReadAheadSource::~ReadAheadSource() {
  StopReadingAhead();
}

void ReadAheadSource::ReadAhead() {
  int next_to_fill = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      block_emptied_.wait(lock, [this] { return stop_ || filled_blocks_ < kBlocks; });
      if (stop_) return;
    }
    // The block is the worker's alone until it is counted as filled.
    Block& block = blocks_[next_to_fill];
    block.count = inner_->Read(block.bytes.get(), kBlockSize);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A block holding the end or a failure is counted too; that is how the result reaches the
      // reader.
      ++filled_blocks_;
    }
    block_filled_.notify_one();
    if (block.count <= 0) return;  // inner is not read after its end or a failure
    next_to_fill = (next_to_fill + 1) % kBlocks;
  }
}

std::int64_t ReadAheadSource::Read(unsigned char* buffer, std::int64_t capacity) {
  if (!worker_.joinable()) return inner_->Read(buffer, capacity);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    block_filled_.wait(lock, [this] { return filled_blocks_ > 0; });
  }
  const Block& block = blocks_[next_to_read_];
  // The final block is never released, so filled_blocks_ stays above 0 and a repeated Read gets
  // the same result without waiting.
  if (block.count <= 0) return block.count;
  // One call never spans two blocks: a full block read with a capacity of 40,000 gives 40,000
  // bytes, then 25,536.
  std::int64_t count = block.count - taken_from_block_;
  if (count > capacity) count = capacity;
  std::memcpy(buffer, block.bytes.get() + taken_from_block_, static_cast<std::size_t>(count));
  taken_from_block_ += count;
  if (taken_from_block_ == block.count) {
    taken_from_block_ = 0;
    next_to_read_ = (next_to_read_ + 1) % kBlocks;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only after the copy: once the count drops, the worker may overwrite this block.
      --filled_blocks_;
    }
    block_emptied_.notify_one();
  }
  return count;
}

void ReadAheadSource::StopReadingAhead() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, or the worker could test stop_, miss the notification and wait forever
    // while join waits for it.
    stop_ = true;
  }
  block_emptied_.notify_one();
  worker_.join();
}

bool ReadAheadSource::Close() {
  StopReadingAhead();
  return inner_->Close();
}

}  // namespace vantrope
