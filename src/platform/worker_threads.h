// WorkerThreads: the one place where the program starts threads. A caller asks for N
// workers and gets as many as the system gives (a thread the system refuses, and those
// after it, are never started: the caller does their share itself, so a run never fails
// for want of threads); they are joined before the object goes.
#ifndef VANTROPE_PLATFORM_WORKER_THREADS_H_
#define VANTROPE_PLATFORM_WORKER_THREADS_H_

#include <functional>
#include <thread>
#include <vector>

namespace vantrope::platform {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  ~WorkerThreads() { Join(); }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Runs work(0), work(1), ... work(count - 1), each on a thread of its own, as far as the
  // system gives threads: the number started, from 0 (none) to count. work must not throw.
  int Start(int count, const std::function<void(int worker)>& work);

  // Waits for every worker started; the object may start workers again after it.
  void Join();

  int Running() const { return static_cast<int>(threads_.size()); }

 private:
  std::vector<std::thread> threads_;
};

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_WORKER_THREADS_H_
