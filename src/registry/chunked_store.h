// ChunkedStore: an append-only array of small records kept in fixed chunks, so that
// growing it never moves (or copies) the records already stored, and a record is found
// again by its 32-bit index.
#ifndef VANTROPE_REGISTRY_CHUNKED_STORE_H_
#define VANTROPE_REGISTRY_CHUNKED_STORE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "text/fatal_error.h"

namespace vantrope {

template <typename Record, int kChunkBits = 12>
class ChunkedStore {
 public:
  static constexpr std::uint32_t kChunkSize = std::uint32_t{1} << kChunkBits;

  // The new record's index. Ends the run with the out-of-memory report when no memory is
  // left.
  std::uint32_t Append(const Record& record) {
    if ((size_ & (kChunkSize - 1)) == 0 && size_ / kChunkSize == chunks_.size()) {
      Record* chunk = new (std::nothrow) Record[kChunkSize];
      if (chunk == nullptr) FailOutOfMemory();
      chunks_.emplace_back(chunk);
    }
    chunks_[size_ >> kChunkBits][size_ & (kChunkSize - 1)] = record;
    return size_++;
  }

  const Record& operator[](std::uint32_t index) const {
    return chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
  }

  std::uint32_t Size() const { return size_; }

  std::size_t BytesReserved() const {
    return chunks_.size() * kChunkSize * sizeof(Record) + chunks_.capacity() * sizeof(chunks_[0]);
  }

 private:
  std::vector<std::unique_ptr<Record[]>> chunks_;
  std::uint32_t size_ = 0;
};

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_CHUNKED_STORE_H_
