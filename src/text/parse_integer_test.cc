#include "text/parse_integer.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;
using testing::Repeat;

struct ParseCase {
  std::string text;
  std::optional<std::int32_t> value;  // nullopt: the text is not a number
};

TEST(ParseIntegerTest, EveryRuleAndLimit) {
  const std::string ones32 = Repeat('1', 32);
  const std::vector<ParseCase> cases = {
      // Plain decimal numbers.
      {"0", 0},
      {"7", 7},
      {"65535", 65535},
      {"80", 80},
      {"2147483647", INT_MAX},
      {"2147483648", std::nullopt},
      {"4294967295", std::nullopt},  // decimal never wraps to a negative value
      {"99999999999", std::nullopt},
      {"-2147483648", INT_MIN},
      {"-2147483649", std::nullopt},
      {"-1", -1},
      {"-0", 0},
      {"+80", 80},
      {"+2147483647", INT_MAX},
      {"+2147483648", std::nullopt},
      // Leading zeros go, but never the last byte.
      {"00", 0},
      {"000", 0},
      {"080", 80},
      {"-000", 0},
      {Repeat('0', 240) + "2147483647", INT_MAX},
      {Repeat('0', 240) + "2147483648", std::nullopt},
      // Blanks: spaces and tabs at the start only.
      {"  12", 12},
      {"\t12", 12},
      {" \t \t-12", -12},
      {" 080", 80},
      {"12 ", std::nullopt},
      {"12\t", std::nullopt},
      {"1 2", std::nullopt},
      {"- 1", std::nullopt},
      {"\n12", std::nullopt},  // no other kind of blank
      {"\xA0"
       "12",
       std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
      // One sign at most, and nothing after it but a number.
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"-+1", std::nullopt},
      {"1-", std::nullopt},
      // Base prefixes.
      {"$FF", 255},
      {"$ff", 255},
      {"0xff", 255},
      {"0XFF", 255},
      {"xFF", 255},
      {"XfF", 255},
      {"+0x50", 80},
      {"-$10", -16},
      {"$0050", 80},
      {"0x0050", 80},
      {"%101", 5},
      {"%0", 0},
      {"%2", std::nullopt},
      {"&17", 15},
      {"&8", std::nullopt},
      {"&0", 0},
      {"$", std::nullopt},  // a lone prefix
      {"0x", std::nullopt},
      {"x", std::nullopt},
      {"%", std::nullopt},
      {"&", std::nullopt},
      {"-$", std::nullopt},
      {"$G", std::nullopt},
      {"$-1", std::nullopt},  // the sign comes before the prefix
      {"$$1", std::nullopt},
      {"0x0x1", std::nullopt},
      {"00x1", std::nullopt},  // only a "0" right before the "x" makes a prefix
      {"0$1", std::nullopt},
      {"0b101", std::nullopt},
      {"1e3", std::nullopt},
      {"12a", std::nullopt},
      {"abc", std::nullopt},
      {"$abc", 2748},
      // 32-bit limits outside base 10: the bits read as a signed value.
      {"$7FFFFFFF", INT_MAX},
      {"$80000000", INT_MIN},
      {"$FFFFFFFF", -1},
      {"0xFFFFFFFE", -2},
      {"$100000000", std::nullopt},
      {"$FFFFFFFF0", std::nullopt},
      {"%" + ones32, -1},
      {"%1" + Repeat('0', 31), INT_MIN},
      {"%1" + ones32, std::nullopt},
      {"&37777777777", -1},
      {"&40000000000", std::nullopt},
      {"&17777777777", INT_MAX},
      // A "-" negates the 32 bits in two's complement.
      {"-$FFFFFFFF", 1},
      {"-$80000000", INT_MIN},
      {"-$80000001", INT_MAX},
      {"-0x7FFFFFFF", -INT_MAX},
      // A zero byte ends the digits like the end of the text.
      {"12\0"s, 12},
      {"12\0xyz"s, 12},
      {"1\0"
       "2"s,
       1},
      {"-7\0 "s, -7},
      {"$F\0"s, 15},
      // A zero byte right after the sign, prefix and zeros: 0 only after a "0".
      {"0\0"s, 0},
      {"00\0"s, 0},
      {"-0\0"s, 0},
      {"$0\0"s, 0},
      {"0\0junk"s, 0},
      {"\0"s, std::nullopt},
      {"\0"
       "1"s,
       std::nullopt},
      {" \0"s, std::nullopt},
      {"-\0"s, std::nullopt},
      {"+\0"s, std::nullopt},
      {"$\0"s, std::nullopt},
      {"0x\0"s, std::nullopt},
      {"%\0"s, std::nullopt},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(Printable(c.text));
    const ParsedInteger parsed = ParseInteger(Str255::FromView(c.text));
    if (c.value.has_value()) {
      EXPECT_EQ(parsed.code, 0);
      EXPECT_TRUE(parsed.Ok());
      EXPECT_EQ(parsed.value, *c.value);
    } else {
      // A failure gives the value 0 and a position in or just past the text.
      EXPECT_FALSE(parsed.Ok());
      EXPECT_GE(parsed.code, 1);
      EXPECT_LE(parsed.code, static_cast<int>(c.text.size()) + 1);
      EXPECT_EQ(parsed.value, 0);
    }
  }
}

TEST(ParseIntegerTest, EveryDigitAgainstEveryBase) {
  const std::string digits = "0123456789ABCDEFabcdef";
  const struct {
    const char* prefix;
    int base;
  } bases[] = {{"", 10}, {"$", 16}, {"%", 2}, {"&", 8}};
  for (const auto& base : bases) {
    for (char digit : digits) {
      const int value = digit <= '9' ? digit - '0' : (digit | 32) - 'a' + 10;
      const std::string text = std::string(base.prefix) + "1" + digit;
      SCOPED_TRACE(Printable(text));
      const ParsedInteger parsed = ParseInteger(Str255::FromView(text));
      if (value < base.base) {
        EXPECT_TRUE(parsed.Ok());
        EXPECT_EQ(parsed.value, base.base + value);
      } else {
        EXPECT_FALSE(parsed.Ok());
        EXPECT_EQ(parsed.value, 0);
      }
    }
  }
}

}  // namespace
}  // namespace vantrope
