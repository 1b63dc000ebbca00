/*
 * Reads the text in one forward pass: a 1-based position moves past blanks, sign, base prefix and
 * leading zeros, then one loop gathers the digits of whichever base was chosen. The magnitude
 * stays unsigned and the sign is applied last.
 */
#include "text/parse_integer.h"

namespace vantrope {
namespace {

// Code 0 means success, so a failing position is raised to at least 1.
ParsedInteger Failure(int position) {
  return ParsedInteger{0, position < 1 ? 1 : position};
}

// 99 is above every base used here, so the caller's single test against base rejects non-digits
// too.
int DigitValue(unsigned char byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  return 99;
}

}  // namespace

ParsedInteger ParseInteger(const Str255& text) {
  const int length = text.Length();
  if (length == 0) return Failure(1);
  int position = 1;
  while (position <= length && (text.At(position) == ' ' || text.At(position) == '\t')) {
    ++position;
  }
  bool negative = false;
  if (position <= length && (text.At(position) == '-' || text.At(position) == '+')) {
    negative = text.At(position) == '-';
    ++position;
  }
  std::uint32_t base = 10;
  if (position <= length) {
    const unsigned char prefix = text.At(position);
    if (prefix == '$' || prefix == 'x' || prefix == 'X') {
      base = 16;
      ++position;
    } else if (prefix == '%') {
      base = 2;
      ++position;
    } else if (prefix == '&') {
      base = 8;
      ++position;
    } else if (prefix == '0' && position < length &&
               (text.At(position + 1) == 'x' || text.At(position + 1) == 'X')) {
      base = 16;
      position += 2;
    }
  }
  // Leading zeros go, but never the text's last byte.
  while (position < length && text.At(position) == '0')
    ++position;
  // Nothing is left after the blanks, sign or prefix: "$" gives code 2.
  if (position > length) return Failure(position);

  // A zero byte right here makes the text 0 only when a "0" stands just before it.
  if (text.At(position) == 0) {
    if (position > 1 && text.At(position - 1) == '0') return ParsedInteger{0, 0};
    return Failure(position);
  }

  const std::uint32_t limit = base == 10 ? (negative ? 2147483648u : 2147483647u) : 4294967295u;
  std::uint32_t magnitude = 0;
  for (; position <= length; ++position) {
    const unsigned char byte = text.At(position);
    if (byte == 0) break;
    const int digit = DigitValue(byte);
    if (static_cast<std::uint32_t>(digit) >= base) return Failure(position);
    // Widened to 64 bits so that the limit is tested before anything can wrap.
    const std::uint64_t next = std::uint64_t{magnitude} * base + static_cast<std::uint32_t>(digit);
    if (next > limit) return Failure(position);
    magnitude = static_cast<std::uint32_t>(next);
  }
  // Unsigned negation wraps modulo 2^32, so -2147483648 needs no signed overflow and "-$FFFFFFFF"
  // gives 1.
  if (negative) magnitude = 0u - magnitude;
  return ParsedInteger{static_cast<std::int32_t>(magnitude), 0};
}

}  // namespace vantrope
