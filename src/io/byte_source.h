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
};

}  // namespace vantrope

#endif  // VANTROPE_IO_BYTE_SOURCE_H_
