/*
 * Checks the two parts of the shrink decision on their own: the comparison of line counts with
 * plain numbers, and the counting of lines on files written to a temporary folder.
 */
#include "nodefile/shrink_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using testing::Repeat;
using testing::TempFolder;

// For the largest old count the product would overflow, so the result comes from the kept share
// alone: 1 at 99 percent, which is too much, and 0 at 100, which never is.
TEST(ShrinkGuardTest, TheBoundaryOfTooMuch) {
  const struct {
    std::int64_t new_lines;
    std::uint64_t old_lines;
    int percent;
    bool too_much;
  } cases[] = {
      {5, 6, 0, true},
      {5, 5, 0, false},
      {6, 5, 0, false},  // 0: any loss
      {5, 7, 20, true},
      {5, 6, 20, false},  // 500 < 560, 500 < 480
      {5, 11, 50, true},
      {5, 10, 50, false},  // 500 < 550, 500 = 500
      {0, 1, 99, true},
      {0, 0, 0, false},          // an empty old file never
      {0, 1000000, 100, false},  // 100: never
      {4194304, 4194305, 0, true},
      {4194304, std::numeric_limits<std::uint64_t>::max(), 99, true},  // no overflow
      {4194304, std::numeric_limits<std::uint64_t>::max(), 100, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShrinksTooMuch(c.new_lines, c.old_lines, c.percent), c.too_much)
        << c.new_lines << " lines for " << c.old_lines << " at MAXSHRINK " << c.percent;
  }
}

TEST(ShrinkGuardTest, LinesAreLineFeedBytes) {
  TempFolder folder;
  EXPECT_EQ(CountLineFeeds(Str255::FromView(folder.Write("empty", ""))), 0u);
  EXPECT_EQ(CountLineFeeds(Str255::FromView(folder.Write("mixed", "a\r\nb\nc\rd\n\n"))), 4u);
  EXPECT_EQ(CountLineFeeds(Str255::FromView(folder.Write("no break", "a"))), 0u);
  // More than one read's worth.
  std::string big;
  // Lines of 0 to 16 bytes plus CR LF come to 199,964 bytes, more than three chunks of 64 KiB, so
  // the count has to add up across reads.
  for (int i = 0; i < 20000; ++i)
    big += Repeat('x', static_cast<std::size_t>(i % 17)) + "\r\n";
  EXPECT_EQ(CountLineFeeds(Str255::FromView(folder.Write("big", big))), 20000u);
  EXPECT_EQ(CountLineFeeds(Str255::FromView(folder.Path("missing"))), 0u);
  EXPECT_EQ(CountLineFeeds(Str255::FromView(folder.Path())), 0u);  // a folder
}

}  // namespace
}  // namespace vantrope
