#include "lists/line_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

#include "io/line_chunks.h"
#include "platform/worker_threads.h"
#include "registry/carried_hosts.h"

namespace vantrope {
namespace {

// Until workers start, chunks of at most 64 KiB: one batch's room, used again and again, is
// all a short list's run touches for them. Starting the workers costs about what preparing
// a MiB of the list does, so they start once the list goes on past its first 16 chunks.
constexpr std::size_t kChunkBytesOnOneThread = 64 * 1024;
constexpr std::size_t kChunksBeforeWorkers = 16;

// A chunk of the list and the batch of offers its lines make.
struct Batch {
  LineChunk lines;
  PreparedOffers prepared;
  // The CarriedHosts of each offer, one after another (found by their offsets, which stay
  // the same in the block they are then moved to).
  std::vector<unsigned char> text_scratch;
  bool is_prepared = false;  // guarded by the pipeline's mutex

  void Start() {
    prepared = PreparedOffers();
    text_scratch.clear();
  }
  void PrepareLine(const LineHandler& handler, std::string_view line, bool cut,
                   ChunkContext* context) {
    LineHosts hosts;
    ParsedLine parsed_line;
    handler.Parse(line, cut, &parsed_line, &hosts);
    NodeAddress address;
    if (!handler.Prepare(parsed_line, context, &address)) return;
    prepared.batch.records.push_back(BatchRecord::Make(
        address.Key(), AppendCarriedHosts(text_scratch, hosts.host.View(), hosts.further.View())));
    ++prepared.offers_while[context->set];
  }
  // The offers' texts moved to a block of their exact size, which the registry can keep.
  void Finish(const ChunkContext& context) {
    prepared.end = context;
    prepared.batch.texts.reset(new unsigned char[text_scratch.size() + 1]);
    std::copy(text_scratch.begin(), text_scratch.end(), prepared.batch.texts.get());
  }
  void PrepareAll(const LineHandler& handler, bool take_crc) {
    Start();
    ChunkContext context;
    SplitChunk(lines, take_crc,
               [&](std::string_view line, bool cut) { PrepareLine(handler, line, cut, &context); });
    Finish(context);
  }
};

// Batches go round a ring. The calling thread cuts the chunks, in list order, and applies
// the oldest batch once it is prepared, which frees its place; workers, where they run,
// prepare the batches cut, and the calling thread too when it has nothing else to do.
// Without workers it prepares each batch itself, in turn.
class Pipeline {
 public:
  Pipeline(LineReader& list, LineHandler& handler, const ParsingPlan& plan, bool take_crc)
      : handler_(handler),
        cutter_(list, plan.chunk_bytes),
        chunk_bytes_(plan.chunk_bytes),
        take_crc_(take_crc),
        workers_wanted_(plan.threads - 1),
        ring_(1) {
    cutter_.SetChunkBytes(std::min(plan.chunk_bytes, kChunkBytesOnOneThread));
  }

  ~Pipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    to_prepare_.notify_all();
    workers_.Join();
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  HandledLines Run() {
    HandledLines handled;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (OldestIsPrepared()) {
        Batch& batch = ring_[applied_ % ring_.size()];
        lock.unlock();
        handled.offers += handler_.ApplyPrepared(batch.prepared);
        if (take_crc_)
          handled.crc = CombineCrc16(handled.crc, batch.lines.crc, batch.lines.crc_length);
        lock.lock();
        ++applied_;
      } else if (ended_ && applied_ == cut_) {
        break;
      } else if (!ended_ && cut_ - applied_ < ring_.size()) {
        // Most lists (a sysop's weekly ones too) end before the workers start. Nothing is
        // in flight here, so the ring may grow.
        if (cut_ == kChunksBeforeWorkers && workers_wanted_ > 0) {
          cutter_.SetChunkBytes(chunk_bytes_);
          // Room for a batch being cut and one being applied beyond one for each worker:
          // more chunks in flight were slower, their memory no longer in the caches when
          // they are cut.
          ring_.resize(static_cast<std::size_t>(workers_wanted_) + 3);
          StartWorkers();
        }
        Cut(lock);
      } else if (taken_ < cut_) {
        // Every worker is busy (few cores): this thread prepares the next batch itself.
        Prepare(lock, taken_++);
      } else {
        to_apply_.wait(lock);
      }
    }
    lock.unlock();
    workers_.Join();
    return handled;
  }

 private:
  // Under the lock.
  bool OldestIsPrepared() const {
    return applied_ < cut_ && ring_[applied_ % ring_.size()].is_prepared;
  }

  // Cuts the next chunk into the ring and has its batch prepared; called and left with
  // lock held.
  void Cut(std::unique_lock<std::mutex>& lock) {
    const std::size_t number = cut_;
    Batch& batch = ring_[number % ring_.size()];
    lock.unlock();
    const bool more = cutter_.Next(&batch.lines);
    lock.lock();
    if (!more) {
      ended_ = true;
      to_prepare_.notify_all();
      return;
    }
    batch.is_prepared = false;
    ++cut_;
    if (workers_.Running() > 0) {
      to_prepare_.notify_one();
      return;
    }
    ++taken_;
    Prepare(lock, number);
  }

  // Prepares the batch of chunk number; called and left with lock held.
  void Prepare(std::unique_lock<std::mutex>& lock, std::size_t number) {
    Batch& batch = ring_[number % ring_.size()];
    lock.unlock();
    batch.PrepareAll(handler_, take_crc_);
    lock.lock();
    batch.is_prepared = true;
    if (number == applied_) to_apply_.notify_one();
  }

  void StartWorkers() {
    workers_.Start(workers_wanted_, [this](int /*worker*/) {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        to_prepare_.wait(lock, [this] { return stopping_ || ended_ || taken_ < cut_; });
        if (taken_ < cut_ && !stopping_) {
          Prepare(lock, taken_++);
        } else {
          return;
        }
      }
    });
  }

  LineHandler& handler_;
  ChunkCutter cutter_;  // only the calling thread uses it
  const std::size_t chunk_bytes_;
  const bool take_crc_;
  const int workers_wanted_;
  std::vector<Batch> ring_;
  platform::WorkerThreads workers_;
  std::mutex mutex_;
  std::condition_variable to_prepare_;  // a worker waits for a batch to prepare
  std::condition_variable to_apply_;    // the calling thread waits for the oldest batch
  // Counts of batches, ever growing, guarded by mutex_: cut, taken to be prepared, and
  // applied.
  std::size_t cut_ = 0;
  std::size_t taken_ = 0;
  std::size_t applied_ = 0;
  bool ended_ = false;
  bool stopping_ = false;
};

}  // namespace

std::int32_t HandleLine(std::string_view line, bool line_cut, LineHandler& handler) {
  Batch batch;
  batch.Start();
  ChunkContext context;
  batch.PrepareLine(handler, line, line_cut, &context);
  batch.Finish(context);
  return handler.ApplyPrepared(batch.prepared);
}

HandledLines HandleLines(LineReader& list, LineHandler& handler, const ParsingPlan& plan,
                         bool take_crc) {
  Pipeline pipeline(list, handler, plan, take_crc);
  return pipeline.Run();
}

}  // namespace vantrope
