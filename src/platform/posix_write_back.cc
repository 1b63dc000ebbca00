#include "platform/posix_write_back.h"

#include <fcntl.h>

#include "platform/platform.h"

namespace vantrope::platform::posix {
namespace {

// The flush after the last line would otherwise wait for the whole file at once; sending
// each few MiB to the disk as soon as it is written lets that happen while the lines are
// still being written. Only where the system has it.
constexpr std::int64_t kWriteBackStep = std::int64_t{8} << 20;

void StartWriteBack(int fd, std::int64_t from, std::int64_t to) {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  // Starts the writing and does not wait for it to end; a failure here is found again by
  // fsync.
  ::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)from;
  (void)to;
#endif
}

}  // namespace

void WriteBack::Written(int fd, std::int64_t count) {
  written_ += count;
  if (written_ - asked_ < kWriteBackStep) return;
  asked_ = written_;
  Request(fd, written_);
}

// sync_file_range waits for the disk's queue, which the thread writing the lines need not:
// a thread of its own sends them. With fewer than three processors, or without a thread,
// the writing thread sends them itself: there a thread of its own waits for a processor at
// the end (bench/README.md has the figures).
void WriteBack::Request(int fd, std::int64_t written) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (thread_.Running() == 0 && !without_thread_) {
    without_thread_ = CurrentPlatform().ParsingThreads() < 3 ||
                      thread_.Start(1, [this](int) { SendRequested(); }) == 0;
  }
  if (without_thread_) {
    const std::int64_t from = sent_;
    sent_ = written;
    lock.unlock();
    StartWriteBack(fd, from, written);
    return;
  }
  fd_ = fd;
  requested_ = written;
  lock.unlock();
  wake_.notify_one();
}

void WriteBack::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.Join();
  const std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = without_thread_ = false;
  fd_ = -1;
  requested_ = sent_ = 0;
  written_ = asked_ = 0;
}

void WriteBack::SendRequested() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || requested_ > sent_; });
    if (requested_ <= sent_) return;  // stopping, and all is sent
    const int fd = fd_;
    const std::int64_t from = sent_;
    const std::int64_t to = requested_;
    sent_ = to;
    lock.unlock();
    StartWriteBack(fd, from, to);
    lock.lock();
  }
}

}  // namespace vantrope::platform::posix
