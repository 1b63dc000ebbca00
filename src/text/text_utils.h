// Text utilities on Str255 shared by every subsystem: upper-casing, trimming, byte
// classes, field extraction, case-insensitive replacement and a few tests.
// Every result is cut at 255 bytes like any Str255 result.
#ifndef VANTROPE_TEXT_TEXT_UTILS_H_
#define VANTROPE_TEXT_TEXT_UTILS_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "text/str255.h"

namespace vantrope {

// "a" to "z" become "A" to "Z"; every other byte, also 128 to 255, stays.
inline unsigned char UpcaseByte(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 32) : byte;
}
Str255 UpcaseText(const Str255& text);
// The same, into a destination that may be the source itself.
void UpcaseText(const Str255& source, Str255& destination);

// Which ends TrimSpaces works on (a two-bit set).
enum TrimSides : int { kTrimRight = 1, kTrimLeft = 2, kTrimBoth = 3 };
// Removes space bytes (32 only) from the given ends.
Str255 TrimSpaces(const Str255& text, int sides);

// A set of byte values, built once as a constant.
class CharClass {
 public:
  // Each member listed one by one; "a-z" style ranges are written out by FromRanges.
  static constexpr CharClass FromMembers(std::string_view members) {
    CharClass result;
    for (char c : members)
      result.Add(static_cast<unsigned char>(c));
    return result;
  }
  // Pairs of bytes, each pair an inclusive range: "09AZaz".
  static constexpr CharClass FromRanges(std::string_view pairs) {
    CharClass result;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
      for (int b = static_cast<unsigned char>(pairs[i]);
           b <= static_cast<unsigned char>(pairs[i + 1]); ++b) {
        result.Add(static_cast<unsigned char>(b));
      }
    }
    return result;
  }
  constexpr CharClass& Add(unsigned char byte) {
    members_[byte] = true;
    return *this;
  }
  constexpr CharClass& Add(const CharClass& other) {
    for (int i = 0; i < 256; ++i)
      members_[i] = members_[i] || other.members_[i];
    return *this;
  }
  constexpr bool Contains(unsigned char byte) const { return members_[byte]; }

 private:
  // One flag per byte value rather than one bit: a test is then a single load.
  std::array<bool, 256> members_{};
};

// True when text is not empty and every byte of it is a member of the class.
bool AllCharsIn(const Str255& text, const CharClass& members);
bool AllCharsInView(std::string_view text, const CharClass& members);

// Every occurrence of search (found without regard to ASCII letter case, leftmost first,
// never overlapping, never searching inserted bytes) replaced by replacement.
Str255 ReplaceAllNoCase(const Str255& text, const Str255& search, const Str255& replacement);
void ReplaceAllNoCaseInPlace(Str255& text, const Str255& search, const Str255& replacement);

// The text followed by separator unless its last byte already is separator; an empty text
// gives the separator alone; a full 255-byte text comes back unchanged.
Str255 AddSeparator(const Str255& text, unsigned char separator);
// AddSeparator with the backslash.
Str255 AddBackslash(const Str255& text);

// True when text holds "*" or "?".
bool HasWildcards(const Str255& text);

// True when text holds a blank, a control byte (below 33) or the byte 127: the bytes that
// would split a node file line into more fields than it should have.
bool HasBlankOrControlBytes(std::string_view text);

// The text after the index-th delimiter (the whole text for index 0 or below; empty when
// there are fewer delimiters), cut before its first delimiter when single is true.
Str255 ExtractField(const Str255& text, int index, unsigned char delimiter, bool single);
// The same field as a view into text, for code that only inspects it.
std::string_view ExtractFieldView(std::string_view text, int index, unsigned char delimiter,
                                  bool single);

}  // namespace vantrope

#endif  // VANTROPE_TEXT_TEXT_UTILS_H_
