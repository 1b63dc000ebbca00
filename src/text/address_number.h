// Address numbers: the zone, net, node and point numbers of a FidoNet address as the
// mailer reads them. One is a run of one or more ASCII digits whose value is at most
// 65535. This is the one reader of the numbers in list lines, and the one writer of the
// numbers in node file lines.
#ifndef VANTROPE_TEXT_ADDRESS_NUMBER_H_
#define VANTROPE_TEXT_ADDRESS_NUMBER_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vantrope {

// True with *value when text is an address number ("0052" gives 52). False for anything
// else: an empty text, a sign, a blank, a base prefix, a value above 65535; *value is
// left alone then.
bool ParseAddressNumber(std::string_view text, std::uint16_t* value);

namespace address_number_detail {

// "00" to "99": two digits at a time take half the divisions of one at a time, and the
// magnitude is known before the first is written.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

inline unsigned char* PutPair(unsigned number, unsigned char* out) {
  std::memcpy(out, &kDigitPairs[2 * number], 2);
  return out + 2;
}

}  // namespace address_number_detail

// Writes value in plain decimal (no leading zero) at out, which has room for five bytes;
// where the next byte goes. Inline: the node file writer calls it four times a line.
inline unsigned char* PutAddressNumber(std::uint16_t value, unsigned char* out) {
  using address_number_detail::PutPair;
  unsigned number = value;
  if (number < 10) {
    *out = static_cast<unsigned char>('0' + number);
    return out + 1;
  }
  if (number < 100) return PutPair(number, out);
  if (number >= 10000) {
    *out++ = static_cast<unsigned char>('0' + number / 10000);
    number %= 10000;
    out = PutPair(number / 100, out);
  } else if (number >= 1000) {
    out = PutPair(number / 100, out);
  } else {
    *out++ = static_cast<unsigned char>('0' + number / 100);
  }
  return PutPair(number % 100, out);
}

}  // namespace vantrope

#endif  // VANTROPE_TEXT_ADDRESS_NUMBER_H_
