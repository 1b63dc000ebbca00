// The order of the node registry, written out step by step on address texts: domains as
// texts, then zone, net, node and point, each compared as a number where both are numbers
// and as a text otherwise. The registry itself compares the keys of node_address.h, which
// the list readers make; on their texts, these functions are the reference the keys are
// tested against.
#ifndef VANTROPE_TESTING_NODE_ORDER_H_
#define VANTROPE_TESTING_NODE_ORDER_H_

#include <string_view>

#include "registry/node_address.h"
#include "text/str255.h"

namespace vantrope {

// The four parts of an address, each at most 25 bytes.
struct AddressParts {
  Str255 zone;
  Str255 net;
  Str255 node;
  Str255 point;
};

inline constexpr int kAddressPartLength = 25;

AddressParts SplitAddress(const Str255& address);

// -1, 0 or 1.
int CompareComponent(const Str255& x, const Str255& y);

// -1, 0 or 1: by domain text, then by the four address parts.
int CompareNodes(const Str255& domain_a, const Str255& address_a, const Str255& domain_b,
                 const Str255& address_b);

// The NodeAddress of a text zone ":" net "/" node with an optional "." point, for tests
// that write their addresses as texts. Aborts the test program on any other text.
NodeAddress TestAddress(std::string_view text);

}  // namespace vantrope

#endif  // VANTROPE_TESTING_NODE_ORDER_H_
