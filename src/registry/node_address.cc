#include "registry/node_address.h"

#include <array>
#include <cstring>

namespace vantrope {
namespace {

// "00" to "99": two digits at a time take half the divisions of one at a time, and the
// magnitude is known before the first is written.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

unsigned char* PutPair(unsigned number, unsigned char* out) {
  std::memcpy(out, &kDigitPairs[2 * number], 2);
  return out + 2;
}

unsigned char* PutNumber(std::uint16_t value, unsigned char* out) {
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

}  // namespace

int FormatAddress(const NodeAddress& address, unsigned char* out) {
  unsigned char* at = PutNumber(address.zone, out);
  *at++ = ':';
  at = PutNumber(address.net, at);
  *at++ = '/';
  at = PutNumber(address.node, at);
  if (address.point != 0) {
    *at++ = '.';
    at = PutNumber(address.point, at);
  }
  return static_cast<int>(at - out);
}

Str255 AddressText(const NodeAddress& address) {
  unsigned char text[kMaximumAddressLength];
  return Str255::FromBytes(text, FormatAddress(address, text));
}

}  // namespace vantrope
