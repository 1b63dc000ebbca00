// ByteSource: where a LineFile's input bytes come from. A plain file or standard input
// is one; an archive member being unpacked is another. The line rules live in LineFile
// alone, so every source reads the same.
#ifndef VANTROPE_IO_BYTE_SOURCE_H_
#define VANTROPE_IO_BYTE_SOURCE_H_

namespace vantrope {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to capacity bytes into buffer: the count (> 0), 0 at the end, -1 on a failure.
  // After 0 or -1 it is not called again.
  virtual long Read(unsigned char* buffer, long capacity) = 0;
  // Releases what the source holds; false when that reports a failure.
  virtual bool Close() = 0;
};

}  // namespace vantrope

#endif  // VANTROPE_IO_BYTE_SOURCE_H_
