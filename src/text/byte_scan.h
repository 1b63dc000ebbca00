// Byte scanning a word at a time: the tricks that test eight bytes of a text at once for a
// zero byte or a byte below a bound, sixteen bytes compared at once where the processor
// can, and the short copies texts are made of. Line
// splitting (io/line_break_search.h), the comma index of a list line (lists/list_line.cc) and the
// search for a text (FindView in text/str255.cc) build on them.
// Checked against byte loops by byte_scan_test.cc; measured by bench/nodelist_bench.sh.
#ifndef VANTROPE_TEXT_BYTE_SCAN_H_
#define VANTROPE_TEXT_BYTE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VANTROPE_BYTE_SCAN_SSE2 1
#endif

namespace vantrope {

// The eight bytes at bytes, in the machine's byte order; no alignment needed.
inline std::uint64_t LoadWord(const void* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// A word each of whose bytes is byte.
constexpr std::uint64_t EveryByte(unsigned char byte) {
  return 0x0101010101010101u * byte;
}

// The high bit of every byte of word that is zero, and no other bit: no carry crosses from
// one byte into the next, so a match never makes its neighbour look like one. With
// word ^ EveryByte(b) it marks the bytes equal to b.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
  return ~(((word & kLows) + kLows) | word) & ~kLows;
}

// Marks bytes of word below bound (1 to 128) more cheaply than ZeroBytes, but less
// exactly: the first such byte in the word's order is marked and no byte before it, while
// a byte after it may be marked wrongly (the borrow runs on). Zero when no byte is below
// bound. Good for "is there one, and where is the first".
constexpr std::uint64_t BytesBelowFirstExact(std::uint64_t word, unsigned char bound) {
  return (word - EveryByte(bound)) & ~word & EveryByte(0x80);
}

// The position (0 to 7) in memory of the first byte marked in marks (not zero), for a
// little-endian word, where the lowest bits belong to the first byte.
constexpr int FirstMarkedByte(std::uint64_t marks) {
  return std::countr_zero(marks) / 8;
}

#ifdef VANTROPE_BYTE_SCAN_SSE2
// Sixteen bytes at a time where the processor compares them at once (every x86-64 one, and
// x86 builds that target it): bit k of a mask stands for the k-th byte.
inline __m128i LoadBlock(const void* bytes) {
  return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}
// The bits of the bytes of block equal to byte.
inline unsigned EqualBits(__m128i block, unsigned char byte) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(byte)))));
}
#endif

// memcpy for the short copies texts are made of (at most a few hundred bytes), done in
// overlapping words. A copy whose length the compiler knows to be small is otherwise
// turned into a string instruction that takes longer to start than these few moves. Each
// step moves two words, so that the loop is not taken for a plain copy and turned into
// that instruction after all.
inline void CopyFewBytes(void* destination, const void* source, std::size_t count) {
  unsigned char* to = static_cast<unsigned char*>(destination);
  const unsigned char* from = static_cast<const unsigned char*>(source);
  std::uint64_t first;
  std::uint64_t second;
  if (count >= 16) {
    for (std::size_t done = 0; done + 16 < count; done += 16) {
      std::memcpy(&first, from + done, 8);
      std::memcpy(&second, from + done + 8, 8);
      std::memcpy(to + done, &first, 8);
      std::memcpy(to + done + 8, &second, 8);
    }
    // The last sixteen bytes, over what is already done.
    std::memcpy(&first, from + count - 16, 8);
    std::memcpy(&second, from + count - 8, 8);
    std::memcpy(to + count - 16, &first, 8);
    std::memcpy(to + count - 8, &second, 8);
  } else if (count >= 8) {
    std::memcpy(&first, from, 8);
    std::memcpy(&second, from + count - 8, 8);
    std::memcpy(to, &first, 8);
    std::memcpy(to + count - 8, &second, 8);
  } else if (count >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else if (count >= 2) {
    std::uint16_t head;
    std::uint16_t tail;
    std::memcpy(&head, from, 2);
    std::memcpy(&tail, from + count - 2, 2);
    std::memcpy(to, &head, 2);
    std::memcpy(to + count - 2, &tail, 2);
  } else if (count == 1) {
    to[0] = from[0];
  }
}

}  // namespace vantrope

#endif  // VANTROPE_TEXT_BYTE_SCAN_H_
