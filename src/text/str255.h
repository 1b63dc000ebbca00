// Str255: the bounded text value every part of vantrope works with.
//
// Rules that hold for every operation below:
//   * A text is 0 to 255 bytes. Any byte value may occur; there is no terminator and no
//     encoding.
//   * Positions are 1-based; an operation that reports a position reports 0 for "not found".
//   * Every result longer than 255 bytes keeps its first 255 bytes, silently.
//   * Texts compare as unsigned bytes, then by length (a prefix sorts first).
// The value lives in place (no heap) and is copied freely.
// FindView, the search every flag test goes through, is speed code (a word at a time):
// checked against std::string_view::find at every place by str255_test.cc; measured by
// bench/nodelist_bench.sh.
#ifndef VANTROPE_TEXT_STR255_H_
#define VANTROPE_TEXT_STR255_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/byte_scan.h"

namespace vantrope {

class Str255 {
 public:
  static constexpr int kCapacity = 255;

  Str255() = default;
  // From a NUL-terminated literal or C string (cut at 255 bytes). Implicit, so that
  // constants read naturally: Find("IBN", flags).
  Str255(const char* c_string)  // NOLINT(google-explicit-constructor)
  {
    AppendBytes(c_string, std::char_traits<char>::length(c_string));
  }

  static Str255 FromBytes(const void* bytes, std::size_t count);
  static Str255 FromView(std::string_view view) { return FromBytes(view.data(), view.size()); }

  int Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  // The byte at a 1-based position; the caller keeps 1 <= position <= Length().
  unsigned char At(int position) const { return bytes_[position - 1]; }
  void Set(int position, unsigned char byte) { bytes_[position - 1] = byte; }
  unsigned char Last() const { return bytes_[length_ - 1]; }
  const unsigned char* Bytes() const { return bytes_; }
  std::string_view View() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_), length_);
  }
  std::string ToString() const { return std::string(View()); }

  // Appends, keeping the first 255 bytes of the result.
  void Append(const Str255& tail) { AppendBytes(tail.bytes_, tail.length_); }
  void AppendBytes(const void* bytes, std::size_t count) {
    const std::size_t room = static_cast<std::size_t>(kCapacity - length_);
    const std::size_t taken = count < room ? count : room;
    CopyFewBytes(bytes_ + length_, bytes, taken);
    length_ = static_cast<std::uint8_t>(length_ + taken);
  }
  void AppendByte(unsigned char byte) {
    if (length_ < kCapacity) bytes_[length_++] = byte;
  }
  void Clear() { length_ = 0; }

 private:
  std::uint8_t length_ = 0;
  unsigned char bytes_[kCapacity];
};

// Concatenation, cut at 255 bytes.
Str255 operator+(const Str255& a, const Str255& b);

// The bytes from position start on, at most count of them. start below 1 counts as 1, a
// negative count as 0; empty when start lies beyond the end.
Str255 SubText(const Str255& text, int start, int count);

// Position of the leftmost occurrence of needle in text, byte for byte; 0 when absent,
// when needle is empty or when it is longer than text.
int Find(const Str255& needle, const Str255& text);

// Find on views of bytes, for code that inspects parts of a text without copying them
// out: the 0-based offset of the leftmost occurrence, or std::string_view::npos.
std::size_t FindView(std::string_view needle, std::string_view text);

// Position of the first occurrence of byte in text; 0 when absent.
int FindByte(unsigned char byte, const Str255& text);

// Removes count bytes from position start on (all to the end when fewer remain). Does
// nothing when start is below 1 or beyond the end, or when count is 0 or negative.
void Delete(Str255& text, int start, int count);

// Inserts piece before position start (below 1 counts as 1, beyond the end as
// length + 1). The result is cut at 255: the old text's end goes first, then the piece's.
void Insert(const Str255& piece, Str255& text, int start);

// Keeps the first n bytes (0 <= n <= length).
void Cut(Str255& text, int n);

// Negative, 0 or positive: the first differing byte as unsigned values decides, then the
// length.
int Compare(const Str255& a, const Str255& b);

bool operator==(const Str255& a, const Str255& b);

}  // namespace vantrope

#endif  // VANTROPE_TEXT_STR255_H_
