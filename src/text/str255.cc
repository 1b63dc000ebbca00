#include "text/str255.h"

#include <algorithm>
#include <bit>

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
  const std::size_t starts = t - n + 1;  // places an occurrence may begin
  // Eight places at a time, each tested for the needle's first two bytes at once; only
  // those places are compared further, a needle of up to eight bytes as one word where
  // the text holds a word from there on. A byte loop would stop at every first-byte match,
  // which in a list's flags ("INA", "IBN", "IP") is often no occurrence.
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 2 && n <= 8 && starts >= 8) {
      const std::uint64_t first = EveryByte(static_cast<unsigned char>(needle[0]));
      const std::uint64_t second = EveryByte(static_cast<unsigned char>(needle[1]));
      std::uint64_t needle_word = 0;
      for (std::size_t k = 0; k < n; ++k)
        needle_word |= std::uint64_t{static_cast<unsigned char>(needle[k])} << (8 * k);
      const std::uint64_t needle_mask =
          n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
      // The candidates among the eight places from base on; the second word reaches one
      // byte further than the first, which with n >= 2 still lies in text.
      const auto candidates_at = [&](std::size_t base) {
        return ZeroBytes(LoadWord(text.data() + base) ^ first) &
               ZeroBytes(LoadWord(text.data() + base + 1) ^ second);
      };
      const auto matches_at = [&](std::size_t at) {
        if (t - at >= 8) return ((LoadWord(text.data() + at) ^ needle_word) & needle_mask) == 0;
        std::size_t k = 2;
        while (k < n && text[at + k] == needle[k])
          ++k;
        return k == n;
      };
      const auto first_match = [&](std::size_t base, std::uint64_t candidates) {
        for (; candidates != 0; candidates &= candidates - 1) {
          const std::size_t at = base + static_cast<std::size_t>(FirstMarkedByte(candidates));
          if (matches_at(at)) return at;
        }
        return std::string_view::npos;
      };
      std::size_t base = 0;
      for (; starts - base >= 8; base += 8) {
        const std::size_t at = first_match(base, candidates_at(base));
        if (at != std::string_view::npos) return at;
      }
      if (base == starts) return std::string_view::npos;
      // The last places as eight again, leaving out those already looked at.
      const std::size_t last_base = starts - 8;
      return first_match(
          last_base, candidates_at(last_base) & (~std::uint64_t{0} << (8 * (base - last_base))));
    }
  }
  // Texts are short: a plain scan beats calling into the C library for each candidate.
  for (std::size_t i = 0; i < starts; ++i) {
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
