// FileSource: the bytes of a file opened with the current platform, as a ByteSource, for
// readers that take their input from byte sources (a nodediff applied to its list).
#ifndef VANTROPE_IO_FILE_SOURCE_H_
#define VANTROPE_IO_FILE_SOURCE_H_

#include <cstdint>

#include "io/byte_source.h"
#include "platform/platform.h"

namespace vantrope {

class FileSource final : public ByteSource {
 public:
  // Takes over handle, which it closes at Close or when it goes.
  explicit FileSource(platform::FileHandle handle) : handle_(handle) {}
  ~FileSource() override { Close(); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override;
  bool Close() override;

 private:
  platform::FileHandle handle_;
};

}  // namespace vantrope

#endif  // VANTROPE_IO_FILE_SOURCE_H_
