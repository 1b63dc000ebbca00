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

namespace vantrope {
namespace {

// Gives the text in reads of at most piece bytes; with fail_at, the first fail_at bytes
// and then a failure. With at_offsets, also read at offsets, as a plain file is.
class TextSource : public ByteSource {
 public:
  TextSource(std::string text, std::size_t piece, std::size_t fail_at, bool at_offsets)
      : text_(std::move(text)), piece_(piece), fail_at_(fail_at), at_offsets_(at_offsets) {}
  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    if (at_ == fail_at_) return -1;
    const std::size_t count =
        std::min({text_.size() - at_, static_cast<std::size_t>(capacity), piece_, fail_at_ - at_});
    std::memcpy(buffer, text_.data() + at_, count);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }
  bool Close() override { return true; }
  std::int64_t Offset() const override { return at_offsets_ ? static_cast<std::int64_t>(at_) : -1; }
  std::int64_t ReadAt(std::uint64_t offset, unsigned char* buffer,
                      std::int64_t capacity) const override {
    if (offset >= fail_at_) return -1;
    if (offset >= text_.size()) return 0;
    const std::size_t at = static_cast<std::size_t>(offset);
    const std::size_t count =
        std::min({text_.size() - at, static_cast<std::size_t>(capacity), piece_, fail_at_ - at});
    std::memcpy(buffer, text_.data() + at, count);
    return static_cast<std::int64_t>(count);
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
  std::size_t piece_;
  std::size_t fail_at_;
  bool at_offsets_;
};

// Parse keeps the line and counts in a way that differs from line to line; Apply checks
// nothing and keeps the order it is called in. A line that holds "slow" takes Parse 20 ms,
// while the other parsing threads go on.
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
  bool Apply(const ParsedLine& parsed, const LineHosts& hosts) override {
    applied.emplace_back(std::string(hosts.host.View()) + "|" + std::string(hosts.further.View()));
    return parsed.kind == ParsedLine::Kind::kMember;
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
// With at_offsets, the threads read the list at offsets, as a plain file; else in turn.
Outcome Handle(const std::string& text, const ParsingPlan& plan, std::size_t piece = 1 << 20,
               std::size_t fail_at = kNoFailure, bool at_offsets = false) {
  LineReader list;
  list.OpenSource(std::make_unique<TextSource>(text, piece, fail_at, at_offsets));
  Outcome outcome;
  if (!list.EndOfInput()) {
    outcome.applied.emplace_back(list.ReadLineView());
    list.StartLineCrc();
  }
  RecordingLines lines;
  outcome.count = HandleLines(list, lines, plan);
  outcome.applied.insert(outcome.applied.end(), lines.applied.begin(), lines.applied.end());
  outcome.crc = list.LineCrc();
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

TEST(LinePipelineTest, EveryPlanAppliesTheLinesOfOneThreadInTheirOrder) {
  const std::string text = MixedList(30000);
  const Outcome serial = Handle(text, ParsingPlan{});
  ASSERT_EQ(serial.applied.size(), 30001u);
  EXPECT_EQ(serial.applied.back(), "after the end|");
  const ParsingPlan plans[] = {
      {2, 0, 1},   {3, 1, 2},   {4, 5, 7},   {8, 16384, 2048}, {16, 0, 4096},   {2, 40000, 10},
      {2, 0, 255}, {3, 0, 256}, {4, 3, 300}, {15, 100, 65536}, {2, 0, 1 << 20},
  };
  for (const bool at_offsets : {false, true}) {
    for (const ParsingPlan& plan : plans) {
      // Read at offsets, a chunk of a few bytes is most often empty, and costs its thread
      // hand-overs all the same: tiny chunks are left to the test below.
      if (at_offsets && plan.chunk_bytes < 10) continue;
      SCOPED_TRACE(std::to_string(plan.threads) + " threads, " +
                   std::to_string(plan.lines_before_threads) + " lines before, chunks of " +
                   std::to_string(plan.chunk_bytes) + (at_offsets ? ", at offsets" : ""));
      const Outcome threaded = Handle(text, plan, 1 << 20, kNoFailure, at_offsets);
      EXPECT_EQ(threaded.count, serial.count);
      EXPECT_EQ(threaded.crc, serial.crc) << "the CRC still counts every line";
      ASSERT_EQ(threaded.applied, serial.applied);
    }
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
// at a time, in turn and at offsets, and compared with a reading on one thread, lines, cut
// flags, count and CRC.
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
    const Outcome serial = Handle(text, ParsingPlan{});
    for (const bool at_offsets : {false, true}) {
      SCOPED_TRACE(at_offsets ? "at offsets" : "in turn");
      for (std::size_t chunk_bytes = 1; chunk_bytes <= 70; ++chunk_bytes) {
        // At offsets, where most tiny chunks are empty: the first dozen sizes, and those
        // next to 32 and 64.
        if (at_offsets && chunk_bytes > 12 && chunk_bytes % 32 > 1 && chunk_bytes % 32 != 31) {
          continue;
        }
        for (const std::size_t piece : {std::size_t{3}, std::size_t{1} << 20}) {
          SCOPED_TRACE("chunks of " + std::to_string(chunk_bytes) + ", reads of " +
                       std::to_string(piece));
          ASSERT_EQ(Handle(text, ParsingPlan{3, 0, chunk_bytes}, piece, kNoFailure, at_offsets),
                    serial);
        }
      }
      for (const std::size_t chunk_bytes : {255u, 256u, 257u, 4096u, 262144u}) {
        ASSERT_EQ(Handle(text, ParsingPlan{2, 1, chunk_bytes}, 5, kNoFailure, at_offsets), serial)
            << chunk_bytes;
      }
    }
  }
}

// Read at offsets, the chunks after the SUB that ends a list are read and parsed too, at
// the same time as those before it: none of their lines is applied or counted, even where
// they are ready long before the last chunk is.
TEST(LinePipelineTest, NoLineAfterTheEndIsApplied) {
  std::string text = "f\r\n";
  for (int i = 0; i < 200; ++i)
    text += "line " + std::to_string(i) + "\r\n";
  text += "slow\x1A\r\n";  // the SUB in the chunk of the line, the chunk taking long
  for (int i = 0; i < 200; ++i)
    text += "never read 7\r\n";
  const Outcome serial = Handle(text, ParsingPlan{});
  ASSERT_EQ(serial.applied.back(), "slow|");
  // On two threads the calling thread waits for several chunks at once, on four for each.
  for (const int threads : {2, 4}) {
    for (const std::size_t chunk_bytes : {std::size_t{16}, std::size_t{23}, std::size_t{100}}) {
      ASSERT_EQ(Handle(text, ParsingPlan{threads, 0, chunk_bytes}, 1 << 20, kNoFailure, true),
                serial)
          << threads << " threads, chunks of " << chunk_bytes;
    }
  }
}

// A failed read ends the list where it happened, and is reported, on threads as on one.
TEST(LinePipelineTest, AReadFailureEndsTheListAsOnOneThread) {
  const std::string text = MixedList(3000);
  for (const std::size_t fail_at :
       {std::size_t{1}, std::size_t{100}, text.size() / 3, text.size() / 2}) {
    const Outcome serial = Handle(text, ParsingPlan{}, 1000, fail_at);
    ASSERT_TRUE(serial.read_failed);
    for (const std::size_t chunk_bytes : {std::size_t{7}, std::size_t{300}, std::size_t{65536}}) {
      for (const bool at_offsets : {false, true}) {
        for (const int threads : {2, 4}) {
          SCOPED_TRACE("fails at " + std::to_string(fail_at) + ", chunks of " +
                       std::to_string(chunk_bytes) + (at_offsets ? ", at offsets" : "") + ", " +
                       std::to_string(threads) + " threads");
          ASSERT_EQ(Handle(text, ParsingPlan{threads, 0, chunk_bytes}, 1000, fail_at, at_offsets),
                    serial);
        }
      }
    }
  }
}

// A line far longer than a chunk, read at offsets, costs the chunk no more than a few
// chunks' room: its first 255 bytes and its share of the CRC are kept as it is read.
TEST(LinePipelineTest, ALongLineReadAtOffsetsKeepsItsMemoryBounded) {
  const std::string text = Join({"f\r\n", std::string(1 << 20, 'x'), "\r\nlast"});
  LineReader list;
  list.OpenSource(std::make_unique<TextSource>(text, 1 << 20, kNoFailure, true));
  ASSERT_FALSE(list.EndOfInput());
  list.ReadLineView();
  const std::int64_t offset = list.HandOverAtOffsets();
  ASSERT_EQ(offset, 3);
  constexpr std::size_t kChunkBytes = 4096;
  const OffsetChunks chunks(list, static_cast<std::uint64_t>(offset), kChunkBytes);
  LineChunk chunk;
  chunks.Read(0, &chunk);
  EXPECT_TRUE(chunk.is_long_line);
  EXPECT_TRUE(chunk.long_line_cut);
  EXPECT_EQ(chunk.long_line.View(), std::string(255, 'x'));
  EXPECT_EQ(chunk.size, chunk.begin) << "no line before the long one";
  EXPECT_FALSE(chunk.ends_input);
  EXPECT_LE(chunk.bytes.size(), 4 * kChunkBytes);
  EXPECT_EQ(chunk.long_line_crc_length, (std::size_t{1} << 20) + 2);
}

}  // namespace
}  // namespace vantrope
