/*
 * Splits an address text into zone, net, node and point, and orders two nodes by domain and then
 * by these parts, where the first difference decides. TestAddress stands apart: it parses strictly
 * into the numeric NodeAddress and aborts on texts that SplitAddress would split into empty parts.
 */
#include "testing/node_order.h"

#include <cstdint>
#include <cstdlib>

#include "text/parse_integer.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

Str255 FirstBytes(const Str255& text) {
  return SubText(text, 1, kAddressPartLength);
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

}  // namespace

AddressParts SplitAddress(const Str255& address) {
  AddressParts parts;
  parts.zone = FirstBytes(ExtractField(address, 0, ':', true));
  // The cut comes before the split, so net, node and point share 25 bytes. "2:250/100.7" leaves
  // "250/100.7" here, then "100.7" as node_text.
  const Str255 rest = FirstBytes(ExtractField(address, 1, ':', false));
  const Str255 node_text = ExtractField(rest, 1, '/', false);
  parts.point = ExtractField(node_text, 1, '.', false);
  parts.net = ExtractField(rest, 0, '/', true);
  parts.node = ExtractField(node_text, 0, '.', true);
  return parts;
}

int CompareComponent(const Str255& x, const Str255& y) {
  const ParsedInteger a = ParseInteger(x);
  const ParsedInteger b = ParseInteger(y);
  // Comparing instead of subtracting avoids overflow for values far apart.
  if (a.Ok() && b.Ok()) return (a.value > b.value) - (a.value < b.value);
  return Sign(Compare(x, y));
}

int CompareNodes(const Str255& domain_a, const Str255& address_a, const Str255& domain_b,
                 const Str255& address_b) {
  const int domains = Sign(Compare(domain_a, domain_b));
  if (domains != 0) return domains;
  const AddressParts a = SplitAddress(address_a);
  const AddressParts b = SplitAddress(address_b);
  int r = CompareComponent(a.zone, b.zone);
  if (r == 0) r = CompareComponent(a.net, b.net);
  if (r == 0) r = CompareComponent(a.node, b.node);
  if (r == 0) r = CompareComponent(a.point, b.point);
  return r;
}

NodeAddress TestAddress(std::string_view text) {
  NodeAddress address;
  std::uint16_t* const parts[] = {&address.zone, &address.net, &address.node, &address.point};
  const char separators[] = {':', '/', '.', '\0'};
  int part = 0;
  std::uint32_t value = 0;
  bool digits = false;
  // Runs one step past the end, where '\0' stands for the end, so the last part is stored by the
  // same code.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char byte = i < text.size() ? text[i] : '\0';
    if (byte >= '0' && byte <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(byte - '0');
      digits = true;
      // Tested after each digit, so value stays far below the 32-bit limit.
      if (value > 65535) std::abort();
      continue;
    }
    // The text may end after the node or the point, not earlier.
    const bool ends_part = byte == separators[part] || (byte == '\0' && part >= 2);
    if (!digits || !ends_part) std::abort();
    *parts[part++] = static_cast<std::uint16_t>(value);
    value = 0;
    digits = false;
    if (byte == '\0') break;
  }
  if (part < 3) std::abort();
  return address;
}

}  // namespace vantrope
