#include "lists/line_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "io/byte_source.h"

namespace vantrope {
namespace {

class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    const std::size_t count = std::min(text_.size() - at_, static_cast<std::size_t>(capacity));
    std::memcpy(buffer, text_.data() + at_, count);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }
  bool Close() override { return true; }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// Parse keeps the line and counts in a way that differs from line to line; Apply checks
// nothing and keeps the order it is called in.
class RecordingLines : public LineHandler {
 public:
  void Parse(std::string_view line, bool /*line_cut*/, ParsedLine* parsed,
             LineHosts* hosts) const override {
    hosts->host = Str255::FromView(line);
    parsed->has_host = true;
    parsed->kind = line.find('7') != std::string_view::npos ? ParsedLine::Kind::kMember
                                                            : ParsedLine::Kind::kPassedOver;
  }
  bool Apply(const ParsedLine& parsed, const LineHosts& hosts) override {
    applied.emplace_back(hosts.host.View());
    return parsed.kind == ParsedLine::Kind::kMember;
  }

  std::vector<std::string> applied;
};

struct Outcome {
  std::vector<std::string> applied;
  std::int32_t count = 0;
  std::uint16_t crc = 0;
};

Outcome Handle(const std::string& text, const ParsingPlan& plan) {
  LineReader list;
  list.OpenSource(std::make_unique<TextSource>(text));
  list.StartLineCrc();
  RecordingLines lines;
  Outcome outcome;
  outcome.count = HandleLines(list, lines, plan);
  outcome.applied = std::move(lines.applied);
  outcome.crc = list.LineCrc();
  list.Close();
  return outcome;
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
  return text + "after the end\x1A" + "never read\r\n";
}

TEST(LinePipelineTest, EveryPlanAppliesTheLinesOfOneThreadInTheirOrder) {
  const std::string text = MixedList(30000);
  const Outcome serial = Handle(text, ParsingPlan{});
  ASSERT_EQ(serial.applied.size(), 30001u);
  EXPECT_EQ(serial.applied.back(), "after the end");
  const ParsingPlan plans[] = {
      {2, 0, 1}, {3, 1, 2}, {4, 5, 7}, {8, 16384, 2048}, {16, 0, 4096}, {2, 40000, 10},
  };
  for (const ParsingPlan& plan : plans) {
    SCOPED_TRACE(std::to_string(plan.threads) + " threads, " +
                 std::to_string(plan.lines_before_threads) + " lines before, batches of " +
                 std::to_string(plan.batch_lines));
    const Outcome threaded = Handle(text, plan);
    EXPECT_EQ(threaded.count, serial.count);
    EXPECT_EQ(threaded.crc, serial.crc) << "the CRC still counts every line";
    ASSERT_EQ(threaded.applied, serial.applied);
  }
}

TEST(LinePipelineTest, ShortAndEmptyLists) {
  for (const std::string text : {"", "one line", "a\r\nb\r\n", "\x1A"}) {
    const Outcome serial = Handle(text, ParsingPlan{});
    const Outcome threaded = Handle(text, ParsingPlan{4, 0, 1});
    EXPECT_EQ(threaded.applied, serial.applied) << text;
  }
}

}  // namespace
}  // namespace vantrope
