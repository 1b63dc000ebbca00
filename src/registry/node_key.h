// NodeKey: an address split into zone, net, node and point once, with each part read as
// a number once, so that the registry compares held nodes without splitting or parsing
// again. Comparing two keys gives exactly what CompareNodes (node_order.h) gives for the
// two address texts within one domain.
#ifndef VANTROPE_REGISTRY_NODE_KEY_H_
#define VANTROPE_REGISTRY_NODE_KEY_H_

#include <cstdint>

#include "text/str255.h"

namespace vantrope {

// The parts refer to the address bytes by offset and length, so a key never holds text
// of its own; the caller keeps the address next to it.
struct NodeKey {
  static constexpr int kParts = 4;  // zone, net, node, point

  std::int32_t values[kParts];   // the number of a part that is one, 0 otherwise
  std::uint8_t offsets[kParts];  // where the part's text starts in the address
  std::uint8_t lengths[kParts];  // its length, at most 25
  std::uint8_t numbers;          // bit i set when part i is a number

  bool IsNumber(int part) const { return (numbers >> part) & 1; }
};

NodeKey MakeNodeKey(const Str255& address);

// -1, 0 or 1, comparing the addresses whose bytes are given with their keys.
int CompareNodeKeys(const unsigned char* address_a, const NodeKey& a,
                    const unsigned char* address_b, const NodeKey& b);

// -1, 0 or 1: unsigned bytes, then length.
int CompareByteTexts(const unsigned char* a, int length_a, const unsigned char* b, int length_b);

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_NODE_KEY_H_
