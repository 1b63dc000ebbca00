#include "io/line_break_search.h"

#ifdef VANTROPE_WIDE_BLOCKS
#include <immintrin.h>
#endif

namespace vantrope {

#ifdef VANTROPE_WIDE_BLOCKS

namespace {

// The bits of the bytes of block that are CR, LF or SUB.
VANTROPE_WIDE_BLOCKS_TARGET unsigned LineEndBits(__m256i block) {
  const __m256i ends =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8(kCarriageReturn)),
                                      _mm256_cmpeq_epi8(block, _mm256_set1_epi8(kLineFeed))),
                      _mm256_cmpeq_epi8(block, _mm256_set1_epi8(kEndOfFile)));
  return static_cast<unsigned>(_mm256_movemask_epi8(ends));
}

}  // namespace

VANTROPE_WIDE_BLOCKS_TARGET const unsigned char* FindCopyEndWide(const unsigned char* next,
                                                                 const unsigned char* limit) {
  // As in FindCopyEndNarrow: a block with no byte below 27 is let through by one minimum
  // and one comparison, and only a block that has one is compared with the three.
  const __m256i highest_low = _mm256_set1_epi8(kEndOfFile);
  for (; limit - next >= 32; next += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(block, highest_low), block)) == 0) {
      continue;
    }
    const unsigned ends = LineEndBits(block);
    if (ends != 0) return next + std::countr_zero(ends);
  }
  if (next == limit) return limit;
  // The last 32 bytes of the range (it holds at least that many), less those already seen.
  const unsigned char* const last = limit - 32;
  const unsigned ends =
      LineEndBits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(last))) >> (next - last);
  return ends != 0 ? next + std::countr_zero(ends) : limit;
}

#endif

}  // namespace vantrope
