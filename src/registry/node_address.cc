#include "registry/node_address.h"

namespace vantrope {
namespace {

unsigned char* PutNumber(std::uint16_t number, unsigned char* out) {
  unsigned char digits[5];
  int count = 0;
  do {
    digits[count++] = static_cast<unsigned char>('0' + number % 10);
    number = static_cast<std::uint16_t>(number / 10);
  } while (number != 0);
  while (count > 0)
    *out++ = digits[--count];
  return out;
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
