#include "io/crc16.h"

#include <array>

#include "platform/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VANTROPE_CRC16_CARRY_LESS 1
#endif

namespace vantrope {
namespace {

constexpr std::uint32_t kPolynomial = 0x11021;  // x^16 + x^12 + x^5 + 1
constexpr int kSlices = 8;

using Table = std::array<std::uint16_t, 256>;

// kTables[k][b]: the CRC, from 0, of the byte b followed by k zero bytes. A run of eight
// bytes then takes one look-up per byte, the look-ups independent of each other.
constexpr std::array<Table, kSlices> kTables = [] {
  std::array<Table, kSlices> tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0 ? (crc << 1) ^ kPolynomial : crc << 1;
    tables[0][byte] = static_cast<std::uint16_t>(crc);
  }
  for (int k = 1; k < kSlices; ++k) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::uint16_t before = tables[k - 1][byte];
      tables[k][byte] = static_cast<std::uint16_t>((before << 8) ^ tables[0][before >> 8]);
    }
  }
  return tables;
}();

std::uint16_t UpdateByTables(std::uint16_t crc, const unsigned char* bytes, std::size_t count) {
  // The register holds the CRC of what came before; folded into the next two bytes, the
  // eight bytes of a run are then independent look-ups.
  while (count >= kSlices) {
    const unsigned char* b = bytes;
    crc =
        static_cast<std::uint16_t>(kTables[7][b[0] ^ (crc >> 8)] ^ kTables[6][b[1] ^ (crc & 0xFF)] ^
                                   kTables[5][b[2]] ^ kTables[4][b[3]] ^ kTables[3][b[4]] ^
                                   kTables[2][b[5]] ^ kTables[1][b[6]] ^ kTables[0][b[7]]);
    bytes += kSlices;
    count -= kSlices;
  }
  for (; count > 0; --count) {
    crc = static_cast<std::uint16_t>((crc << 8) ^ kTables[0][(crc >> 8) ^ *bytes++]);
  }
  return crc;
}

#ifdef VANTROPE_CRC16_CARRY_LESS

// x^n mod P: what a bit n places above the end of a text contributes to its CRC.
constexpr std::uint64_t PowerOfX(int n) {
  std::uint32_t value = 1;
  for (int i = 0; i < n; ++i) {
    value <<= 1;
    if ((value & 0x10000) != 0) value ^= kPolynomial;
  }
  return value;
}

// Folding over long runs with carry-less multiplication. A 128-bit accumulator A, read
// with the text's first byte as its highest, stands for everything so far: moving it d
// bits on, as the next block arrives, is A * x^d, and with A = H * x^64 + L that is
// H * (x^(d+64) mod P) + L * (x^d mod P) modulo P, two products that fit in 128 bits.
// Four accumulators 64 bytes apart keep the multiplier busy; at the end they are folded
// into one, whose 16 bytes the tables then turn into the CRC.
constexpr std::size_t kFoldingMinimum = 128;

#define VANTROPE_CARRY_LESS_TARGET __attribute__((target("pclmul,ssse3")))

// Sixteen bytes as a 128-bit number, the first byte highest.
VANTROPE_CARRY_LESS_TARGET inline __m128i Load(const unsigned char* at) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

constexpr std::uint64_t kXTo128 = PowerOfX(128), kXTo192 = PowerOfX(192);
constexpr std::uint64_t kXTo512 = PowerOfX(512), kXTo576 = PowerOfX(576);

// value * x^d modulo P, given x^(d+64) mod P and x^d mod P as the constants' two halves.
VANTROPE_CARRY_LESS_TARGET inline __m128i Fold(__m128i value, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x11),
                       _mm_clmulepi64_si128(value, constants, 0x00));
}

// The accumulator a, for everything up to bytes, with the rest folded in sixteen bytes at
// a time: its bytes, and the last few, turned into the CRC by the tables.
VANTROPE_CARRY_LESS_TARGET std::uint16_t FinishFolding(__m128i a, const unsigned char* bytes,
                                                       std::size_t count) {
  const __m128i by_128 =
      _mm_set_epi64x(static_cast<long long>(kXTo192), static_cast<long long>(kXTo128));
  for (; count >= 16; bytes += 16, count -= 16)
    a = _mm_xor_si128(Fold(a, by_128), Load(bytes));

  alignas(16) unsigned char folded[16];
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(a, reverse));
  return UpdateByTables(UpdateByTables(0, folded, sizeof folded), bytes, count);
}

VANTROPE_CARRY_LESS_TARGET std::uint16_t UpdateByFolding(std::uint16_t crc,
                                                         const unsigned char* bytes,
                                                         std::size_t count) {
  const __m128i by_512 =
      _mm_set_epi64x(static_cast<long long>(kXTo576), static_cast<long long>(kXTo512));
  const __m128i by_128 =
      _mm_set_epi64x(static_cast<long long>(kXTo192), static_cast<long long>(kXTo128));

  // The CRC so far joins the first two bytes, as in the tables' first look-ups.
  __m128i a0 = _mm_xor_si128(Load(bytes), _mm_set_epi64x(static_cast<long long>(crc) << 48, 0));
  __m128i a1 = Load(bytes + 16);
  __m128i a2 = Load(bytes + 32);
  __m128i a3 = Load(bytes + 48);
  bytes += 64;
  count -= 64;
  for (; count >= 64; bytes += 64, count -= 64) {
    a0 = _mm_xor_si128(Fold(a0, by_512), Load(bytes));
    a1 = _mm_xor_si128(Fold(a1, by_512), Load(bytes + 16));
    a2 = _mm_xor_si128(Fold(a2, by_512), Load(bytes + 32));
    a3 = _mm_xor_si128(Fold(a3, by_512), Load(bytes + 48));
  }
  __m128i a = _mm_xor_si128(Fold(a0, by_128), a1);
  a = _mm_xor_si128(Fold(a, by_128), a2);
  a = _mm_xor_si128(Fold(a, by_128), a3);
  return FinishFolding(a, bytes, count);
}

// One look at the processor's feature bits, the first time a run is long enough to fold.
bool CanFold() {
  static const bool supported = platform::ProcessorHasCarryLess();
  return supported;
}

#endif  // VANTROPE_CRC16_CARRY_LESS

// a * b mod P, the product of two remainders of polynomials over GF(2).
std::uint16_t MultiplyModulo(std::uint16_t a, std::uint16_t b) {
  std::uint32_t product = 0;
  for (int bit = 15; bit >= 0; --bit) {
    product <<= 1;
    if ((product & 0x10000) != 0) product ^= kPolynomial;
    if (((b >> bit) & 1) != 0) product ^= a;
  }
  return static_cast<std::uint16_t>(product);
}

}  // namespace

std::uint16_t CombineCrc16(std::uint16_t first, std::uint16_t second, std::uint64_t second_length) {
  // Without an initial value or a final XOR the CRC is linear: the first text followed by
  // the second's length of zero bytes gives first * x^(8 * length) mod P, and the second's
  // own bytes add their CRC to that. x^(8 * length) comes by squaring x^8.
  std::uint16_t shift = 1;       // x^0
  std::uint16_t power = 0x0100;  // x^8, then x^16, x^32, ... mod P
  for (std::uint64_t length = second_length; length != 0; length >>= 1) {
    if ((length & 1) != 0) shift = MultiplyModulo(shift, power);
    power = MultiplyModulo(power, power);
  }
  return static_cast<std::uint16_t>(MultiplyModulo(first, shift) ^ second);
}

std::uint16_t UpdateCrc16(std::uint16_t crc, const unsigned char* bytes, std::size_t count) {
#ifdef VANTROPE_CRC16_CARRY_LESS
  if (count >= kFoldingMinimum && CanFold()) return UpdateByFolding(crc, bytes, count);
#endif
  return UpdateByTables(crc, bytes, count);
}

}  // namespace vantrope
