// POSIX: the bytes of the node file being written sent to the disk every few MiB as they
// come, so that the flush after the last line waits for little; on a thread of its own
// where the run has processors to spare. Only the file replacement uses it.
#ifndef VANTROPE_PLATFORM_POSIX_WRITE_BACK_H_
#define VANTROPE_PLATFORM_POSIX_WRITE_BACK_H_

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/worker_threads.h"

namespace vantrope::platform::posix {

class WriteBack {
 public:
  WriteBack() = default;
  ~WriteBack() { Stop(); }
  WriteBack(const WriteBack&) = delete;
  WriteBack& operator=(const WriteBack&) = delete;

  // From the writing thread: count more bytes are in the file fd.
  void Written(int fd, std::int64_t count);

  // Before the file is flushed or closed: what was asked is sent, the thread ends, and
  // the next file starts from nothing.
  void Stop();

 private:
  void Request(int fd, std::int64_t written);
  void SendRequested();

  // The writing thread's own counts: bytes written, and those asked to be sent.
  std::int64_t written_ = 0;
  std::int64_t asked_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  WorkerThreads thread_;
  int fd_ = -1;
  std::int64_t requested_ = 0;
  std::int64_t sent_ = 0;
  bool stopping_ = false;
  bool without_thread_ = false;
};

}  // namespace vantrope::platform::posix

#endif  // VANTROPE_PLATFORM_POSIX_WRITE_BACK_H_
