/*
 * Reads and closes one owned handle through the current platform.
 */
#include "io/file_source.h"

namespace vantrope {

std::int64_t FileSource::Read(unsigned char* buffer, std::int64_t capacity) {
  return platform::CurrentPlatform().ReadBytes(handle_, buffer, capacity);
}

bool FileSource::Close() {
  if (!handle_.IsOpen()) return true;
  const bool closed = platform::CurrentPlatform().CloseFile(handle_);
  // Dropped even when closing failed, so the destructor's Close cannot reach it again.
  handle_ = platform::FileHandle();
  return closed;
}

}  // namespace vantrope
