// ByteSource: where a LineReader's input bytes come from. A plain file or standard input
// is one; an archive member being unpacked is another. A source gives bytes and knows
// nothing of lines: they are cut from its bytes by the line reading above it.
#ifndef VANTROPE_IO_BYTE_SOURCE_H_
#define VANTROPE_IO_BYTE_SOURCE_H_

#include <cstdint>

namespace vantrope {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to capacity bytes into buffer: the count (> 0), 0 at the end, -1 on a failure.
  // After 0 or -1 it is not called again.
  virtual std::int64_t Read(unsigned char* buffer, std::int64_t capacity) = 0;
  // Releases what the source holds; false when that reports a failure.
  virtual bool Close() = 0;
  // The bytes the source holds in all, where it knows them before it is read (a plain
  // file does); -1 where it does not. Only a hint of how much work is ahead.
  virtual std::int64_t SizeHint() const { return -1; }
  // For a source that may also be read at offsets, on several threads at once (a named
  // plain file): the offset of the byte Read gives next; -1 for any other source.
  virtual std::int64_t Offset() const { return -1; }
  // Up to capacity bytes from offset, counted as Read counts them, leaving Read's place
  // alone; only for a source whose Offset is not -1.
  virtual std::int64_t ReadAt(std::uint64_t /*offset*/, unsigned char* /*buffer*/,
                              std::int64_t /*capacity*/) const {
    return -1;
  }
};

}  // namespace vantrope

#endif  // VANTROPE_IO_BYTE_SOURCE_H_
