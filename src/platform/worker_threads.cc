#include "platform/worker_threads.h"

#include <system_error>

namespace vantrope::platform {

int WorkerThreads::Start(int count, const std::function<void(int worker)>& work) {
  int started = 0;
  threads_.reserve(threads_.size() + static_cast<std::size_t>(count < 0 ? 0 : count));
  for (; started < count; ++started) {
    try {
      threads_.emplace_back([work, started] { work(started); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the caller does the rest
    }
  }
  return started;
}

void WorkerThreads::Join() {
  for (std::thread& thread : threads_)
    thread.join();
  threads_.clear();
}

}  // namespace vantrope::platform
