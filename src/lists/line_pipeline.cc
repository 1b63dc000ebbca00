#include "lists/line_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "io/line_chunks.h"
#include "registry/carried_hosts.h"

namespace vantrope {
namespace {

// A chunk of the list and what Parse made of its lines. Held at the length of what it
// holds, so that the chunks in flight cost little more memory than their bytes.
struct Chunk {
  LineChunk lines;
  // For a handler that prepares its offers, what it made of the lines; else, each line
  // as Parse made it, for Apply.
  PreparedOffers prepared;
  // The CarriedHosts of each parsed line that has a host, one after another, for Apply, or
  // of each of prepared's offers while they are made (found by their offsets, which stay
  // the same in the block they are then moved to).
  std::vector<unsigned char> text_scratch;
  std::vector<ParsedLine> parsed;
  bool is_parsed = false;  // guarded by the pipeline's mutex

  void ParseLine(const LineHandler& handler, std::string_view line, bool cut) {
    LineHosts hosts;
    ParsedLine& parsed_line = parsed.emplace_back();
    handler.Parse(line, cut, &parsed_line, &hosts);
    if (parsed_line.has_host) {
      AppendCarriedHosts(text_scratch, hosts.host.View(), hosts.further.View());
    }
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
  void FinishPrepared(const ChunkContext& context) {
    prepared.end = context;
    prepared.batch.texts.reset(new unsigned char[text_scratch.size() + 1]);
    std::copy(text_scratch.begin(), text_scratch.end(), prepared.batch.texts.get());
  }
  void PrepareAll(const LineHandler& handler, bool take_crc) {
    prepared = PreparedOffers();
    text_scratch.clear();
    ChunkContext context;
    SplitChunk(lines, take_crc,
               [&](std::string_view line, bool cut) { PrepareLine(handler, line, cut, &context); });
    FinishPrepared(context);
  }
  void ParseAll(const LineHandler& handler, bool take_crc) {
    if (handler.PreparesOffers()) {
      PrepareAll(handler, take_crc);
      return;
    }
    parsed.clear();
    text_scratch.clear();
    SplitChunk(lines, take_crc,
               [&](std::string_view line, bool cut) { ParseLine(handler, line, cut); });
  }
  // The number of lines for which Apply returned true.
  std::int32_t ApplyAll(LineHandler& handler) {
    if (handler.PreparesOffers()) return handler.ApplyPrepared(prepared);
    std::int32_t count = 0;
    std::size_t at = 0;
    // Filled in place: a whole Str255 copied from a fresh one would wait for its bytes.
    const auto take = [](const OwnedText& from, Str255* text) {
      text->Clear();
      text->AppendBytes(from.Bytes(), static_cast<std::size_t>(from.Length()));
    };
    LineHosts hosts;
    for (const ParsedLine& line : parsed) {
      if (line.has_host) {
        const CarriedHosts carried = CarriedHosts::At(text_scratch.data() + at);
        take(carried.host, &hosts.host);
        take(carried.further, &hosts.further);
        at += carried.Size();
      }
      count += handler.Apply(line, hosts) ? 1 : 0;
    }
    return count;
  }
};

// Chunks go round a ring: a reading thread reads the one after the last read (only that
// thread touches the list's input meanwhile), the parsing threads take them in turn, and
// the calling thread applies the oldest once it is parsed, which frees its place. With
// few parsing threads the calling thread also parses while it waits. A list that may be
// read at offsets has no reading thread: each parsing thread reads the chunk it takes.
class Pipeline {
 public:
  // offset: where list was handed over to be read at offsets; -1 for a reading thread.
  // applied_together: how many parsed chunks wake the calling thread when it waits to apply.
  Pipeline(LineReader& list, LineHandler& handler, int parsers, std::size_t chunk_bytes,
           std::int64_t offset, std::size_t applied_together)
      : list_(list),
        handler_(handler),
        at_offsets_(offset >= 0),
        applied_together_(applied_together),
        take_crc_(list.TakingLineCrc()),
        // Room for a dozen chunks beyond those being parsed: with fewer, on two cores the
        // chunks parsed out of turn filled the ring while the oldest was still parsed, and
        // the reading stopped (a third slower there, measured; no change on 15 cores).
        ring_(static_cast<std::size_t>(parsers) + 12) {
    if (at_offsets_) {
      offset_chunks_.emplace(list, static_cast<std::uint64_t>(offset), chunk_bytes);
    } else {
      cutter_.emplace(list, chunk_bytes);
    }
    parsers_.reserve(static_cast<std::size_t>(parsers));
    for (int i = 0; i < parsers; ++i) {
      try {
        parsers_.emplace_back([this] { ParseChunks(); });
      } catch (const std::system_error&) {
        break;  // the system gives no more threads: those started do the work
      }
    }
    {
      // The parsing threads look at it (under the lock) once they have parsed a chunk.
      const std::lock_guard<std::mutex> lock(mutex_);
      helps_parsing_ = parsers_.size() < 2;
    }
    if (at_offsets_) return;
    try {
      reader_ = std::thread([this] { ReadChunks(); });
    } catch (const std::system_error&) {
      // No reading thread: the caller reads on one thread instead.
    }
  }

  bool IsReading() const { return at_offsets_ || reader_.joinable(); }

  ~Pipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    to_parse_.notify_all();
    to_read_.notify_all();
    if (reader_.joinable()) reader_.join();
    for (std::thread& parser : parsers_)
      parser.join();
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  std::int32_t Run() {
    std::int32_t count = 0;
    std::uint16_t crc = 0;
    std::uint64_t crc_length = 0;
    bool one_applied = false;  // counted in applied_ at the next look, under the same lock
    bool read_failed = false;
    for (;;) {
      Chunk* chunk = nullptr;
      bool wake_fillers = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (one_applied) {
          ++applied_;
          wake_fillers = Filled() - applied_ == RefillMark();
        }
        for (;;) {
          // Read at offsets, the chunks after the last may be parsed already.
          if (at_offsets_ ? applied_ > last_ : applied_ == read_ && read_all_) break;
          if (applied_ < Filled() && ring_[applied_ % ring_.size()].is_parsed) {
            chunk = &ring_[applied_ % ring_.size()];
            break;
          }
          if (helps_parsing_ && CanTake()) {
            ParseNext(lock);
          } else {
            if (wake_fillers) {
              wake_fillers = false;
              WakeFillers();
            }
            if (helps_parsing_) {
              to_apply_.wait(lock);
            } else {
              to_apply_.wait(lock, [this] { return EnoughToApply(); });
            }
          }
        }
      }
      if (wake_fillers) WakeFillers();
      if (chunk == nullptr) break;
      read_failed = read_failed || chunk->lines.read_failed;
      count += chunk->ApplyAll(handler_);
      if (take_crc_) {
        crc = CombineCrc16(crc, chunk->lines.crc, chunk->lines.crc_length);
        crc_length += chunk->lines.crc_length;
      }
      one_applied = true;
    }
    if (reader_.joinable()) reader_.join();  // it has read the end: the list is its own again
    if (read_failed) list_.NoteReadFailure();
    list_.AppendLineCrc(crc, crc_length);
    return count;
  }

 private:
  // A full ring is read on once it is down to half its chunks: the reading thread (or the
  // parsing ones, reading at offsets) is woken once for several chunks rather than for each.
  std::size_t RefillMark() const { return ring_.size() / 2; }
  // Under the lock: the chunks in the ring so far, read or taken to be read at offsets.
  std::size_t Filled() const { return at_offsets_ ? taken_ : read_; }
  // Under the lock: whether the calling thread, waiting to apply, is worth waking: the next
  // applied_together_ chunks parsed, or all up to the list's end, or the end reached.
  bool EnoughToApply() const {
    std::size_t end = applied_ + applied_together_;
    if (at_offsets_ && last_ < end) end = last_ + 1;
    if (!at_offsets_ && read_all_ && read_ < end) end = read_;
    for (std::size_t number = applied_; number < end; ++number) {
      if (number >= Filled() || !ring_[number % ring_.size()].is_parsed) return false;
    }
    return true;
  }
  // Under the lock: whether a parsing thread may take a chunk now.
  bool CanTake() const {
    return at_offsets_ ? taken_ <= last_ && taken_ - applied_ < ring_.size() : taken_ < read_;
  }
  void WakeFillers() {
    if (at_offsets_) {
      to_parse_.notify_all();
    } else {
      to_read_.notify_one();
    }
  }

  void ReadChunks() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (read_ - applied_ == ring_.size()) {
          to_read_.wait(lock, [&] { return stopping_ || read_ - applied_ <= RefillMark(); });
        }
        if (stopping_) return;
      }
      // Only this thread changes read_, and no other looks at a chunk beyond it.
      Chunk& chunk = ring_[read_ % ring_.size()];
      const bool more = cutter_->Next(&chunk.lines);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (more) {
          chunk.is_parsed = false;
          ++read_;
        } else {
          read_all_ = true;
        }
      }
      if (!more) {
        to_apply_.notify_one();
        return;
      }
      to_parse_.notify_one();
      if (helps_parsing_) to_apply_.notify_one();
    }
  }

  // Parses the next chunk not taken yet (reading it first, at offsets); called and left
  // with lock held.
  void ParseNext(std::unique_lock<std::mutex>& lock) {
    const std::size_t number = taken_++;
    Chunk& chunk = ring_[number % ring_.size()];
    chunk.is_parsed = false;
    lock.unlock();
    if (at_offsets_) offset_chunks_->Read(number, &chunk.lines);
    chunk.ParseAll(handler_, take_crc_);
    lock.lock();
    chunk.is_parsed = true;
    // The chunks after the first that ends the input are taken in vain, and not applied.
    if (at_offsets_ && chunk.lines.ends_input && number < last_) last_ = number;
  }

  void ParseChunks() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      to_parse_.wait(lock,
                     [&] { return stopping_ || CanTake() || (at_offsets_ && taken_ > last_); });
      if (!CanTake()) return;  // stopping, or every chunk is taken
      const std::size_t number = taken_;
      ParseNext(lock);
      // The calling thread waits for the next chunk where it parses too, else for several.
      if (helps_parsing_ ? number == applied_ : EnoughToApply()) {
        to_apply_.notify_one();
      }
    }
  }

  LineReader& list_;
  LineHandler& handler_;
  const bool at_offsets_;
  const std::size_t applied_together_;
  std::optional<ChunkCutter> cutter_;          // with a reading thread
  std::optional<OffsetChunks> offset_chunks_;  // read at offsets
  const bool take_crc_;
  std::vector<Chunk> ring_;
  std::vector<std::thread> parsers_;
  std::thread reader_;
  bool helps_parsing_ = false;
  std::mutex mutex_;
  std::condition_variable to_read_;
  std::condition_variable to_parse_;
  std::condition_variable to_apply_;
  // Counts of chunks, ever growing, guarded by mutex_: read by the reading thread, taken
  // by a parser (or the calling thread), applied by the calling thread.
  std::size_t read_ = 0;
  std::size_t taken_ = 0;
  std::size_t applied_ = 0;
  // Read at offsets: the number of the first chunk known to end the input.
  std::size_t last_ = static_cast<std::size_t>(-1);
  bool read_all_ = false;
  bool stopping_ = false;
};

std::int32_t HandleOnThisThread(LineReader& list, LineHandler& handler, std::size_t most_lines) {
  std::int32_t count = 0;
  for (std::size_t lines = 0; lines < most_lines && !list.EndOfInput(); ++lines) {
    ParsedLine parsed;
    LineHosts hosts;
    const std::string_view line = list.ReadLineView();
    handler.Parse(line, list.LastLineCut(), &parsed, &hosts);
    count += handler.Apply(parsed, hosts) ? 1 : 0;
  }
  return count;
}

}  // namespace

std::int32_t HandleLines(LineReader& list, LineHandler& handler, const ParsingPlan& plan) {
  constexpr std::size_t kEveryLine = static_cast<std::size_t>(-1);
  if (plan.threads <= 1) return HandleOnThisThread(list, handler, kEveryLine);
  // A list known to be long starts its threads after a few lines: its first 16,384 would
  // cost a run on every core some 4 ms on this thread alone.
  constexpr std::int64_t kLongList = 8 << 20;
  constexpr std::size_t kLinesBeforeThreadsInALongList = 1024;
  const std::size_t lines_before_threads =
      list.SizeHint() >= kLongList
          ? std::min(plan.lines_before_threads, kLinesBeforeThreadsInALongList)
          : plan.lines_before_threads;
  std::int32_t count = HandleOnThisThread(list, handler, lines_before_threads);
  if (list.EndOfInput()) return count;
  {
    // Besides the calling thread, which applies, a reading thread and parsing ones. A list
    // read at offsets has no reading thread, and two parsing threads at least: on two cores
    // they were measured 8% faster than one with the calling thread parsing too.
    const std::int64_t offset = list.HandOverAtOffsets();
    const int parsers = offset >= 0 ? std::max(2, plan.threads - 1) : plan.threads - 1;
    // Where the calling thread has no core of its own, waking it for every chunk took a core
    // from a parsing thread some 350 times in a run of a 1,000,000-line list, for a moment's
    // work each time: it waits for four then (2% faster on two cores, measured). With a core
    // of its own it applies each chunk at once (waiting for four was slower there).
    const std::size_t applied_together = parsers >= plan.threads ? 4 : 1;
    Pipeline pipeline(list, handler, parsers, plan.chunk_bytes, offset, applied_together);
    if (pipeline.IsReading()) return count + pipeline.Run();
  }
  return count + HandleOnThisThread(list, handler, kEveryLine);
}

}  // namespace vantrope
