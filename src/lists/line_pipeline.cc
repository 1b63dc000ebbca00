#include "lists/line_pipeline.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace vantrope {
namespace {

// Held at the length of what it holds, so that the batches in flight cost little more
// memory than their lines.
struct Batch {
  std::vector<char> bytes;          // the batch's lines one after another
  std::vector<std::uint32_t> ends;  // where each line ends in bytes
  std::vector<bool> cut;            // whether each line was cut at 255 bytes
  std::vector<ParsedLine> parsed;
  // The hosts of the lines that have one, one after another: first host, further hosts.
  std::vector<char> host_bytes;
  std::vector<std::uint8_t> host_lengths;  // two for each line with a host
  bool is_parsed = false;                  // guarded by the pipeline's mutex

  std::string_view Line(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes.data() + start, ends[i] - start);
  }
  void Fill(LineReader& list, std::size_t most_lines) {
    bytes.clear();
    ends.clear();
    cut.clear();
    while (ends.size() < most_lines && !list.EndOfInput()) {
      const std::string_view line = list.ReadLineView();
      bytes.insert(bytes.end(), line.begin(), line.end());
      ends.push_back(static_cast<std::uint32_t>(bytes.size()));
      cut.push_back(list.LastLineCut());
    }
  }
  void Keep(const Str255& text) {
    host_bytes.insert(host_bytes.end(), text.Bytes(), text.Bytes() + text.Length());
    host_lengths.push_back(static_cast<std::uint8_t>(text.Length()));
  }
  void ParseAll(const LineHandler& handler) {
    parsed.assign(ends.size(), ParsedLine());
    host_bytes.clear();
    host_lengths.clear();
    for (std::size_t i = 0; i < ends.size(); ++i) {
      LineHosts hosts;
      handler.Parse(Line(i), cut[i], &parsed[i], &hosts);
      if (parsed[i].has_host) {
        Keep(hosts.host);
        Keep(hosts.further);
      }
    }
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

// Batches go round a ring: the reading thread fills the one after the last filled, the
// parsing threads take them in turn, and the reading thread applies the oldest once it is
// parsed, which frees its place.
class Pipeline {
 public:
  Pipeline(LineReader& list, LineHandler& handler, int parsers, std::size_t batch_lines)
      : list_(list),
        handler_(handler),
        batch_lines_(batch_lines),
        ring_(static_cast<std::size_t>(parsers) + 2) {
    parsers_.reserve(static_cast<std::size_t>(parsers));
    for (int i = 0; i < parsers; ++i) {
      try {
        parsers_.emplace_back([this] { ParseBatches(); });
      } catch (const std::system_error&) {
        break;  // the system gives no more threads: those started do the work
      }
    }
  }

  bool HasParsers() const { return !parsers_.empty(); }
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
    while (!list_.EndOfInput()) {
      if (filled_ - applied_ == ring_.size()) count += ApplyOldest();
      // Only this thread changes filled_, and no parser looks at a batch beyond it.
      ring_[filled_ % ring_.size()].Fill(list_, batch_lines_);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        ring_[filled_ % ring_.size()].is_parsed = false;
        ++filled_;
      }
      to_parse_.notify_one();
    }
    while (applied_ < filled_)
      count += ApplyOldest();
    return count;
  }

 private:
  std::int32_t ApplyOldest() {
    Batch& batch = ring_[applied_ % ring_.size()];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      parsed_.wait(lock, [&] { return batch.is_parsed; });
    }
    const std::int32_t count = batch.ApplyAll(handler_);
    ++applied_;
    return count;
  }

  void ParseBatches() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      to_parse_.wait(lock, [&] { return stopping_ || taken_ < filled_; });
      if (taken_ == filled_) return;  // stopping, and nothing is left
      Batch& batch = ring_[taken_++ % ring_.size()];
      lock.unlock();
      batch.ParseAll(handler_);
      lock.lock();
      batch.is_parsed = true;
      parsed_.notify_one();
    }
  }

  LineReader& list_;
  LineHandler& handler_;
  const std::size_t batch_lines_;
  std::vector<Batch> ring_;
  std::vector<std::thread> parsers_;
  std::mutex mutex_;
  std::condition_variable to_parse_;
  std::condition_variable parsed_;
  // Counts of batches, ever growing: filled by the reading thread, taken by a parser,
  // applied by the reading thread.
  std::size_t filled_ = 0;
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
  // The reading thread applies and reads, which keeps one of the processors busy.
  Pipeline pipeline(list, handler, plan.threads - 1, plan.batch_lines < 1 ? 1 : plan.batch_lines);
  return count +
         (pipeline.HasParsers() ? pipeline.Run() : HandleOnThisThread(list, handler, kEveryLine));
}

}  // namespace vantrope
