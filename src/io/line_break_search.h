// The search for the bytes that end a line's text: CR, LF and SUB. Lines are mostly
// printable bytes, so the search runs sixteen bytes at a time (SSE2, every x86-64 build)
// or a word at a time; it is inlined into the line loop of every reader of list text.
#ifndef VANTROPE_IO_LINE_BREAK_SEARCH_H_
#define VANTROPE_IO_LINE_BREAK_SEARCH_H_

#include <array>
#include <bit>
#include <cstdint>

#include "text/byte_scan.h"

namespace vantrope {

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kEndOfFile = 26;  // SUB: ends the text wherever it stands

// The bytes that end the copying of a line: CR, LF and SUB.
constexpr std::array<bool, 256> kEndsCopy = [] {
  std::array<bool, 256> table{};
  table[kCarriageReturn] = table[kLineFeed] = table[kEndOfFile] = true;
  return table;
}();

// The first CR, LF or SUB in [next, limit), or limit. A line is mostly printable bytes,
// so sixteen or eight bytes at a time are let through while none is below 27, as all three
// are; in a word that holds a low byte, the first such byte is picked out at once and, when
// it is no line end (a tab, say), the search goes on after it.
inline const unsigned char* FindCopyEnd(const unsigned char* next, const unsigned char* limit) {
  // The first byte below 27 in a word is marked exactly: in a little-endian word it is the
  // first in memory.
  const auto low_bytes = [](std::uint64_t word) {
    return BytesBelowFirstExact(word, kEndOfFile + 1);
  };
#ifdef VANTROPE_BYTE_SCAN_SSE2
  // Sixteen bytes let through at once while none is below 27 (one minimum and one
  // comparison); a block that holds such a byte is compared with the three exactly, and
  // the first marked is the end.
  const __m128i highest_low = _mm_set1_epi8(kEndOfFile);
  for (; limit - next >= 16; next += 16) {
    const __m128i block = LoadBlock(next);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, highest_low), block)) == 0) continue;
    const unsigned ends = EqualBits(block, kCarriageReturn) | EqualBits(block, kLineFeed) |
                          EqualBits(block, kEndOfFile);
    if (ends != 0) return next + std::countr_zero(ends);
  }
#endif
  for (;;) {
    while (limit - next >= 16) {
      if ((low_bytes(LoadWord(next)) | low_bytes(LoadWord(next + 8))) != 0) break;
      next += 16;
    }
    std::uint64_t low = 0;
    while (limit - next >= 8) {
      low = low_bytes(LoadWord(next));
      if (low != 0) break;
      next += 8;
    }
    if (low == 0) {
      for (; next < limit; ++next) {
        if (kEndsCopy[*next]) return next;
      }
      return limit;
    }
    if constexpr (std::endian::native == std::endian::little) {
      next += FirstMarkedByte(low);
      if (kEndsCopy[*next]) return next;
      ++next;
    } else {
      // In a big-endian word the lowest bit belongs to the last byte: look at each in turn.
      for (const unsigned char* const word_end = next + 8; next < word_end; ++next) {
        if (kEndsCopy[*next]) return next;
      }
    }
  }
}

}  // namespace vantrope

#endif  // VANTROPE_IO_LINE_BREAK_SEARCH_H_
