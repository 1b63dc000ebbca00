/*
 * Runs real threads through a start, a join and a restart, then asks for zero workers.
 */
#include "platform/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

namespace vantrope::platform {
namespace {

TEST(WorkerThreadsTest, EachWorkerRunsOnceAndIsJoined) {
  std::mutex mutex;
  // A multiset keeps duplicates, so a worker that ran twice would show. It is declared outside the
  // block to outlive the threads.
  std::multiset<int> ran;
  {
    WorkerThreads workers;
    EXPECT_EQ(workers.Start(5,
                            [&](int worker) {
                              const std::lock_guard<std::mutex> lock(mutex);
                              ran.insert(worker);
                            }),
              5);
    EXPECT_EQ(workers.Running(), 5);
    // After this no worker can insert, so ran is read without the lock.
    workers.Join();
    EXPECT_EQ(workers.Running(), 0);
    EXPECT_EQ(ran, (std::multiset<int>{0, 1, 2, 3, 4}));
    // Started again after a join; the rest are joined as the object goes.
    EXPECT_EQ(workers.Start(2,
                            [&](int worker) {
                              const std::lock_guard<std::mutex> lock(mutex);
                              // The offset keeps the second round's 10 and 11 apart from the first
                              // round's numbers.
                              ran.insert(10 + worker);
                            }),
              2);
  }
  EXPECT_EQ(ran, (std::multiset<int>{0, 1, 2, 3, 4, 10, 11}));
  WorkerThreads none;
  EXPECT_EQ(none.Start(0, [](int) {}), 0);
}

}  // namespace
}  // namespace vantrope::platform
