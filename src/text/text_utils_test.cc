/*
 * Checks the Str255 text helpers byte by byte: upper-casing, trimming, byte sets, replacing,
 * separators, wildcard detection, blank and control bytes, and field extraction. The larger tests
 * are tables whose rows hold std::string values; T turns a row's inputs into Str255, the helper
 * runs, and View() of its result is compared with the expected string. SCOPED_TRACE puts the row
 * into a failure message, since the loop shares its EXPECT lines among all rows. Rows of 254 and
 * 255 bytes probe the capacity limit, and rows with zero bytes check that the length, not a
 * terminator, ends a text.
 */
#include "text/text_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;
using testing::Repeat;

// A plain literal converts to std::string only up to its first zero byte, so callers that need a
// zero inside the text write the literal with the s suffix.
Str255 T(const std::string& bytes) {
  return Str255::FromView(bytes);
}

// Every byte value but 0, each once (255 bytes), and what upper-casing must make of it.
std::string AllBytes() {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end. Starting at 1 keeps the text at exactly 255 bytes, the most a Str255 holds.
  for (int b = 1; b <= 255; ++b)
    bytes += static_cast<char>(b);
  return bytes;
}
std::string AllBytesUpcased() {
  std::string bytes;
  // Computed by plain arithmetic rather than by toupper, so no locale can alter the expectation:
  // 'a' (97) becomes 'A' (65), while 0xE4 stays as it is.
  for (int b = 1; b <= 255; ++b)
    bytes += static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
  return bytes;
}

TEST(UpcaseTextTest, OnlyTheAsciiLettersChange) {
  EXPECT_EQ(UpcaseText(T(AllBytes())).View(), AllBytesUpcased());
  EXPECT_EQ(UpcaseText(T("nodelist\0x"s)).View(), "NODELIST\0X"s);
  // The literals are split because "e" and "E" are hex digits and would otherwise be read as part
  // of the \xDF escape. The bytes "`", "{", "@" and "[" lie directly outside a-z and A-Z, so a
  // range that is off by one shows up here.
  EXPECT_EQ(UpcaseText(T("gr\xFC\xDF"
                         "e`{@["))
                .View(),
            "GR\xFC\xDF"
            "E`{@[");
  EXPECT_EQ(UpcaseText(T("")).View(), "");
}

TEST(UpcaseTextTest, IntoADestinationOrIntoTheSourceItself) {
  Str255 destination = T(Repeat('q', 200));  // longer than the result: fully replaced
  UpcaseText(T("Mixed 1a"), destination);
  EXPECT_EQ(destination.View(), "MIXED 1A");

  // Source and destination are one object here, so a version that clears or resizes the
  // destination before reading the source would fail.
  Str255 same = T(AllBytes());
  UpcaseText(same, same);
  EXPECT_EQ(same.View(), AllBytesUpcased());
}

struct TrimCase {
  std::string text;
  // One of the kTrim constants, or 0 to leave both ends alone.
  int sides;
  std::string expected;
};

TEST(TrimSpacesTest, RemovesSpaceBytesOnlyFromTheGivenEnds) {
  // Only byte 32 is trimmed, and trimming stops at the first other byte on each side. The last row
  // is a full 255-byte text that loses one byte at each end and keeps 253.
  const std::vector<TrimCase> cases = {
      {"  ab c  ", kTrimBoth, "ab c"},
      {"  ab c  ", kTrimLeft, "ab c  "},
      {"  ab c  ", kTrimRight, "  ab c"},
      {"  ab c  ", 0, "  ab c  "},
      {"    ", kTrimBoth, ""},  // spaces only: empty with any sides
      {"    ", kTrimLeft, ""},
      {"    ", kTrimRight, ""},
      {"", kTrimBoth, ""},
      {"\t x \t", kTrimBoth, "\t x \t"},  // a tab stops the trimming
      {" \tx\t ", kTrimBoth, "\tx\t"},
      {" \0 "s, kTrimBoth, "\0"s},
      {" \xA0x\xA0 ", kTrimBoth, "\xA0x\xA0"},  // no other kind of blank
      {"x", kTrimBoth, "x"},
      {" " + Repeat('x', 253) + " ", kTrimBoth, Repeat('x', 253)},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(Printable(c.text) + " sides " + std::to_string(c.sides));
    EXPECT_EQ(TrimSpaces(T(c.text), c.sides).View(), c.expected);
  }
}

TEST(CharClassTest, MembersRangesAndTheTestOnAWholeText) {
  // FromRanges reads its text in pairs of first and last byte, so "09AZaz" means 0-9, A-Z and a-z,
  // while FromMembers takes each byte by itself. The constexpr also makes the build fail if one of
  // these calls can no longer run at compile time.
  constexpr CharClass kDigits = CharClass::FromRanges("09");
  constexpr CharClass kHost = CharClass::FromRanges("09AZaz").Add(CharClass::FromMembers(".-"));
  constexpr CharClass kEdges = CharClass::FromMembers("\x01\x7F\x80\xFF").Add(0);

  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const unsigned char byte = static_cast<unsigned char>(b);
    // The expected side uses the int b, which stays 0 to 255, so bytes from 128 up cannot turn
    // negative in the comparisons.
    EXPECT_EQ(kDigits.Contains(byte), b >= '0' && b <= '9');
    EXPECT_EQ(kHost.Contains(byte), (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                                        (b >= 'a' && b <= 'z') || b == '.' || b == '-');
    EXPECT_EQ(kEdges.Contains(byte), b == 0 || b == 1 || b == 127 || b == 128 || b == 255);
  }

  EXPECT_TRUE(AllCharsIn(T("0123456789"), kDigits));
  EXPECT_TRUE(AllCharsIn(T(Repeat('7', 255)), kDigits));
  EXPECT_FALSE(AllCharsIn(T(""), kDigits));  // an empty text is never all members
  EXPECT_FALSE(AllCharsIn(T("12a"), kDigits));
  EXPECT_FALSE(AllCharsIn(T("a12"), kDigits));
  EXPECT_FALSE(AllCharsIn(T("1 2"), kDigits));
  // The zero byte counts as part of the text and is no digit, so the answer is false; a scan that
  // stopped at the zero would say true.
  EXPECT_FALSE(AllCharsIn(T("12\0"s), kDigits));
  EXPECT_TRUE(AllCharsIn(T("host-1.example.org"), kHost));
  EXPECT_FALSE(AllCharsIn(T("host_1"), kHost));
  EXPECT_TRUE(AllCharsIn(T("\0\xFF\x80"s), kEdges));
}

struct ReplaceCase {
  std::string text;
  std::string search;
  std::string replacement;
  std::string expected;
};

TEST(ReplaceAllNoCaseTest, BothFormsReplaceEveryOccurrenceOnce) {
  // "ab" 100 times with every "a" made "XYZ": 400 bytes, of which the first 255 stay, the
  // last occurrence kept in part and those wholly beyond byte 255 gone.
  std::string grown;
  for (int i = 0; i < 100; ++i)
    grown += "XYZb";
  // 255 is 63 whole groups of "XYZb" (252 bytes) plus 3, so the expected text ends in the "XYZ" of
  // the 64th group.
  grown.resize(255);
  std::string ab100;
  for (int i = 0; i < 100; ++i)
    ab100 += "ab";

  // "{" and "[" differ by 32, just like a letter and its capital, and so do \xE4 and \xC4; folding
  // case by masking that bit would wrongly match them. In "aab" the search for "ab" fails at
  // position 0 after one equal byte and must start again at position 1.
  const std::vector<ReplaceCase> cases = {
      {"%Address% %domain%", "%address%", "2:250/100", "2:250/100 %domain%"},
      {"%ADDRESS%,%address%", "%Address%", "a", "a,a"},
      {"aaa", "aa", "b", "ba"},  // occurrences do not overlap; the leftmost wins
      {"aaaa", "aa", "b", "bb"},
      {"xyx", "x", "xx", "xxyxx"},  // inserted bytes are never searched again
      {"aXa", "a", "A", "AXA"},
      {"a%X%b", "%x%", "low", "alowb"},  // the replacement keeps its case
      {"a-b-c", "-", "", "abc"},
      {"aab", "ab", "#", "a#"},
      {"abc", "", "x", "abc"},  // an empty search text changes nothing
      {"abc", "abcd", "x", "abc"},
      {"", "a", "x", ""},
      {"abc", "abc", "", ""},
      {"abc", "d", "x", "abc"},
      {"\xE4\xC4", "\xC4", "x", "\xE4x"},  // bytes above 127 match only themselves
      {"{[", "[", "x", "{x"},
      {"a\0A"s, "a", "b", "b\0b"s},
      {ab100, "a", "XYZ", grown},
      {Repeat('a', 254) + "x", "x", "yz", Repeat('a', 254) + "y"},
      {Repeat('a', 255), "A", "", ""},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(Printable(c.search) + " by " + Printable(c.replacement) + " in " +
                 Printable(c.text));
    EXPECT_EQ(ReplaceAllNoCase(T(c.text), T(c.search), T(c.replacement)).View(), c.expected);
    // The in-place form changes its argument, so it gets a fresh Str255 and must agree with the
    // form that returns a result.
    Str255 in_place = T(c.text);
    ReplaceAllNoCaseInPlace(in_place, T(c.search), T(c.replacement));
    EXPECT_EQ(in_place.View(), c.expected);
  }
}

TEST(ReplaceAllNoCaseTest, ReplacingWithItsOwnSearchTextOrInPlaceFromItself) {
  Str255 text = T("Ab-ab");
  // Both "Ab" and "ab" must become the five bytes "Ab-ab" as they were before the call, giving 5 +
  // 1 + 5 = 11 bytes. Reading the replacement from the half-rewritten text would give something
  // else.
  ReplaceAllNoCaseInPlace(text, T("AB"), text);  // the replacement is the old text
  EXPECT_EQ(text.View(), "Ab-ab-Ab-ab");
}

struct SeparatorCase {
  std::string text;
  unsigned char separator;
  std::string expected;
};

TEST(AddSeparatorTest, AppendsOnlyWhenMissingAndNeverPast255) {
  const std::vector<SeparatorCase> cases = {
      {"", '\\', "\\"},
      {"C:\\lists", '\\', "C:\\lists\\"},
      {"C:\\lists\\", '\\', "C:\\lists\\"},
      {"lists/", '\\', "lists/\\"},
      {"", '/', "/"},
      {"/var/lists", '/', "/var/lists/"},
      {"/var/lists/", '/', "/var/lists/"},
      {"lists\\", '/', "lists\\/"},  // the other separator is an ordinary byte
      {"/", '/', "/"},
      {Repeat('a', 254), '/', Repeat('a', 254) + "/"},
      {Repeat('a', 255), '/', Repeat('a', 255)},  // full: comes back unchanged
      {Repeat('a', 255), '\\', Repeat('a', 255)},
  };
  for (const SeparatorCase& c : cases) {
    SCOPED_TRACE(Printable(c.text) + " with " + std::string(1, static_cast<char>(c.separator)));
    EXPECT_EQ(AddSeparator(T(c.text), c.separator).View(), c.expected);
    // AddBackslash takes no separator argument, so only the backslash rows apply to it, and there
    // it must give the same result as AddSeparator.
    if (c.separator == '\\') {
      EXPECT_EQ(AddBackslash(T(c.text)).View(), c.expected);
    }
  }
}

TEST(HasWildcardsTest, AStarOrAQuestionMarkAnywhere) {
  EXPECT_TRUE(HasWildcards(T("*")));
  EXPECT_TRUE(HasWildcards(T("?")));
  EXPECT_TRUE(HasWildcards(T("nodelist.*")));
  EXPECT_TRUE(HasWildcards(T("2:250/10?")));
  EXPECT_TRUE(HasWildcards(T(Repeat('a', 254) + "?")));
  EXPECT_FALSE(HasWildcards(T("")));
  EXPECT_FALSE(HasWildcards(T("2:250/100")));
  // Brackets, "+" and a zero byte have no wildcard meaning here.
  EXPECT_FALSE(HasWildcards(T("[a-z]\0+"s)));
}

TEST(HasBlankOrControlBytesTest, EveryByteValueAtEveryPlace) {
  EXPECT_FALSE(HasBlankOrControlBytes(""));
  EXPECT_FALSE(HasBlankOrControlBytes("2:250/100.1"));
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    // Tested on the int, because where char is signed the bytes 128 to 255 are negative and would
    // pass a "< 33" test.
    const bool expected = value < 33 || value == 127;  // 128 to 255 are ordinary bytes
    // Puts the byte alone, first, in the middle and last. The s suffix on "ab" matters: a char
    // plus a plain literal would be pointer arithmetic, not concatenation.
    for (const std::string& text :
         {std::string(1, byte), byte + "ab"s, "a"s + byte + "b", "ab"s + byte}) {
      EXPECT_EQ(HasBlankOrControlBytes(text), expected) << Printable(text);
    }
  }
}

struct FieldCase {
  std::string text;
  int index;
  // True ends the field at the next delimiter; false returns everything from the field's start to
  // the end of the text, later delimiters included.
  bool single;
  std::string expected;
  // Rows that leave out the fifth value use the comma.
  unsigned char delimiter = ',';
};

TEST(ExtractFieldTest, FieldsByIndexWithAndWithoutTheRest) {
  // For "a,b,,d" and index 2, two delimiters are skipped and the field starts at the third comma:
  // single gives "", the rest gives ",d". INT_MAX and INT_MIN make sure that extreme indexes are
  // handled like other out-of-range ones.
  const std::vector<FieldCase> cases = {
      {"a,b,,d", 0, true, "a"},
      {"a,b,,d", 0, false, "a,b,,d"},
      {"a,b,,d", 1, true, "b"},
      {"a,b,,d", 1, false, "b,,d"},
      {"a,b,,d", 2, true, ""},  // two adjacent delimiters enclose an empty field
      {"a,b,,d", 2, false, ",d"},
      {"a,b,,d", 3, true, "d"},
      {"a,b,,d", 3, false, "d"},
      {"a,b,,d", 4, true, ""},  // fewer delimiters than the index
      {"a,b,,d", 4, false, ""},
      {"a,b,,d", INT_MAX, false, ""},
      {"a,b,,d", -1, true, "a"},  // a negative index counts as 0
      {"a,b,,d", INT_MIN, false, "a,b,,d"},
      {"a,b,", 2, true, ""},  // the delimiter is the last byte
      {"a,b,", 2, false, ""},
      {",a", 0, true, ""},
      {",a", 1, true, "a"},
      {"abc", 0, true, "abc"},
      {"abc", 1, true, ""},
      {"", 0, true, ""},
      {"", 0, false, ""},
      {"", 1, false, ""},
      {"1,2,3,4,5,6,7,IBN,INA:h,PING", 7, false, "IBN,INA:h,PING"},
      {"1,2,3,4,5,6,7,IBN,INA:h,PING", 7, true, "IBN"},
      {"a b  c", 2, true, "", ' '},
      {"a b  c", 3, true, "c", ' '},
      {"x\0y\0z"s, 1, true, "y", '\0'},
      {"a,b", 1, true, "", ';'},
  };
  for (const FieldCase& c : cases) {
    // The delimiter is shown as a number so that a space or a zero byte stays readable in the
    // message.
    SCOPED_TRACE(Printable(c.text) + " index " + std::to_string(c.index) +
                 (c.single ? " single" : " with the rest") + " delimiter " +
                 std::to_string(c.delimiter));
    EXPECT_EQ(ExtractField(T(c.text), c.index, c.delimiter, c.single).View(), c.expected);
  }
}

}  // namespace
}  // namespace vantrope
