// RandomAccessInput: reading at any offset of a file whose size is known, as an archive
// reader needs (the archive's directory sits at its end). The readers check every range
// against Size() before they ask for it; ReadAt refuses a range outside the file as well.
#ifndef VANTROPE_ARCHIVE_RANDOM_ACCESS_INPUT_H_
#define VANTROPE_ARCHIVE_RANDOM_ACCESS_INPUT_H_

#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace vantrope {

class RandomAccessInput {
 public:
  virtual ~RandomAccessInput() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly count bytes starting at offset; false when the range is not inside
  // the file or the read fails or ends early.
  virtual bool ReadAt(std::uint64_t offset, void* buffer, std::int64_t count) = 0;
  // Releases the file; false when that reports a failure. Called at most once.
  virtual bool Close() = 0;
};

// Takes over a file open with the current platform (closing it when this fails or when
// the input is destroyed). False for a stream without a size, such as a pipe.
bool OpenFileInput(platform::FileHandle handle, std::unique_ptr<RandomAccessInput>* input);

}  // namespace vantrope

#endif  // VANTROPE_ARCHIVE_RANDOM_ACCESS_INPUT_H_
