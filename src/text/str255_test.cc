/*
 * Checks the building, searching, editing and ordering of Str255 texts, mostly through tables
 * whose rows hold the arguments and the expected outcome. A row keeps its texts as std::string and
 * turns them into Str255 through T just before the call, so embedded zero bytes survive and
 * expected values are not themselves cut at 255. Results are compared through View(), by length
 * and bytes. A loop over a table sets a trace with the row's inputs first, so a failure names its
 * row and the remaining rows still run. Word-at-a-time search gets a generated test instead, with
 * std::string_view::find as the reference.
 */
#include "text/str255.h"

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

// Goes through a view, which carries its length; the const char* constructor would measure up to
// the first zero byte and turn "a\0b" into "a".
Str255 T(const std::string& bytes) {
  return Str255::FromView(bytes);
}

TEST(Str255Test, BuildingKeepsTheFirst255BytesAndEveryByteValue) {
  EXPECT_EQ(Str255(Repeat('c', 300).c_str()).View(), Repeat('c', 255));
  EXPECT_EQ(T(Repeat('v', 256)).View(), Repeat('v', 255));
  EXPECT_EQ(T("a\0b\xFF"s).View(), "a\0b\xFF"s);
  EXPECT_EQ(T("a\0b"s).Length(), 3);

  // One byte short of full: "b" takes the last place, then AppendByte finds the length at capacity
  // and AppendBytes finds no room, so both later appends leave the text as it is.
  Str255 text = T(Repeat('a', 254));
  text.AppendByte('b');
  text.AppendByte('c');
  EXPECT_EQ(text.View(), Repeat('a', 254) + "b");
  text.Append("more");
  EXPECT_EQ(text.Length(), 255);
}

TEST(Str255Test, ConcatenationKeepsTheFirst255Bytes) {
  const Str255 a = Str255::FromView(std::string(200, 'a'));
  const Str255 b = Str255::FromView(std::string(100, 'b'));
  // After 200 bytes the room left is 55, so 55 of the 100 "b" bytes are taken.
  EXPECT_EQ((a + b).View(), std::string(200, 'a') + std::string(55, 'b'));
  EXPECT_EQ((T(Repeat('a', 255)) + T("b")).View(), Repeat('a', 255));
  EXPECT_EQ((T("") + T("x") + T("") + T("yz")).View(), "xyz");
}

struct SubTextCase {
  std::string text;
  int start;
  int count;
  std::string expected;
};

TEST(Str255Test, SubText) {
  const std::string full = Repeat('a', 250) + "bcdef";  // 255 bytes
  // For "hello" from 4, available is 5 - 4 + 1 = 2, which limits the count of 10. The extreme
  // starts show that clamping and the early return come before that subtraction.
  const std::vector<SubTextCase> cases = {
      {"hello", 1, 5, "hello"},
      {"hello", 2, 3, "ell"},
      {"hello", 0, 2, "he"},  // start below 1 counts as 1
      {"hello", -5, 2, "he"},
      {"hello", INT_MIN, 1, "h"},
      {"hello", 4, 10, "lo"},  // the text ends first
      {"hello", 2, INT_MAX, "ello"},
      {"hello", 5, 1, "o"},
      {"hello", 6, 1, ""},  // start just beyond the end
      {"hello", INT_MAX, 1, ""},
      {"hello", 2, 0, ""},
      {"hello", 2, -1, ""},  // a negative count is 0
      {"hello", 1, INT_MIN, ""},
      {"", 1, 1, ""},
      {"", 0, 0, ""},
      {full, 251, 5, "bcdef"},
      {full, 255, 1, "f"},
      {full, 1, 255, full},
      {full, 256, 1, ""},
      {"a\0b"s, 2, 1, "\0"s},
  };
  for (const SubTextCase& c : cases) {
    SCOPED_TRACE(Printable(c.text) + " start " + std::to_string(c.start) + " count " +
                 std::to_string(c.count));
    // The view points into the temporary that SubText returns, which lives until this comparison
    // is done; a view stored in a variable first would dangle.
    EXPECT_EQ(SubText(T(c.text), c.start, c.count).View(), c.expected);
  }
}

struct FindCase {
  std::string needle;
  std::string text;
  int expected;
};

TEST(Str255Test, Find) {
  // Expected values are 1-based. In the last row the 101-byte needle must end at byte 255, so it
  // starts at 255 - 101 + 1 = 155.
  const std::vector<FindCase> cases = {
      {"IBN", "CM,IBN,INA", 4},
      {"CM", "CM,IBN", 1},
      {"IBN", "CM,IBN", 4},  // at the very end
      {"ibn", "CM,IBN", 0},  // letter case counts
      {"", "abc", 0},        // an empty needle is never found
      {"", "", 0},
      {"abcd", "abc", 0},  // longer than the text
      {"abc", "abc", 1},
      {"x", "", 0},
      {"aab", "aaab", 2},        // a partial match before the real one
      {"ab", "abab", 1},         // leftmost wins
      {"\xE4", "a\xC4\xE4", 3},  // bytes above 127 are only themselves
      {"\0"s, "ab\0c"s, 3},
      {"b\0"s, "b\0b\0"s, 1},
      {"f", Repeat('a', 254) + "f", 255},
      {Repeat('a', 255), Repeat('a', 255), 1},
      {Repeat('a', 100) + "b", Repeat('a', 254) + "b", 155},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(Printable(c.needle) + " in " + Printable(c.text));
    EXPECT_EQ(Find(T(c.needle), T(c.text)), c.expected);
  }
}

TEST(Str255Test, FindAtEveryPlaceAmongPartialMatches) {
  // Texts of partial matches (the needle's first byte, its first two bytes, all but its
  // last byte) with the needle at every place, and without it; the leftmost occurrence is
  // the one std::string_view finds.
  const std::vector<std::string> needles = {
      "I", "IB", "IBN", "IBN:", "]:", "\xAC,", "aab", "IBN:INA:", "IBN:INA:x"};
  // The lengths pick the path in FindView: one byte and nine bytes take the plain scan, two to
  // eight can take the word scan, and eight also needs the full mask that a shift by 64 could not
  // produce.
  for (const std::string& needle : needles) {
    const std::vector<std::string> fillers = {"x", needle.substr(0, 1), needle.substr(0, 2),
                                              needle.substr(0, needle.size() - 1) + "x",
                                              "\x80\xFF"};
    for (const std::string& filler : fillers) {
      std::string background;
      while (background.size() < 40)
        background += filler;
      // The place equal to the size puts the needle at the very end. With 40 filler bytes and a
      // 3-byte needle there are 41 possible starts: five blocks of eight cover 0 to 39, and the
      // final block from 33 has its first seven places masked off, leaving 40.
      for (std::size_t place = 0; place <= background.size(); ++place) {
        std::string text = background.substr(0, place) + needle + background.substr(place);
        // Not simply place: a filler can itself contain the needle, as "IB" does for the needle
        // "IB", and then an earlier occurrence wins.
        const std::size_t expected = std::string_view(text).find(needle);
        SCOPED_TRACE(Printable(needle) + " in " + Printable(text));
        EXPECT_EQ(FindView(needle, text), expected);
        // Ends one byte before the planted needle is complete, so that copy must not be reported.
        // The number of possible starts here equals place, which takes the search through texts
        // too short for the word scan, below 8, and through each remainder after whole blocks.
        EXPECT_EQ(FindView(needle, text.substr(0, place + needle.size() - 1)),
                  std::string_view(text.substr(0, place + needle.size() - 1)).find(needle));
      }
      EXPECT_EQ(FindView(needle, background), std::string_view(background).find(needle));
    }
  }
}

struct FindByteCase {
  unsigned char byte;
  std::string text;
  int expected;
};

TEST(Str255Test, FindByte) {
  const std::vector<FindByteCase> cases = {
      {'#', "a#b#", 2},  {'#', "#", 1},   {'#', "abc", 0},
      {'#', "", 0},      {0, "ab\0"s, 3}, {0, "ab", 0},
      {255, "a\xFF", 2}, {'a', "A", 0},   {'z', Repeat('a', 254) + "z", 255},
  };
  for (const FindByteCase& c : cases) {
    // to_string promotes the byte to int, so the trace shows its number, readable for 0 and 255
    // too.
    SCOPED_TRACE("byte " + std::to_string(c.byte) + " in " + Printable(c.text));
    EXPECT_EQ(FindByte(c.byte, T(c.text)), c.expected);
  }
}

// Shared by Delete and Cut; for Cut, start holds the length to keep and count is ignored.
struct EditCase {
  std::string text;
  int start;
  int count;
  std::string expected;
};

TEST(Str255Test, Delete) {
  // First row: 5 bytes remain from position 2, more than the 3 to remove, so "a" is joined with
  // the tail from position 5, "ef".
  const std::vector<EditCase> cases = {
      {"abcdef", 2, 3, "aef"},
      {"abcdef", 1, 1, "bcdef"},
      {"abcdef", 1, 6, ""},
      {"abcdef", 4, 10, "abc"},  // fewer bytes remain: all to the end go
      {"abcdef", 6, 1, "abcde"},
      {"abcdef", 3, INT_MAX, "ab"},  // no overflow past the end
      {"abcdef", 0, 2, "abcdef"},    // start below 1: nothing happens
      {"abcdef", -1, 3, "abcdef"},
      {"abcdef", INT_MIN, INT_MAX, "abcdef"},
      {"abcdef", 7, 1, "abcdef"},  // start beyond the end
      {"abcdef", INT_MAX, 1, "abcdef"},
      {"abcdef", 2, 0, "abcdef"},
      {"abcdef", 2, -3, "abcdef"},
      {"", 1, 1, ""},
      {Repeat('a', 254) + "b", 255, 1, Repeat('a', 254)},
      {Repeat('a', 254) + "b", 1, 254, "b"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(Printable(c.text) + " start " + std::to_string(c.start) + " count " +
                 std::to_string(c.count));
    Str255 text = T(c.text);
    Delete(text, c.start, c.count);
    EXPECT_EQ(text.View(), c.expected);
  }
}

struct InsertCase {
  std::string piece;
  std::string text;
  int start;
  std::string expected;
};

TEST(Str255Test, InsertCutsTheOldEndFirstThenThePiece) {
  const std::string a250 = Repeat('a', 250);
  // In the 260-byte row at 100, 99 old bytes and 10 new ones make 109, leaving room for 146 of the
  // 151 old bytes that follow.
  const std::vector<InsertCase> cases = {
      {"XY", "abc", 1, "XYabc"},
      {"XY", "abc", 2, "aXYbc"},
      {"XY", "abc", 3, "abXYc"},
      {"XY", "abc", 4, "abcXY"},
      {"XY", "abc", 0, "XYabc"},  // below 1 counts as 1
      {"XY", "abc", INT_MIN, "XYabc"},
      {"XY", "abc", 5, "abcXY"},  // beyond the end counts as length + 1
      {"XY", "abc", INT_MAX, "abcXY"},
      {"", "abc", 2, "abc"},
      {"XY", "", 1, "XY"},
      {"XY", "", 9, "XY"},
      // 260 bytes in all: the last 5 bytes of the old text go.
      {Repeat('b', 10), a250, 100, Repeat('a', 99) + Repeat('b', 10) + Repeat('a', 146)},
      {Repeat('b', 10), a250, 1, Repeat('b', 10) + Repeat('a', 245)},
      // Nothing of the old text follows the piece: the piece's own end goes.
      {Repeat('b', 10), a250, 251, a250 + Repeat('b', 5)},
      {Repeat('b', 255), a250, 100, Repeat('a', 99) + Repeat('b', 156)},
      {Repeat('b', 255), a250, 1, Repeat('b', 255)},
      {"z", Repeat('a', 255), 255, Repeat('a', 254) + "z"},
      {"z", Repeat('a', 255), 256, Repeat('a', 255)},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(Printable(c.piece) + " into " + Printable(c.text) + " at " +
                 std::to_string(c.start));
    Str255 text = T(c.text);
    Insert(T(c.piece), text, c.start);
    EXPECT_EQ(text.View(), c.expected);
  }
}

TEST(Str255Test, InsertOfATextIntoItself) {
  Str255 text = T("abc");
  // Piece and text are the same object. Insert must build its result apart and assign it last:
  // "a", then "abc", then "bc"; writing into text earlier would change the piece while it is being
  // read.
  Insert(text, text, 2);
  EXPECT_EQ(text.View(), "aabcbc");
}

TEST(Str255Test, Cut) {
  const std::vector<EditCase> cases = {
      {"abcdef", 3, 0, "abc"}, {"abcdef", 0, 0, ""}, {"abcdef", 6, 0, "abcdef"},
      {"abcdef", 1, 0, "a"},   {"", 0, 0, ""},       {Repeat('a', 255), 254, 0, Repeat('a', 254)},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(Printable(c.text) + " to " + std::to_string(c.start));
    Str255 text = T(c.text);
    Cut(text, c.start);
    EXPECT_EQ(text.View(), c.expected);
  }
}

// Compare returns a byte or length difference, not just -1, 0 or 1, so the table checks only its
// sign.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

struct CompareCase {
  std::string a;
  std::string b;
  int sign;
};

TEST(Str255Test, CompareUsesUnsignedBytesThenLength) {
  const std::vector<CompareCase> cases = {
      {"", "", 0},
      {"", "a", -1},  // the empty text sorts before every other text
      {"", "\0"s, -1},
      {"ABC", "ABCD", -1},
      {"B", "ABCD", 1},
      {"Z", "a", -1},  // no case folding
      {"abc", "abc", 0},
      {"\xC8", "z", 1},  // byte 200 sorts after every ASCII byte
      {"\xFF", "\x7F", 1},
      {"a\x80", "a\x7F", 1},
      {"\0"s, "\x01", -1},
      {"a\0"s, "a", 1},
      {Repeat('a', 255), Repeat('a', 254), 1},
      {Repeat('a', 254) + "b", Repeat('a', 254) + "c", -1},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(Printable(c.a) + " vs " + Printable(c.b));
    EXPECT_EQ(Sign(Compare(T(c.a), T(c.b))), c.sign);
    // Swapping the arguments must flip the sign, and equality must agree with a result of 0.
    EXPECT_EQ(Sign(Compare(T(c.b), T(c.a))), -c.sign);
    EXPECT_EQ(T(c.a) == T(c.b), c.sign == 0);
  }
  // The difference of the first differing bytes, as unsigned values.
  EXPECT_EQ(Compare(T("a\xFF"), T("a\x01")), 254);
  EXPECT_EQ(Compare(T("ab"), T("abcd")), -2);
}

TEST(Str255Test, EqualityNeedsTheSameLengthAndBytes) {
  EXPECT_TRUE(T("") == T(""));
  EXPECT_TRUE(T("a\0b"s) == T("a\0b"s));
  EXPECT_FALSE(T("a\0b"s) == T("a\0c"s));
  // A trailing zero byte counts towards the length, so these differ although they would match as C
  // strings.
  EXPECT_FALSE(T("a") == T("a\0"s));
  EXPECT_FALSE(T("a") == T("A"));
  // Equal lengths with only byte 255 different: the comparison has to reach the last byte.
  EXPECT_FALSE(T(Repeat('a', 254) + "b") == T(Repeat('a', 255)));
  // A text cut at 255 equals the 255 bytes it kept.
  EXPECT_TRUE(T(Repeat('a', 300)) == T(Repeat('a', 255)));
}

}  // namespace
}  // namespace vantrope
