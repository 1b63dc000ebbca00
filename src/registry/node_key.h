// NodeKey: an address in the form the list readers make, zone ":" net "/" node with
// "." point for a point, read once into one 64-bit number whose order is the registry's
// order of addresses within a domain (CompareNodes, node_order.h), so that the registry
// compares numbers only.
#ifndef VANTROPE_REGISTRY_NODE_KEY_H_
#define VANTROPE_REGISTRY_NODE_KEY_H_

#include <cstdint>

#include "text/str255.h"

namespace vantrope {

// Sixteen bits per part, zone first, then net, node and point; point 0 for a node, which
// so sorts before its points. True with the key when every part is an address number in
// its plain form (text/address_number.h) and a point is not 0; false for any other text,
// for which no key would agree with CompareNodes.
bool MakeNodeKey(const Str255& address, std::uint64_t* key);

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_NODE_KEY_H_
