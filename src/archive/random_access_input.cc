/*
 * Serves reads at any offset from an open platform file whose size is measured once, at opening.
 * OpenFileInput takes the handle and gives it to a FileInput, which checks each range against that
 * size and closes the handle.
 */
#include "archive/random_access_input.h"

namespace vantrope {
namespace {

class FileInput final : public RandomAccessInput {
 public:
  FileInput(platform::Platform& platform, platform::FileHandle handle, std::uint64_t size)
      : platform_(platform), handle_(handle), size_(size) {}
  ~FileInput() override { Close(); }
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  std::uint64_t Size() const override { return size_; }

  bool ReadAt(std::uint64_t offset, void* buffer, std::int64_t count) override {
    // Once offset <= size_ holds, size_ - offset cannot wrap, whereas offset + count could. With
    // size_ 10 and offset 8, a count of 3 is refused.
    if (!handle_.IsOpen() || count < 0 || offset > size_ ||
        static_cast<std::uint64_t>(count) > size_ - offset) {
      return false;
    }
    unsigned char* next = static_cast<unsigned char*>(buffer);
    while (count > 0) {
      // A read may give fewer bytes than asked, so next, offset and count move together until
      // count is 0.
      const std::int64_t got = platform_.ReadBytesAt(handle_, offset, next, count);
      if (got <= 0) return false;  // a failure, or a file that shrank since it was measured
      next += got;
      offset += static_cast<std::uint64_t>(got);
      count -= got;
    }
    return true;
  }

  bool Close() override {
    if (!handle_.IsOpen()) return true;
    const bool closed = platform_.CloseFile(handle_);
    // The empty handle lets the destructor run Close after an explicit Close without closing
    // twice.
    handle_ = platform::FileHandle();
    return closed;
  }

 private:
  // The platform the handle belongs to, kept for reads on the unpacking thread.
  platform::Platform& platform_;
  platform::FileHandle handle_;
  std::uint64_t size_;
};

}  // namespace

bool OpenFileInput(platform::FileHandle handle, std::unique_ptr<RandomAccessInput>* input) {
  platform::Platform& platform = platform::CurrentPlatform();
  std::uint64_t size = 0;
  if (!platform.FileSize(handle, &size)) {
    platform.CloseFile(handle);
    return false;
  }
  *input = std::make_unique<FileInput>(platform, handle, size);
  return true;
}

}  // namespace vantrope
