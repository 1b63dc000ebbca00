/*
 * Writes an address as text, each PutAddressNumber call returning the place where the next byte
 * goes.
 */
#include "registry/node_address.h"

#include "text/address_number.h"

namespace vantrope {

int FormatAddress(const NodeAddress& address, unsigned char* out) {
  unsigned char* at = PutAddressNumber(address.zone, out);
  *at++ = ':';
  at = PutAddressNumber(address.net, at);
  *at++ = '/';
  at = PutAddressNumber(address.node, at);
  // {2, 5020, 1234, 0} ends after the node as 2:5020/1234; with point 5 it goes on to ".5".
  if (address.point != 0) {
    *at++ = '.';
    at = PutAddressNumber(address.point, at);
  }
  return static_cast<int>(at - out);
}

Str255 AddressText(const NodeAddress& address) {
  unsigned char text[kMaximumAddressLength];
  return Str255::FromBytes(text, FormatAddress(address, text));
}

}  // namespace vantrope
