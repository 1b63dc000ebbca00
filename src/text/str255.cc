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
  const int n = needle.Length();
  const int t = text.Length();
  if (n == 0 || n > t) return 0;
  // Texts are short: a plain scan beats calling into the C library for each candidate.
  const unsigned char* bytes = text.Bytes();
  const unsigned char* pattern = needle.Bytes();
  for (int i = 0; i <= t - n; ++i) {
    if (bytes[i] != pattern[0]) continue;
    int k = 1;
    while (k < n && bytes[i + k] == pattern[k])
      ++k;
    if (k == n) return i + 1;
  }
  return 0;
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
