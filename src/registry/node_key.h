// NodeKey: an address split into zone, net, node and point once, with each part read as
// a number once, so that the registry compares held nodes without splitting or parsing
// again. Comparing two keys gives exactly what CompareNodes (node_order.h) gives for the
// two address texts within one domain.
//
// Most addresses also have an OrderKey: one 64-bit number whose order is that of the
// addresses, for addresses whose parts are all small numbers or empty.
#ifndef VANTROPE_REGISTRY_NODE_KEY_H_
#define VANTROPE_REGISTRY_NODE_KEY_H_

#include <cstdint>

#include "text/str255.h"

namespace vantrope {

// The parts refer to the address bytes by offset and length, so a key never holds text
// of its own; the caller keeps the address next to it.
struct NodeKey {
  static constexpr int kParts = 4;  // zone, net, node, point
  static constexpr std::uint8_t kNumberFlag = 0x80;

  std::int32_t values[kParts];   // the number of a part that is one, 0 otherwise
  std::uint8_t offsets[kParts];  // where the part's text starts in the address
  std::uint8_t lengths[kParts];  // its length (at most 25), kNumberFlag added for a number

  bool IsNumber(int part) const { return (lengths[part] & kNumberFlag) != 0; }
  int Length(int part) const { return lengths[part] & ~kNumberFlag; }
};

NodeKey MakeNodeKey(const Str255& address);

// -1, 0 or 1, comparing the addresses whose bytes are given with their keys.
int CompareNodeKeys(const unsigned char* address_a, const NodeKey& a,
                    const unsigned char* address_b, const NodeKey& b);

// Sixteen bits per part, zone first: 0 for an empty part, the value + 1 for a number from
// 0 to kLargestOrderedPart. Two addresses that both have one compare as their OrderKeys
// do: an empty part is never a number and sorts before every other part, and numbers
// compare as numbers.
inline constexpr std::uint64_t kNoOrderKey = ~std::uint64_t{0};
inline constexpr std::int32_t kLargestOrderedPart = 65533;
std::uint64_t OrderKey(const NodeKey& key);

// -1, 0 or 1: unsigned bytes, then length.
int CompareByteTexts(const unsigned char* a, int length_a, const unsigned char* b, int length_b);

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_NODE_KEY_H_
