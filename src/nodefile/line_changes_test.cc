#include "nodefile/line_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/nodediff_reference.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using testing::MemorySource;
using testing::Printable;
using testing::Repeat;

std::vector<std::string> Listed(const ShownLines& lines) {
  std::vector<std::string> listed;
  for (std::size_t i = 0; i < lines.Count(); ++i)
    listed.emplace_back(lines[i]);
  return listed;
}

class ListedLines : public NewLines {
 public:
  explicit ListedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  void ForEach(const std::function<void(std::string_view line)>& visit) const override {
    ++passes_;
    for (const std::string& line : lines_)
      visit(line);
  }
  int Passes() const { return passes_; }

 private:
  std::vector<std::string> lines_;
  mutable int passes_ = 0;
};

TEST(LineChangesTest, AddedAndRemovedLinesWithTheirRepeats) {
  const std::string long_line = Repeat('x', 300);
  const struct {
    std::string old_text;
    std::vector<std::string> new_lines;
    int limit;
    std::uint64_t added, removed;
    std::vector<std::string> added_lines, removed_lines;
  } rows[] = {
      {"", {"a", "b"}, 20, 2, 0, {"a", "b"}, {}},
      {"a\r\nb\r\nc\r\n", {"a", "c", "d"}, 20, 1, 1, {"d"}, {"b"}},
      {"c\r\nb\r\na\r\n", {"a", "b", "c"}, 20, 0, 0, {}, {}},
      // Of a repeated line, the last ones are the added or removed ones.
      {"a\na\nb\na\n", {"b", "a", "b", "c", "b"}, 20, 3, 2, {"b", "c", "b"}, {"a", "a"}},
      // LF and CR LF alike, a last line without LF, but only one CR before the LF.
      {"a\r\nb\nc", {"a", "b", "c"}, 20, 0, 0, {}, {}},
      {"a\r\r\nb\rc\n", {"a", "b\rc"}, 20, 1, 1, {"a"}, {"a\r"}},
      {"\r\n\n", {"", ""}, 20, 0, 0, {}, {}},
      {"\r\n\n", {""}, 20, 0, 1, {}, {""}},
      {"", {}, 20, 0, 0, {}, {}},
      // The limit lists the first ones; the numbers count every line.
      {"1\n2\n3\n", {"4", "5", "6", "7"}, 2, 4, 3, {"4", "5"}, {"1", "2"}},
      {"1\n2\n3\n", {"4", "5", "6", "7"}, 0, 4, 3, {}, {}},
      // A long old line is compared and shown by its first 255 bytes: no new line is longer.
      {long_line + "\r\n", {long_line.substr(0, 255)}, 20, 0, 0, {}, {}},
      {long_line + "\r\n",
       {long_line.substr(0, 254)},
       20,
       1,
       1,
       {long_line.substr(0, 254)},
       {long_line.substr(0, 255)}},
      {long_line.substr(0, 255) + "\r\n" + long_line.substr(0, 254) + "\r\n",
       {long_line.substr(0, 254)},
       20,
       0,
       1,
       {},
       {long_line.substr(0, 255)}},
      // A CR right after the first 255 bytes, before the LF, is no part of the line.
      {long_line.substr(0, 255) + "\r\n", {long_line.substr(0, 255)}, 20, 0, 0, {}, {}},
      {long_line.substr(0, 255) + "\r\r\n", {long_line.substr(0, 255)}, 20, 0, 0, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("old " + Printable(row.old_text));
    // Also read a byte at a time: a line (and its CR LF) may be cut anywhere by the reads.
    for (const std::int64_t piece : {std::int64_t{1}, std::int64_t{7}, std::int64_t{1} << 20}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      const ListedLines new_lines(row.new_lines);
      MemorySource old_text(row.old_text, piece);
      LineChanges changes;
      ASSERT_TRUE(CompareLines(old_text, new_lines, row.limit, &changes));
      EXPECT_EQ(changes.added, row.added);
      EXPECT_EQ(changes.removed, row.removed);
      EXPECT_EQ(Listed(changes.added_lines), row.added_lines);
      EXPECT_EQ(Listed(changes.removed_lines), row.removed_lines);
      // The same read counts the LF bytes, for MAXSHRINK.
      EXPECT_EQ(changes.old_line_feeds, static_cast<std::uint64_t>(std::count(
                                            row.old_text.begin(), row.old_text.end(), '\n')));
      // The new lines are made again only to list added lines that repeat.
      const bool distinct_new_lines =
          std::set<std::string>(row.new_lines.begin(), row.new_lines.end()).size() ==
          row.new_lines.size();
      EXPECT_LE(new_lines.Passes(), distinct_new_lines ? 1 : 2);
    }
  }
}

TEST(LineChangesTest, AnOldFileThatCannotBeReadToItsEndCountsAsEmpty) {
  MemorySource old_text("a\nb\nc\nd\n", 2, 5);
  LineChanges changes;
  ASSERT_TRUE(CompareLines(old_text, ListedLines({"a", "x"}), 20, &changes));
  EXPECT_EQ(changes.added, 2u);
  EXPECT_EQ(changes.removed, 0u);
  EXPECT_EQ(Listed(changes.added_lines), (std::vector<std::string>{"a", "x"}));
  EXPECT_EQ(changes.removed_lines.Count(), 0u);
  EXPECT_EQ(changes.old_line_feeds, 0u);
}

// Many lines with many repeats against a plain count of each line on both sides.
TEST(LineChangesTest, CountsAgreeWithAPlainTally) {
  std::string old_text;
  std::vector<std::string> new_lines;
  std::map<std::string, long> balance;  // new count minus old count
  for (int i = 0; i < 20000; ++i) {
    const std::string old_line = "node " + std::to_string(i % 7000);
    old_text += old_line + (i % 3 == 0 ? "\r\n" : "\n");
    --balance[old_line];
    const std::string new_line = "node " + std::to_string((i * 7) % 9000);
    new_lines.push_back(new_line);
    ++balance[new_line];
  }
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
  for (const auto& [line, difference] : balance) {
    (difference > 0 ? added : removed) += static_cast<std::uint64_t>(std::labs(difference));
  }
  MemorySource old_source(old_text, 4096);
  LineChanges changes;
  ASSERT_TRUE(CompareLines(old_source, ListedLines(new_lines), 9999, &changes));
  EXPECT_EQ(changes.added, added);
  EXPECT_EQ(changes.removed, removed);
  EXPECT_EQ(changes.added_lines.Count(), std::min<std::uint64_t>(added, 9999));
  EXPECT_EQ(changes.removed_lines.Count(), std::min<std::uint64_t>(removed, 9999));
}

}  // namespace
}  // namespace vantrope
