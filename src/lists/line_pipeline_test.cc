#include "lists/line_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/byte_source.h"
#include "io/line_chunks.h"
#include "io/line_reader.h"
#include "registry/carried_hosts.h"
#include "testing/nodediff_reference.h"

namespace vantrope {
namespace {

// Gives the text in reads of at most piece bytes; with fail_at, the first fail_at bytes
// and then a failure.
class TextSource : public ByteSource {
 public:
  TextSource(std::string text, std::size_t piece, std::size_t fail_at)
      : text_(std::move(text)), piece_(piece), fail_at_(fail_at) {}
  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    if (at_ == fail_at_) return -1;
    const std::size_t count =
        std::min({text_.size() - at_, static_cast<std::size_t>(capacity), piece_, fail_at_ - at_});
    std::memcpy(buffer, text_.data() + at_, count);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }
  bool Close() override { return true; }

 private:
  std::string text_;
  std::size_t at_ = 0;
  std::size_t piece_;
  std::size_t fail_at_;
};

// Parse keeps the line and counts in a way that differs from line to line; every line
// is prepared as an offer, whose point is 1 where it counts, so that ApplyPrepared keeps
// the order the lines reach it in. A line that holds "slow" takes Parse 20 ms, while the
// other threads go on.
class RecordingLines : public LineHandler {
 public:
  void Parse(std::string_view line, bool line_cut, ParsedLine* parsed,
             LineHosts* hosts) const override {
    hosts->host = Str255::FromView(line);
    if (line.find("slow") != std::string_view::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    hosts->further = Str255(line_cut ? "cut" : "");
    parsed->has_host = true;
    parsed->kind = line.find('7') != std::string_view::npos ? ParsedLine::Kind::kMember
                                                            : ParsedLine::Kind::kPassedOver;
  }
  bool Prepare(const ParsedLine& parsed, ChunkContext* /*context*/,
               NodeAddress* address) const override {
    *address = NodeAddress();
    address->point = parsed.kind == ParsedLine::Kind::kMember ? 1 : 0;
    return true;
  }
  std::int32_t ApplyPrepared(PreparedOffers& prepared) override {
    std::int32_t count = 0;
    for (const BatchRecord& record : prepared.batch.records) {
      const CarriedHosts hosts = CarriedHosts::At(prepared.batch.texts.get() + record.host);
      applied.push_back(std::string(hosts.host.View()) + "|" + std::string(hosts.further.View()));
      count += static_cast<std::int32_t>(record.Key() & 0xFFFF);
    }
    return count;
  }

  std::vector<std::string> applied;
};

struct Outcome {
  std::vector<std::string> applied;
  std::int32_t count = 0;
  std::uint16_t crc = 0;
  bool read_failed = false;
  bool operator==(const Outcome&) const = default;
};

constexpr std::size_t kNoFailure = static_cast<std::size_t>(-1);

// The lines after the first (which is read as a list's first line is, the line CRC taken
// from there on).
Outcome Handle(const std::string& text, const ParsingPlan& plan, std::size_t piece = 1 << 20,
               std::size_t fail_at = kNoFailure) {
  LineReader list;
  list.OpenSource(std::make_unique<TextSource>(text, piece, fail_at));
  Outcome outcome;
  if (!list.EndOfInput()) {
    outcome.applied.emplace_back(list.ReadLineView());
  }
  RecordingLines lines;
  const HandledLines handled = HandleLines(list, lines, plan, true);
  outcome.count = handled.offers;
  outcome.applied.insert(outcome.applied.end(), lines.applied.begin(), lines.applied.end());
  outcome.crc = handled.crc;
  outcome.read_failed = list.ReadFailed();
  list.Close();
  return outcome;
}

// The text as the line CRC sees it: up to the first SUB, every line break as CR LF, the
// first line and its line break left out.
std::string AsPublished(std::string_view input) {
  std::string text;
  for (std::size_t i = 0; i < input.size() && input[i] != '\x1A'; ++i) {
    if (input[i] == '\r' || input[i] == '\n') {
      if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') ++i;
      text += "\r\n";
    } else {
      text += input[i];
    }
  }
  const std::size_t line_break = text.find("\r\n");
  return line_break == std::string::npos ? std::string() : text.substr(line_break + 2);
}

// The same read line by line with LineReader's own rule, the CRC by its bitwise definition,
// as the plain reference.
Outcome ReadByLines(const std::string& text, std::size_t piece = 1 << 20,
                    std::size_t fail_at = kNoFailure) {
  LineReader list;
  list.OpenSource(std::make_unique<TextSource>(text, piece, fail_at));
  Outcome outcome;
  for (bool first = true; !list.EndOfInput(); first = false) {
    const Str255 line = list.ReadLine();
    if (first) {
      outcome.applied.emplace_back(line.View());
      continue;
    }
    outcome.applied.push_back(std::string(line.View()) + "|" + (list.LastLineCut() ? "cut" : ""));
    if (line.View().find('7') != std::string_view::npos) ++outcome.count;
  }
  const std::string published = AsPublished(text.substr(0, std::min(fail_at, text.size())));
  outcome.crc = testing::PlainCrc16(published);
  outcome.read_failed = list.ReadFailed();
  list.Close();
  return outcome;
}

std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\x1A') {
      shown += "\\x1A";
    } else {
      shown += c;
    }
  }
  return shown.size() > 80 ? shown.substr(0, 80) + "..." : shown;
}

// Every kind of line break, lines longer than the 255 bytes kept, empty lines, and a SUB
// that ends the text before its last lines.
std::string MixedList(int lines) {
  std::string text;
  const char* const breaks[] = {"\r\n", "\n", "\r"};
  for (int i = 0; i < lines; ++i) {
    if (i % 97 == 0) {
      text += std::string(300 + i % 50, 'x') + std::to_string(i);
    } else if (i % 31 != 0) {
      text += "line " + std::to_string(i);
    }
    text += breaks[i % 3];
  }
  return text + "after the end\x1A" + "never read\r\nnor this 7\r\n";
}

TEST(LinePipelineTest, EveryPlanAppliesTheLinesAsReadOneByOne) {
  const std::string text = MixedList(30000);
  const Outcome serial = ReadByLines(text);
  ASSERT_EQ(Handle(text, ParsingPlan{}), serial);
  ASSERT_EQ(serial.applied.size(), 30001u);
  EXPECT_EQ(serial.applied.back(), "after the end|");
  const ParsingPlan plans[] = {
      {2, 1},   {3, 2},   {4, 7},   {8, 2048},   {16, 4096},   {2, 10},
      {2, 255}, {3, 256}, {4, 300}, {15, 65536}, {2, 1 << 20},
  };
  for (const ParsingPlan& plan : plans) {
    SCOPED_TRACE(std::to_string(plan.threads) + " threads, chunks of " +
                 std::to_string(plan.chunk_bytes));
    const Outcome threaded = Handle(text, plan);
    EXPECT_EQ(threaded.count, serial.count);
    EXPECT_EQ(threaded.crc, serial.crc) << "the CRC still counts every line";
    ASSERT_EQ(threaded.applied, serial.applied);
  }
}

// Lines that end in a lone LF or CR go into the CRC gathered: lines of every length, also
// those longer than what is gathered at once or than a chunk, breaks of every kind in turn.
TEST(LinePipelineTest, TheCrcOfManyLinesWithLoneBreaks) {
  std::string text = "first\n";
  const char* const breaks[] = {"\n", "\r", "\r\n", "\n", "\n"};
  std::size_t turn = 0;
  while (text.size() < 200000) {
    for (const std::size_t length : {0u, 1u, 37u, 255u, 256u, 1000u, 2047u, 2048u, 2049u, 5000u}) {
      text += std::string(length, static_cast<char>('a' + turn % 26)) + breaks[turn % 5];
      ++turn;
    }
  }
  const Outcome serial = ReadByLines(text);
  for (const ParsingPlan& plan : {ParsingPlan{}, ParsingPlan{1, 1000}, ParsingPlan{4, 3000}}) {
    SCOPED_TRACE(std::to_string(plan.threads) + " threads, chunks of " +
                 std::to_string(plan.chunk_bytes));
    ASSERT_EQ(Handle(text, plan, 1000), serial);
  }
}

// A list long enough for the workers to start, after the smaller chunks read before them,
// with chunks that grow then (and chunks that do not).
TEST(LinePipelineTest, ALongListReadBeforeAndAfterTheWorkersStart) {
  const std::string text = MixedList(200000);
  ASSERT_GT(text.size(), std::size_t{2} << 20);
  const Outcome serial = ReadByLines(text);
  for (const ParsingPlan& plan :
       {ParsingPlan{}, ParsingPlan{2, 100000}, ParsingPlan{4, 1 << 20}, ParsingPlan{3, 30000}}) {
    SCOPED_TRACE(std::to_string(plan.threads) + " threads, chunks of " +
                 std::to_string(plan.chunk_bytes));
    ASSERT_EQ(Handle(text, plan, 70000), serial);
  }
}

// The parts one after another. (Built by appending: g++ 12 at -O3 sees a false overlap in
// "text" + std::string(...).)
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (const std::string_view part : parts)
    joined.append(part);
  return joined;
}

// Lists whose chunks are cut at every kind of place: in a line, between CR and LF, at a
// lone CR or LF, in a line longer than 255 bytes or than a chunk, in front of a SUB and
// after one. Each read with chunks of 1 byte up, also from a source that gives a few bytes
// at a time, on one thread and on several, and compared with a reading in one chunk, lines,
// cut flags, count and CRC.
TEST(LinePipelineTest, ChunksCutAnywhereReadAsOneThreadDoes) {
  const std::string long_line(300, 'L');
  const std::string longer_line(5000, 'M');
  const std::string cases[] = {
      "",
      "first only",
      "first\r\n",
      "first\r\nsecond 7",
      "first\r\nZone,2\r\nHost,5020\r\n,7,x\r\nBoss,2:5020/7\r\n;comment\r\n",
      "f\na\nb\n\nc\n7\n",
      "f\ra\rb\r\rc\r7\r",
      "f\r\n\r\n\r\r\n\n\r\n7\r",
      "f\r\na\r",
      "f\r\na\r\r",
      Join({"f\r\n", long_line, "\r\nafter 7\r\n"}),
      Join({"f\r\n", long_line, "\rafter\n", long_line}),
      Join({"f\n", std::string(255, 'e'), "\n", std::string(256, 'g'), "\r\n7"}),
      Join({"f\r\n", longer_line, "\r\n", longer_line, "\r", longer_line}),
      Join({"f\r\n", longer_line, "\r\nlast 7"}),
      Join({"f\r\n", longer_line, "\x1A", "after the end\r\n"}),
      Join({"f\r\nbefore\r\n\x1A", "never read\r\n"}),
      "f\r\nbefore\r\x1A\n",
      "f\r\nbefore\x1A",
      Join({"f\r\nbefore\x1A", "\r\nnever 7\r\nnor this\r\n"}),
      Join({"\x1A", "never read"}),
      "f\x1A\r\nnever read",
      Join({"f\r\n", std::string(300, '\r'), "7"}),
      Join({"f\r\n", std::string(300, '\n'), long_line}),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(Printable(text));
    const Outcome serial = ReadByLines(text);
    ASSERT_EQ(Handle(text, ParsingPlan{}), serial);
    for (std::size_t chunk_bytes = 1; chunk_bytes <= 70; ++chunk_bytes) {
      for (const std::size_t piece : {std::size_t{3}, std::size_t{1} << 20}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk_bytes) + ", reads of " +
                     std::to_string(piece));
        ASSERT_EQ(Handle(text, ParsingPlan{1, chunk_bytes}, piece), serial);
        ASSERT_EQ(Handle(text, ParsingPlan{3, chunk_bytes}, piece), serial);
      }
    }
    for (const std::size_t chunk_bytes : {255u, 256u, 257u, 4096u, 262144u}) {
      ASSERT_EQ(Handle(text, ParsingPlan{2, chunk_bytes}, 5), serial) << chunk_bytes;
    }
  }
}

// A batch that takes long to prepare holds up none of the others, and the lines after
// the SUB that ends a list are never applied or counted.
TEST(LinePipelineTest, ASlowBatchKeepsTheOrderAndNothingAfterTheEndIsApplied) {
  std::string text = "f\r\n";
  for (int i = 0; i < 200; ++i)
    text += "line " + std::to_string(i) + (i % 50 == 0 ? " slow" : "") + "\r\n";
  text += "slow\x1A\r\n";
  for (int i = 0; i < 200; ++i)
    text += "never read 7\r\n";
  const Outcome serial = ReadByLines(text);
  ASSERT_EQ(serial.applied.back(), "slow|");
  for (const int threads : {2, 4}) {
    for (const std::size_t chunk_bytes : {std::size_t{16}, std::size_t{23}, std::size_t{100}}) {
      ASSERT_EQ(Handle(text, ParsingPlan{threads, chunk_bytes}), serial)
          << threads << " threads, chunks of " << chunk_bytes;
    }
  }
}

// A failed read ends the list where it happened, and is reported, on threads as on one.
TEST(LinePipelineTest, AReadFailureEndsTheListAsOnOneThread) {
  const std::string text = MixedList(3000);
  for (const std::size_t fail_at :
       {std::size_t{1}, std::size_t{100}, text.size() / 3, text.size() / 2}) {
    const Outcome serial = ReadByLines(text, 1000, fail_at);
    ASSERT_TRUE(serial.read_failed);
    for (const std::size_t chunk_bytes : {std::size_t{7}, std::size_t{300}, std::size_t{65536}}) {
      for (const int threads : {1, 2, 4}) {
        SCOPED_TRACE("fails at " + std::to_string(fail_at) + ", chunks of " +
                     std::to_string(chunk_bytes) + ", " + std::to_string(threads) + " threads");
        ASSERT_EQ(Handle(text, ParsingPlan{threads, chunk_bytes}, 1000, fail_at), serial);
      }
    }
  }
}

// A line far longer than a chunk costs the chunk no more than its own room: its first 255
// bytes and its share of the CRC are kept as it is read.
TEST(LinePipelineTest, ALongLineKeepsItsChunksMemoryBounded) {
  const std::string text = Join({"f\r\n", std::string(1 << 20, 'x'), "\r\nlast"});
  LineReader list;
  list.OpenSource(std::make_unique<TextSource>(text, 1 << 20, kNoFailure));
  ASSERT_FALSE(list.EndOfInput());
  list.ReadLineView();
  constexpr std::size_t kChunkBytes = 4096;
  ChunkCutter cutter(list, kChunkBytes);
  LineChunk chunk;
  ASSERT_TRUE(cutter.Next(&chunk));
  EXPECT_TRUE(chunk.is_long_line);
  EXPECT_TRUE(chunk.long_line_cut);
  EXPECT_EQ(chunk.long_line.View(), std::string(255, 'x'));
  EXPECT_EQ(chunk.size, chunk.begin) << "no line before the long one";
  EXPECT_FALSE(chunk.ends_input);
  EXPECT_LE(chunk.capacity, kChunkBytes);
  EXPECT_EQ(chunk.long_line_crc_length, (std::size_t{1} << 20) + 2);
}

}  // namespace
}  // namespace vantrope
