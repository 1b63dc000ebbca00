#include "text/str255.h"

#include <algorithm>
#include <cstring>

namespace vantrope {

Str255::Str255(const char* c_string) {
  const std::size_t count = std::strlen(c_string);
  length_ = static_cast<std::uint8_t>(std::min<std::size_t>(count, kCapacity));
  std::memcpy(bytes_, c_string, length_);
}

Str255 Str255::FromBytes(const void* bytes, std::size_t count) {
  Str255 text;
  text.AppendBytes(bytes, count);
  return text;
}

void Str255::AppendBytes(const void* bytes, std::size_t count) {
  const std::size_t room = static_cast<std::size_t>(kCapacity - length_);
  const std::size_t taken = std::min(count, room);
  if (taken == 0) return;
  std::memcpy(bytes_ + length_, bytes, taken);
  length_ = static_cast<std::uint8_t>(length_ + taken);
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
  const unsigned char first = needle.At(1);
  for (int i = 0; i + n <= t; ++i) {
    if (text.Bytes()[i] == first && std::memcmp(text.Bytes() + i, needle.Bytes(), n) == 0) {
      return i + 1;
    }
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
