#include "text/str255.h"

#include <algorithm>
#include <cstring>

namespace vantrope {

Str255 Str255::FromBytes(const void* bytes, std::size_t count) {
  Str255 text;
  text.AppendBytes(bytes, count);
  return text;
}

Str255 operator+(const Str255& a, const Str255& b) {
  Str255 result = a;
  result.Append(b);
  return result;
}

Str255 SubText(const Str255& text, int start, int count) {
  if (start < 1) start = 1;
  if (count < 0) count = 0;
  if (start > text.Length()) return Str255();
  const int available = text.Length() - start + 1;
  return Str255::FromBytes(text.Bytes() + start - 1,
                           static_cast<std::size_t>(std::min(count, available)));
}

int Find(const Str255& needle, const Str255& text) {
  const std::size_t offset = FindView(needle.View(), text.View());
  return offset == std::string_view::npos ? 0 : static_cast<int>(offset) + 1;
}

std::size_t FindView(std::string_view needle, std::string_view text) {
  const std::size_t n = needle.size();
  const std::size_t t = text.size();
  if (n == 0 || n > t) return std::string_view::npos;
  // Texts are short: a plain scan beats calling into the C library for each candidate.
  for (std::size_t i = 0; i <= t - n; ++i) {
    if (text[i] != needle[0]) continue;
    std::size_t k = 1;
    while (k < n && text[i + k] == needle[k])
      ++k;
    if (k == n) return i;
  }
  return std::string_view::npos;
}

int FindByte(unsigned char byte, const Str255& text) {
  const void* hit = std::memchr(text.Bytes(), byte, static_cast<std::size_t>(text.Length()));
  if (hit == nullptr) return 0;
  return static_cast<int>(static_cast<const unsigned char*>(hit) - text.Bytes()) + 1;
}

void Delete(Str255& text, int start, int count) {
  if (start < 1 || start > text.Length() || count <= 0) return;
  // Compared with what remains rather than added to start, so that a huge count cannot
  // overflow.
  const int remaining = text.Length() - start + 1;
  if (count >= remaining) {
    Cut(text, start - 1);
    return;
  }
  const int tail_start = start + count;  // 1-based position of the first byte kept
  Str255 result = SubText(text, 1, start - 1);
  result.AppendBytes(text.Bytes() + tail_start - 1,
                     static_cast<std::size_t>(text.Length() - tail_start + 1));
  text = result;
}

void Insert(const Str255& piece, Str255& text, int start) {
  if (start < 1) start = 1;
  if (start > text.Length() + 1) start = text.Length() + 1;
  Str255 result = SubText(text, 1, start - 1);
  result.Append(piece);
  result.AppendBytes(text.Bytes() + start - 1, static_cast<std::size_t>(text.Length() - start + 1));
  text = result;
}

void Cut(Str255& text, int n) {
  if (n < 0) n = 0;
  if (n < text.Length()) text = SubText(text, 1, n);
}

int Compare(const Str255& a, const Str255& b) {
  const int common = std::min(a.Length(), b.Length());
  for (int i = 0; i < common; ++i) {
    if (a.Bytes()[i] != b.Bytes()[i]) return int{a.Bytes()[i]} - int{b.Bytes()[i]};
  }
  return a.Length() - b.Length();
}

bool operator==(const Str255& a, const Str255& b) {
  return a.Length() == b.Length() &&
         std::memcmp(a.Bytes(), b.Bytes(), static_cast<std::size_t>(a.Length())) == 0;
}

}  // namespace vantrope
