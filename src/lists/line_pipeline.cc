#include "lists/line_pipeline.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "io/line_chunks.h"

namespace vantrope {
namespace {

// A chunk of the list and what Parse made of its lines. Held at the length of what it
// holds, so that the chunks in flight cost little more memory than their bytes.
struct Chunk {
  LineChunk lines;
  std::vector<ParsedLine> parsed;
  // The hosts of the lines that have one, one after another: first host, further hosts.
  std::vector<char> host_bytes;
  std::vector<std::uint8_t> host_lengths;  // two for each line with a host
  bool is_parsed = false;                  // guarded by the pipeline's mutex

  void Keep(const Str255& text) {
    host_bytes.insert(host_bytes.end(), text.Bytes(), text.Bytes() + text.Length());
    host_lengths.push_back(static_cast<std::uint8_t>(text.Length()));
  }
  void ParseLine(const LineHandler& handler, std::string_view line, bool cut) {
    LineHosts hosts;
    ParsedLine& parsed_line = parsed.emplace_back();
    handler.Parse(line, cut, &parsed_line, &hosts);
    if (parsed_line.has_host) {
      Keep(hosts.host);
      Keep(hosts.further);
    }
  }
  void ParseAll(const LineHandler& handler, bool take_crc) {
    parsed.clear();
    host_bytes.clear();
    host_lengths.clear();
    if (lines.is_long_line) {
      ParseLine(handler, lines.long_line.View(), lines.long_line_cut);
      return;
    }
    SplitChunk(lines, take_crc,
               [&](std::string_view line, bool cut) { ParseLine(handler, line, cut); });
  }
  // The number of lines for which Apply returned true.
  std::int32_t ApplyAll(LineHandler& handler) const {
    std::int32_t count = 0;
    std::size_t at = 0;
    std::size_t length_number = 0;
    const auto take = [&](Str255* text) {
      const std::size_t length = host_lengths[length_number++];
      *text = Str255::FromBytes(host_bytes.data() + at, length);
      at += length;
    };
    LineHosts hosts;
    for (const ParsedLine& line : parsed) {
      if (line.has_host) {
        take(&hosts.host);
        take(&hosts.further);
      }
      count += handler.Apply(line, hosts) ? 1 : 0;
    }
    return count;
  }
};

// Chunks go round a ring: the calling thread reads the one after the last read, the
// parsing threads take them in turn, and the calling thread applies the oldest once it is
// parsed, which frees its place; while it waits for that, it parses a chunk itself.
class Pipeline {
 public:
  Pipeline(LineReader& list, LineHandler& handler, int parsers, std::size_t chunk_bytes)
      : list_(list),
        handler_(handler),
        cutter_(list, chunk_bytes),
        take_crc_(list.TakingLineCrc()),
        ring_(2 * static_cast<std::size_t>(parsers) + 2) {
    parsers_.reserve(static_cast<std::size_t>(parsers));
    for (int i = 0; i < parsers; ++i) {
      try {
        parsers_.emplace_back([this] { ParseChunks(); });
      } catch (const std::system_error&) {
        break;  // the system gives no more threads: those started do the work
      }
    }
  }

  ~Pipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    to_parse_.notify_all();
    for (std::thread& parser : parsers_)
      parser.join();
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  std::int32_t Run() {
    std::int32_t count = 0;
    bool more = true;
    while (more) {
      if (read_ - applied_ == ring_.size()) count += ApplyOldest();
      // Only this thread changes read_, and no parser looks at a chunk beyond it.
      Chunk& chunk = ring_[read_ % ring_.size()];
      more = cutter_.Next(&chunk.lines);
      if (!more) break;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        chunk.is_parsed = false;
        ++read_;
      }
      to_parse_.notify_one();
    }
    while (applied_ < read_)
      count += ApplyOldest();
    return count;
  }

 private:
  std::int32_t ApplyOldest() {
    Chunk& chunk = ring_[applied_ % ring_.size()];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!chunk.is_parsed) {
        if (taken_ < read_) {
          ParseNext(lock);
        } else {
          parsed_.wait(lock);
        }
      }
    }
    const std::int32_t count = chunk.ApplyAll(handler_);
    if (take_crc_) list_.AppendLineCrc(chunk.lines.crc, chunk.lines.crc_length);
    ++applied_;
    return count;
  }

  // Parses the next chunk not taken yet; called and left with lock held.
  void ParseNext(std::unique_lock<std::mutex>& lock) {
    Chunk& chunk = ring_[taken_++ % ring_.size()];
    lock.unlock();
    chunk.ParseAll(handler_, take_crc_);
    lock.lock();
    chunk.is_parsed = true;
    parsed_.notify_one();  // only the calling thread waits for it
  }

  void ParseChunks() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      to_parse_.wait(lock, [&] { return stopping_ || taken_ < read_; });
      if (taken_ == read_) return;  // stopping, and nothing is left
      ParseNext(lock);
    }
  }

  LineReader& list_;
  LineHandler& handler_;
  ChunkCutter cutter_;
  const bool take_crc_;
  std::vector<Chunk> ring_;
  std::vector<std::thread> parsers_;
  std::mutex mutex_;
  std::condition_variable to_parse_;
  std::condition_variable parsed_;
  // Counts of chunks, ever growing: read by the calling thread, taken by a parser (or the
  // calling thread), applied by the calling thread.
  std::size_t read_ = 0;
  std::size_t taken_ = 0;
  std::size_t applied_ = 0;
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
  std::int32_t count = HandleOnThisThread(list, handler, plan.lines_before_threads);
  if (list.EndOfInput()) return count;
  // The calling thread reads, applies and, while it waits, parses as well.
  Pipeline pipeline(list, handler, plan.threads - 1, plan.chunk_bytes);
  return count + pipeline.Run();
}

}  // namespace vantrope
