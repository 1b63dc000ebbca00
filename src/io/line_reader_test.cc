#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;
using testing::Repeat;
using testing::TempFolder;
using Lines = std::vector<std::string>;

// What a fake source saw, kept outside it because the LineReader owns the source.
struct SourceLog {
  int calls_after_end = 0;  // Read calls after it gave 0 or -1: never allowed
  bool closed = false;
};

// Hands out its bytes at most chunk at a time, then 0 (or -1 when it is to fail there).
class FakeSource : public ByteSource {
 public:
  FakeSource(std::string bytes, std::int64_t chunk, bool fail_at_end, SourceLog* log,
             bool close_result = true)
      : bytes_(std::move(bytes)),
        chunk_(chunk),
        fail_at_end_(fail_at_end),
        log_(log),
        close_result_(close_result) {}

  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    if (ended_) ++log_->calls_after_end;
    std::int64_t count = static_cast<std::int64_t>(bytes_.size() - next_);
    if (count > chunk_) count = chunk_;
    if (count > capacity) count = capacity;
    if (count == 0) {
      ended_ = true;
      return fail_at_end_ ? -1 : 0;
    }
    std::memcpy(buffer, bytes_.data() + next_, static_cast<std::size_t>(count));
    next_ += static_cast<std::size_t>(count);
    return count;
  }
  bool Close() override {
    log_->closed = true;
    return close_result_;
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
  std::int64_t chunk_;
  bool fail_at_end_;
  SourceLog* log_;
  bool close_result_;
  bool ended_ = false;
};

// How ReadAll takes the lines: as texts, as views, or the two by turns.
enum class ReadBy { kText, kView, kTurns };
const ReadBy kEveryWay[] = {ReadBy::kText, ReadBy::kView, ReadBy::kTurns};

std::string WayName(ReadBy by) {
  return by == ReadBy::kText ? "ReadLine" : by == ReadBy::kView ? "ReadLineView" : "both by turns";
}

// Every line until the end of the input, with the reading loop every reader uses.
Lines ReadAll(LineReader& file, ReadBy by = ReadBy::kText) {
  Lines lines;
  bool as_view = by == ReadBy::kView;
  while (!file.EndOfInput()) {
    lines.push_back(as_view ? std::string(file.ReadLineView()) : file.ReadLine().ToString());
    if (by == ReadBy::kTurns) as_view = !as_view;
  }
  return lines;
}

struct LineCase {
  std::string input;
  Lines expected;
};

std::vector<LineCase> LineRuleCases() {
  std::vector<LineCase> cases = {
      {"", {}},
      {"a", {"a"}},  // no line break at all
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},  // no extra empty line at the end
      {"a\rb\rc\r", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two line breaks
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"\r\r", {"", ""}},
      {"\x1A", {}},
      {"\x1A"
       "a\r\n",
       {}},
      {"a\x1A", {"a"}},
      {"a\r\n\x1A", {"a"}},  // a SUB after the last line break: no extra line
      {"a\r\n\x1A\r\nb\r\n", {"a"}},
      {"ab\x1A"
       "cd\r\nef",
       {"ab"}},  // a SUB inside a line ends the input there
      {"a\r\x1A"
       "b",
       {"a"}},
      {"a\n\x1A", {"a"}},
      {"a\0b\tc\r\n"s, {"a\0b\tc"s}},  // zero bytes and tabs belong to the line
      {"\0\r\n\0"s, {"\0"s, "\0"s}},
      {"\xFF\x80\x7F\r\n", {"\xFF\x80\x7F"}},
      {Repeat('a', 300) + "\r\nnext\r\n", {Repeat('a', 255), "next"}},
      {Repeat('a', 280) + "\x1A"
                          "z\r\n",
       {Repeat('a', 255)}},  // a SUB in the skipped rest
      {Repeat('a', 260) + "\rb", {Repeat('a', 255), "b"}},
      {Repeat('a', 260) + "\r\r\nb", {Repeat('a', 255), "", "b"}},
      {Repeat('a', 256) + "\n\rb", {Repeat('a', 255), "", "b"}},
      {Repeat('a', 70000) + "\r\nnext", {Repeat('a', 255), "next"}},  // rest past one buffer
  };
  // Lines of 254, 255 and 256 bytes with every kind of line break, followed by another line,
  // by nothing, or by a SUB.
  const std::vector<std::string> breaks = {"\n", "\r\n", "\r"};
  for (int length : {254, 255, 256}) {
    const std::string line = Repeat('x', static_cast<std::size_t>(length));
    const std::string kept = Repeat('x', static_cast<std::size_t>(length < 255 ? length : 255));
    for (const std::string& line_break : breaks) {
      cases.push_back({line + line_break + "z", {kept, "z"}});
      cases.push_back({line + line_break, {kept}});
      cases.push_back({line + line_break + "\x1A", {kept}});
      cases.push_back({line + line_break + line_break, {kept, ""}});
    }
    cases.push_back({line, {kept}});
    cases.push_back({line + "\x1A"
                            "z",
                     {kept}});
    cases.push_back({line + "\n\rz", {kept, "", "z"}});
  }
  return cases;
}

TEST(LineReaderTest, LineRuleFromAFile) {
  TempFolder folder;
  for (const ReadBy by : kEveryWay) {
    for (const LineCase& c : LineRuleCases()) {
      SCOPED_TRACE(Printable(c.input) + " read by " + WayName(by));
      LineReader file;
      ASSERT_TRUE(file.OpenForReading(Str255::FromView(folder.Write("list.txt", c.input))));
      EXPECT_EQ(ReadAll(file, by), c.expected);
      EXPECT_FALSE(file.ReadFailed());
      EXPECT_TRUE(file.Close());
    }
  }
}

// The same rules whatever the pieces the bytes arrive in, so a CR and its LF, or a line and
// its rest, may lie in different reads.
TEST(LineReaderTest, LineRuleFromASourceInPiecesOfAnySize) {
  for (const ReadBy by : kEveryWay) {
    for (long chunk : {1L, 2L, 3L, 7L, 255L, 256L, LineReader::kBufferSize}) {
      for (const LineCase& c : LineRuleCases()) {
        SCOPED_TRACE(Printable(c.input) + " in pieces of " + std::to_string(chunk) + " read by " +
                     WayName(by));
        SourceLog log;
        LineReader file;
        file.OpenSource(std::make_unique<FakeSource>(c.input, chunk, false, &log));
        EXPECT_EQ(ReadAll(file, by), c.expected);
        EXPECT_TRUE(file.EndOfInput());  // stays at the end
        EXPECT_FALSE(file.ReadFailed());
        EXPECT_TRUE(file.Close());
        EXPECT_TRUE(log.closed);
        EXPECT_EQ(log.calls_after_end, 0);
      }
    }
  }
}

// A line is cut when bytes of it were skipped: only one longer than 255 bytes, whatever
// the pieces its bytes come in and its line break.
TEST(LineReaderTest, TellsWhetherTheLastLineWasCut) {
  const struct {
    std::string input;
    std::vector<bool> cut;
  } rows[] = {
      {"a\r\n" + Repeat('x', 255) + "\r\nb", {false, false, false}},
      {Repeat('x', 255), {false}},
      {Repeat('x', 255) + "\x1A", {false}},
      {Repeat('x', 256) + "\nb\n", {true, false}},
      {Repeat('x', 256), {true}},
      {Repeat('x', 300) + "\r\r\nb", {true, false, false}},
      {Repeat('x', 280) + "\x1A" + "z", {true}},
      {Repeat('x', 70000) + "\r\n" + Repeat('y', 254) + "\r", {true, false}},
  };
  for (const ReadBy by : kEveryWay) {
    for (long chunk : {1L, 7L, 256L, LineReader::kBufferSize}) {
      for (const auto& row : rows) {
        SCOPED_TRACE(Printable(row.input) + " in pieces of " + std::to_string(chunk) + " read by " +
                     WayName(by));
        SourceLog log;
        LineReader file;
        file.OpenSource(std::make_unique<FakeSource>(row.input, chunk, false, &log));
        std::vector<bool> cut;
        bool as_view = by == ReadBy::kView;
        while (!file.EndOfInput()) {
          if (as_view) {
            file.ReadLineView();
          } else {
            file.ReadLine();
          }
          cut.push_back(file.LastLineCut());
          if (by == ReadBy::kTurns) as_view = !as_view;
        }
        EXPECT_EQ(cut, row.cut);
        EXPECT_TRUE(file.Close());
      }
    }
  }
}

TEST(LineReaderTest, LinesAcrossTheBufferBoundaryOfAFile) {
  // 655 lines of 100 bytes fill 65500 bytes; the next line's CR then stands at the last byte
  // of the first buffer and its LF at the first byte of the second.
  std::string input;
  Lines expected;
  for (int i = 0; i < 655; ++i) {
    input += Repeat('x', 98) + "\r\n";
    expected.push_back(Repeat('x', 98));
  }
  const std::vector<std::string> tails = {"\r\nafter\r\n", "\rafter", "\n\rafter"};
  TempFolder folder;
  for (std::size_t cut : {35u, 36u, 34u}) {
    for (const std::string& tail : tails) {
      const std::string bytes = input + Repeat('y', cut) + tail;
      Lines lines = expected;
      lines.push_back(Repeat('y', cut));
      if (tail == "\n\rafter") lines.push_back("");
      lines.push_back("after");
      for (const ReadBy by : kEveryWay) {
        SCOPED_TRACE(std::to_string(cut) + " bytes then " + Printable(tail) + " read by " +
                     WayName(by));
        LineReader file;
        ASSERT_TRUE(file.OpenForReading(Str255::FromView(folder.Write("big.txt", bytes))));
        EXPECT_EQ(ReadAll(file, by), lines);
      }
    }
  }
  // A line cut at 255 whose rest runs over the buffer boundary.
  const std::string bytes = input + Repeat('z', 400) + "\r\nlast";
  Lines lines = expected;
  lines.push_back(Repeat('z', 255));
  lines.push_back("last");
  for (const ReadBy by : kEveryWay) {
    SCOPED_TRACE("read by " + WayName(by));
    LineReader file;
    ASSERT_TRUE(file.OpenForReading(Str255::FromView(folder.Write("long.txt", bytes))));
    EXPECT_EQ(ReadAll(file, by), lines);
  }
}

TEST(LineReaderTest, AReadFailureEndsTheInputAndIsRemembered) {
  const struct {
    std::string bytes;
    long chunk;
    Lines expected;
  } cases[] = {
      {"", 10, {}},  // fails at once
      {"one\r\ntwo\r\n", 1000, {"one", "two"}},
      {"one\r\ntwo\r\nthr", 1000, {"one", "two", "thr"}},  // the part read of a line is kept
      {"one\r\ntwo\r\nthr", 1, {"one", "two", "thr"}},
      {Repeat('a', 300), 7, {Repeat('a', 255)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Printable(c.bytes) + " in pieces of " + std::to_string(c.chunk));
    SourceLog log;
    LineReader file;
    file.OpenSource(std::make_unique<FakeSource>(c.bytes, c.chunk, true, &log));
    EXPECT_EQ(ReadAll(file), c.expected);
    EXPECT_TRUE(file.ReadFailed());
    EXPECT_TRUE(file.EndOfInput());
    EXPECT_EQ(log.calls_after_end, 0);
    file.Close();
    EXPECT_TRUE(log.closed);
  }
}

TEST(LineReaderTest, ASourceThatFailsToCloseMakesCloseFail) {
  SourceLog log;
  LineReader file;
  file.OpenSource(std::make_unique<FakeSource>("a", 10, false, &log, false));
  EXPECT_EQ(ReadAll(file), Lines{"a"});
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.IsOpen());
}

TEST(LineReaderTest, AReadFailureOfARealFile) {
  // Reading the process's own memory at offset 0 fails at once with an I/O error.
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  LineReader file;
  ASSERT_TRUE(file.OpenForReading("/proc/self/mem"));
  EXPECT_TRUE(file.EndOfInput());
  EXPECT_TRUE(file.ReadFailed());
  file.Close();

  // A later open starts afresh.
  TempFolder folder;
  ASSERT_TRUE(file.OpenForReading(Str255::FromView(folder.Write("ok.txt", "x"))));
  EXPECT_EQ(ReadAll(file), Lines{"x"});
  EXPECT_FALSE(file.ReadFailed());
}

TEST(LineReaderTest, OpeningFailsForWhatIsNoFileToRead) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path("folder"));
  const std::string names[] = {
      folder.Path("missing.txt"),
      folder.Path("missing/list.txt"),
      folder.Path("folder"),
      folder.Path("folder") + "/",
      folder.Path(),
      ".",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    LineReader file;
    EXPECT_FALSE(file.OpenForReading(Str255::FromView(name)));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.EndOfInput());
  }
  // A name holding a zero byte names no file, not the part before the zero byte.
  folder.Write("a", "a");
  LineReader file;
  EXPECT_FALSE(file.OpenForReading(Str255::FromView(folder.Path("a") + "\0b"s)));
}

TEST(LineReaderTest, TheEmptyNameIsStandardInput) {
  LineReader input;
  EXPECT_TRUE(input.OpenForReading(""));
  EXPECT_TRUE(input.IsOpen());
  EXPECT_TRUE(input.Close());
  EXPECT_FALSE(input.IsOpen());
}

}  // namespace
}  // namespace vantrope
