// NodeAddress: a FidoNet address as four numbers, made by the list readers from the
// numbers of their lines. Its key is one 64-bit number whose order is the registry's order
// of addresses within a domain; its text (zone ":" net "/" node, "." point for a point) is
// made only where a text is needed: for the exclusion patterns and in the node file.
#ifndef VANTROPE_REGISTRY_NODE_ADDRESS_H_
#define VANTROPE_REGISTRY_NODE_ADDRESS_H_

#include <cstdint>

#include "text/str255.h"

namespace vantrope {

struct NodeAddress {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;  // 0 for a node, which so sorts before its points

  // Sixteen bits per part, zone first.
  std::uint64_t Key() const {
    return std::uint64_t{zone} << 48 | std::uint64_t{net} << 32 | std::uint64_t{node} << 16 | point;
  }
  static NodeAddress FromKey(std::uint64_t key) {
    return NodeAddress{static_cast<std::uint16_t>(key >> 48), static_cast<std::uint16_t>(key >> 32),
                       static_cast<std::uint16_t>(key >> 16), static_cast<std::uint16_t>(key)};
  }
};

// The longest address text: "65535:65535/65535.65535".
constexpr int kMaximumAddressLength = 23;

// Writes the address text, each part in plain decimal, to out (room for
// kMaximumAddressLength bytes); its length.
int FormatAddress(const NodeAddress& address, unsigned char* out);
Str255 AddressText(const NodeAddress& address);

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_NODE_ADDRESS_H_
