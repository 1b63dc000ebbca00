#include "platform/path_separator.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrope::platform {
namespace {

// The lead bytes of code page 932 (Shift JIS).
bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool NoLeadByte(unsigned char /*byte*/) {
  return false;
}

TEST(PathSeparatorTest, TheSecondByteOfATwoByteCharacterIsNoSeparator) {
  const std::string table = "\x95\x5C";  // "表"
  const struct {
    std::string path;
    int expected;
  } rows[] = {
      {table, 0},
      {table + "\\", 3},
      {"lists\\" + table, 6},
      {"lists\\" + table + "*", 6},
      {table + "\\" + table + "\\nodelist", 6},
      {table + "/x", 3},
      {"\x95", 0},  // a lead byte at the end stands for itself
      {"a\\\x95", 2},
      {"\x95\\\\", 3},    // the first backslash is the second byte, the next one counts
      {"\x81\x81\\", 3},  // a whole character, then a backslash
      {"", 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(LastSeparator(Str255::FromView(row.path), "\\/", IsShiftJisLeadByte), row.expected)
        << row.path;
  }
}

TEST(PathSeparatorTest, WithoutTwoByteCharactersEveryBackslashCounts) {
  EXPECT_EQ(LastSeparator(Str255::FromView("\x95\x5C"), "\\", NoLeadByte), 2);
  EXPECT_EQ(LastSeparator(Str255("a\\b/c"), "\\", NoLeadByte), 2);
  EXPECT_EQ(LastSeparator(Str255("a\\b/c"), "\\/", NoLeadByte), 4);
}

}  // namespace
}  // namespace vantrope::platform
