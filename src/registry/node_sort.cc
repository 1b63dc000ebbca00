#include "registry/node_sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/worker_threads.h"

namespace vantrope {
namespace {

constexpr int kDigitBits = 8;
constexpr int kDigits = 64 / kDigitBits;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
// Fewer records are sorted on the calling thread: starting threads would cost more than
// they save.
constexpr std::size_t kRecordsPerThread = 65536;

using Counts = std::array<std::size_t, kBuckets>;

std::size_t DigitOf(const NodeRecord& record, int digit) {
  return static_cast<std::size_t>(record.Key() >> (digit * kDigitBits)) & (kBuckets - 1);
}

// The threads' meeting point between two steps: the last of them to arrive lets all go
// on. (std::barrier is not used: the C++ runtime of the Windows cross build can miss its
// wake-up and leave the threads waiting for ever.)
class StepBarrier {
 public:
  explicit StepBarrier(std::size_t count) : count_(count) {}

  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t step = step_;
    if (++arrived_ >= count_) {
      NextStep();
      return;
    }
    all_arrived_.wait(lock, [&] { return step_ != step; });
  }
  // For a thread that never came: it counts as arrived now, and is not waited for again.
  void ArriveAndDrop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    --count_;
    if (arrived_ > 0 && arrived_ >= count_) NextStep();
  }

 private:
  void NextStep() {
    arrived_ = 0;
    ++step_;
    all_arrived_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable all_arrived_;
  std::size_t count_;
  std::size_t arrived_ = 0;
  std::size_t step_ = 0;
};

// A stretch of records sorted with scratch as the second copy: where the sorted records
// are, records or scratch (each pass moves them from one to the other).
// Least significant digit first, over the digits in which keys differ (within a group of a
// long run, a few: the bits the group is made of are the same in all), their counts all
// taken in one pass; a few records are put in place one by one instead.
NodeRecord* SortRun(NodeRecord* records, NodeRecord* scratch, std::size_t count) {
  constexpr std::size_t kFewRecords = 24;
  if (count < 2) return records;
  if (count <= kFewRecords) {
    for (std::size_t i = 1; i < count; ++i) {
      const NodeRecord record = records[i];
      std::size_t place = i;
      for (; place > 0 && records[place - 1].Key() > record.Key(); --place)
        records[place] = records[place - 1];
      records[place] = record;
    }
    return records;
  }
  std::uint64_t all = ~std::uint64_t{0}, any = 0;
  for (std::size_t i = 0; i < count; ++i) {
    all &= records[i].Key();
    any |= records[i].Key();
  }
  const std::uint64_t differing = all ^ any;
  std::array<int, kDigits> digits{};
  int digit_count = 0;
  for (int digit = 0; digit < kDigits; ++digit) {
    if ((differing >> (digit * kDigitBits) & (kBuckets - 1)) != 0) digits[digit_count++] = digit;
  }
  std::array<Counts, kDigits> counts;
  for (int d = 0; d < digit_count; ++d)
    counts[d].fill(0);
  for (std::size_t i = 0; i < count; ++i) {
    for (int d = 0; d < digit_count; ++d)
      ++counts[d][DigitOf(records[i], digits[d])];
  }
  NodeRecord* from = records;
  NodeRecord* to = scratch;
  for (int d = 0; d < digit_count; ++d) {
    Counts& places = counts[d];
    std::size_t place = 0;
    for (std::size_t& bucket : places) {
      const std::size_t size = bucket;
      bucket = place;
      place += size;
    }
    for (std::size_t i = 0; i < count; ++i)
      to[places[DigitOf(from[i], digits[d])]++] = from[i];
    std::swap(from, to);
  }
  return from;
}

// The group of a key: its bits at the highest 12 places where keys differ, side by side.
// Keys differ first at one of those places or in none, so groups follow the keys' order.
// The places come in a few stretches (the low bits of the zone, of the net, ...), each
// taken with one shift and mask.
class KeyGroups {
 public:
  static constexpr int kBits = 12;

  // differing: a 1 for each place in which some keys differ.
  explicit KeyGroups(std::uint64_t differing) {
    int taken = 0;
    int place = kBits;  // where the next stretch goes in the group, from the top
    while (differing != 0 && taken < kBits) {
      const int top = 63 - std::countl_zero(differing);
      int length = 1;
      while (length < kBits - taken && top - length >= 0 && (differing >> (top - length) & 1) != 0)
        ++length;
      place -= length;
      stretches_[stretch_count_++] = {top + 1 - length, (std::uint64_t{1} << length) - 1, place};
      differing &= ~(((std::uint64_t{1} << length) - 1) << (top + 1 - length));
      taken += length;
    }
    // Fewer places than kBits: the group numbers stay below 2^taken.
    for (int i = 0; i < stretch_count_; ++i)
      stretches_[i].place -= place;
  }

  std::size_t Of(std::uint64_t key) const {
    std::uint64_t group = 0;
    for (int i = 0; i < stretch_count_; ++i) {
      const Stretch& stretch = stretches_[i];
      group |= (key >> stretch.shift & stretch.mask) << stretch.place;
    }
    return static_cast<std::size_t>(group);
  }

 private:
  struct Stretch {
    int shift;
    std::uint64_t mask;
    int place;
  };
  std::array<Stretch, kBits> stretches_{};
  int stretch_count_ = 0;
};

// A long run on several threads: the records are first dealt into 4,096 groups by the
// key bits at the 12 highest places in which keys differ (each worker deals one stretch of
// them, to places after those of the stretches before it, so equal keys keep their
// order); then the groups, each small enough to be sorted within the caches, are taken by
// the threads in turn.
class ParallelSort {
 public:
  ParallelSort(const RecordRuns& runs, std::size_t count, NodeRecord* sorted, std::size_t workers)
      : runs_(runs),
        count_(count),
        sorted_(sorted),
        workers_(workers),
        counts_(workers),
        step_done_(workers) {}

  void Run() {
    // Each helper takes one stretch; those of the helpers the system did not give are the
    // calling thread's, after its own, and the barrier waits for none of them.
    platform::WorkerThreads helpers;
    const int started = helpers.Start(static_cast<int>(workers_) - 1, [this](int helper) {
      Work({static_cast<std::size_t>(helper) + 1});
    });
    std::vector<std::size_t> own{0};
    for (std::size_t stretch = static_cast<std::size_t>(started) + 1; stretch < workers_;
         ++stretch) {
      own.push_back(stretch);
      step_done_.ArriveAndDrop();
    }
    Work(own);
  }

 private:
  static constexpr std::size_t kGroups = std::size_t{1} << KeyGroups::kBits;
  using GroupCounts = std::array<std::size_t, kGroups>;

  // Runs action for the records begin to end - 1 of the runs taken one after another.
  template <typename Action>
  void ForEach(std::size_t begin, std::size_t end, const Action& action) const {
    std::size_t run_start = 0;
    for (const RecordRun& run : runs_) {
      const std::size_t run_end = run_start + run.count;
      const std::size_t from = std::max(begin, run_start);
      const std::size_t to = std::min(end, run_end);
      if (run.records != nullptr) {
        for (std::size_t i = from; i < to; ++i)
          action(run.records[i - run_start]);
      } else {
        for (std::size_t i = from; i < to; ++i)
          action(run.At(i - run_start));
      }
      run_start = run_end;
      if (run_start >= end) break;
    }
  }

  // The steps for the stretches given; the calling thread, whose stretches start with 0,
  // also places the groups between two of them.
  void Work(const std::vector<std::size_t>& stretches) {
    const auto begin_of = [this](std::size_t stretch) { return count_ * stretch / workers_; };
    // Where the keys differ: the bits that some have and not all.
    for (const std::size_t stretch : stretches) {
      std::uint64_t all = ~std::uint64_t{0}, any = 0;
      ForEach(begin_of(stretch), begin_of(stretch + 1), [&](const NodeRecord& record) {
        all &= record.Key();
        any |= record.Key();
      });
      key_bits_[stretch] = {all, any};
    }
    step_done_.ArriveAndWait();
    std::uint64_t all = ~std::uint64_t{0}, any = 0;
    for (const auto& [stretch_all, stretch_any] : key_bits_) {
      all &= stretch_all;
      any |= stretch_any;
    }
    const KeyGroups groups(all ^ any);  // one group for keys all the same
    const auto group_of = [&groups](const NodeRecord& record) { return groups.Of(record.Key()); };

    for (const std::size_t stretch : stretches) {
      GroupCounts& counts = counts_[stretch];
      counts.fill(0);
      ForEach(begin_of(stretch), begin_of(stretch + 1),
              [&](const NodeRecord& record) { ++counts[group_of(record)]; });
    }
    step_done_.ArriveAndWait();
    if (stretches.front() == 0) {
      // Where each group starts, then each stretch's part of it.
      std::size_t place = 0;
      for (std::size_t group = 0; group < kGroups; ++group) {
        group_starts_[group] = place;
        for (GroupCounts& counts : counts_) {
          const std::size_t size = counts[group];
          counts[group] = place;
          place += size;
        }
      }
      group_starts_[kGroups] = place;
    }
    step_done_.ArriveAndWait();
    for (const std::size_t stretch : stretches) {
      GroupCounts& places = counts_[stretch];
      ForEach(begin_of(stretch), begin_of(stretch + 1),
              [&](const NodeRecord& record) { sorted_[places[group_of(record)]++] = record; });
    }
    step_done_.ArriveAndWait();
    // Each group is sorted where it was dealt, with a scratch copy the size of a group.
    std::vector<NodeRecord> scratch;
    for (std::size_t group = next_group_++; group < kGroups; group = next_group_++) {
      NodeRecord* const first = sorted_ + group_starts_[group];
      const std::size_t size = group_starts_[group + 1] - group_starts_[group];
      if (scratch.size() < size) scratch.resize(size);
      const NodeRecord* sorted = SortRun(first, scratch.data(), size);
      if (sorted != first) std::copy(sorted, sorted + size, first);
    }
  }

  const RecordRuns& runs_;
  const std::size_t count_;
  NodeRecord* const sorted_;
  const std::size_t workers_;
  std::vector<GroupCounts> counts_;
  StepBarrier step_done_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> key_bits_ =
      std::vector<std::pair<std::uint64_t, std::uint64_t>>(workers_);
  std::array<std::size_t, kGroups + 1> group_starts_{};
  std::atomic<std::size_t> next_group_{0};
};

}  // namespace

void SortByKey(const RecordRuns& runs, NodeRecord* sorted, int threads) {
  std::size_t count = 0;
  for (const RecordRun& run : runs)
    count += run.count;
  if (count == 0) return;
  std::size_t useful = count / kRecordsPerThread;
  if (threads > 0 && useful > static_cast<std::size_t>(threads)) {
    useful = static_cast<std::size_t>(threads);
  }
  if (useful == 0) {  // a short run, sorted whole within the caches
    NodeRecord* place = sorted;
    for (const RecordRun& run : runs) {
      for (std::size_t i = 0; i < run.count; ++i)
        *place++ = run.At(i);
    }
    const std::unique_ptr<NodeRecord[]> scratch(new NodeRecord[count]);
    const NodeRecord* const result = SortRun(sorted, scratch.get(), count);
    if (result != sorted) std::copy(result, result + count, sorted);
    return;
  }
  // A long run in groups also on one thread: each group's passes stay within the caches,
  // where passes over the whole run would wait for memory.
  ParallelSort(runs, count, sorted, useful).Run();
}

}  // namespace vantrope
