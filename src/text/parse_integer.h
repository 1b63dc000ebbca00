// ParseInteger: the number reader of the host extraction, for ports and the parts of an
// IPv4 address. (The parts of a node's address are read by the stricter
// ParseAddressNumber of text/address_number.h.)
// The whole text must be one number: optional leading blanks and tabs, one sign, an
// optional base prefix ("$", "x", "X" or "0x"/"0X" hex, "%" binary, "&" octal), digits.
#ifndef VANTROPE_TEXT_PARSE_INTEGER_H_
#define VANTROPE_TEXT_PARSE_INTEGER_H_

#include <cstdint>

#include "text/str255.h"

namespace vantrope {

struct ParsedInteger {
  std::int32_t value = 0;
  // 0 when the whole text is one number; otherwise the 1-based position where reading
  // stopped (in or just past the text), and value is 0.
  int code = 0;

  bool Ok() const { return code == 0; }
};

// Decimal numbers range from -2147483648 to 2147483647; in the other bases the magnitude
// may reach 4294967295 and its 32 bits are read as a signed value ($FFFFFFFF is -1).
// A zero byte ends the digits as the end of the text would.
ParsedInteger ParseInteger(const Str255& text);

}  // namespace vantrope

#endif  // VANTROPE_TEXT_PARSE_INTEGER_H_
