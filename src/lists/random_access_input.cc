/*
 * Serves reads at given offsets from an open platform file: OpenFileInput takes over the handle
 * and measures the file once, and the FileInput it makes checks reads against that size and closes
 * the handle at Close or destruction.
 */
#include "lists/random_access_input.h"

namespace vantrope {
namespace {

class FileInput final : public RandomAccessInput {
 public:
  FileInput(platform::FileHandle handle, std::uint64_t size) : handle_(handle), size_(size) {}
  ~FileInput() override { Close(); }
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  std::uint64_t Size() const override { return size_; }

  bool ReadAt(std::uint64_t offset, void* buffer, long count) override {
    // Comparing count with size_ - offset avoids a sum that could wrap. With size 10 and offset 8,
    // a count of 3 fails, as 3 > 2.
    if (!handle_.IsOpen() || count < 0 || offset > size_ ||
        static_cast<std::uint64_t>(count) > size_ - offset) {
      return false;
    }
    unsigned char* next = static_cast<unsigned char*>(buffer);
    while (count > 0) {
      const long got = platform::ReadBytesAt(handle_, offset, next, count);
      if (got <= 0) return false;  // a failure, or a file that shrank since it was measured
      next += got;
      offset += static_cast<std::uint64_t>(got);
      count -= got;
    }
    return true;
  }

  bool Close() override {
    if (!handle_.IsOpen()) return true;
    const bool closed = platform::CloseFile(handle_);
    // Emptied, so that the destructor after an explicit Close does not close the file twice.
    handle_ = platform::FileHandle();
    return closed;
  }

 private:
  platform::FileHandle handle_;
  std::uint64_t size_;
};

}  // namespace

bool OpenFileInput(platform::FileHandle handle, std::unique_ptr<RandomAccessInput>* input) {
  std::uint64_t size = 0;
  if (!platform::FileSize(handle, &size)) {
    // The handle is taken over even on failure, so the caller must not close it.
    platform::CloseFile(handle);
    return false;
  }
  *input = std::make_unique<FileInput>(handle, size);
  return true;
}

}  // namespace vantrope
