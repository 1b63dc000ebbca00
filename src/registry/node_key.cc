#include "registry/node_key.h"

#include <algorithm>
#include <cstring>

#include "registry/node_order.h"
#include "text/parse_integer.h"

namespace vantrope {
namespace {

// Index of the first occurrence of byte in bytes[0, length), or length when absent.
int IndexOf(const unsigned char* bytes, int length, unsigned char byte) {
  int i = 0;
  while (i < length && bytes[i] != byte)
    ++i;
  return i;
}

void SetPart(NodeKey& key, int part, const unsigned char* address, int offset, int length) {
  key.offsets[part] = static_cast<std::uint8_t>(length == 0 ? 0 : offset);
  key.lengths[part] = static_cast<std::uint8_t>(length);
  key.values[part] = 0;
  if (length == 0) return;  // an empty part is never a number
  const unsigned char* bytes = address + offset;
  // Up to nine plain decimal digits cannot overflow and read as they look; everything
  // else (blanks, signs, base prefixes, zero bytes) goes to the one number reader.
  std::int32_t value = 0;
  int i = 0;
  if (length <= 9) {
    for (; i < length && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
      value = value * 10 + (bytes[i] - '0');
  }
  if (i < length) {
    const ParsedInteger parsed =
        ParseInteger(Str255::FromBytes(bytes, static_cast<std::size_t>(length)));
    if (!parsed.Ok()) return;
    value = parsed.value;
  }
  key.values[part] = value;
  key.lengths[part] = static_cast<std::uint8_t>(length | NodeKey::kNumberFlag);
}

}  // namespace

NodeKey MakeNodeKey(const Str255& address) {
  const unsigned char* bytes = address.Bytes();
  const int length = address.Length();
  NodeKey key{};
  const int colon = IndexOf(bytes, length, ':');
  SetPart(key, 0, bytes, 0, std::min(colon, kAddressPartLength));

  // Net, node and point come from the first bytes after the first colon only.
  const int rest = colon < length ? colon + 1 : length;
  const int rest_length = std::min(length - rest, kAddressPartLength);
  const int slash = IndexOf(bytes + rest, rest_length, '/');
  SetPart(key, 1, bytes, rest, slash);
  const int node_text = rest + std::min(slash + 1, rest_length);
  const int node_text_length = rest + rest_length - node_text;
  const int dot = IndexOf(bytes + node_text, node_text_length, '.');
  SetPart(key, 2, bytes, node_text, dot);
  const int point = node_text + std::min(dot + 1, node_text_length);
  SetPart(key, 3, bytes, point, node_text + node_text_length - point);
  return key;
}

int CompareByteTexts(const unsigned char* a, int length_a, const unsigned char* b, int length_b) {
  const int common = std::min(length_a, length_b);
  const int bytes = common == 0 ? 0 : std::memcmp(a, b, static_cast<std::size_t>(common));
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  return (length_a > length_b) - (length_a < length_b);
}

int CompareNodeKeys(const unsigned char* address_a, const NodeKey& a,
                    const unsigned char* address_b, const NodeKey& b) {
  for (int part = 0; part < NodeKey::kParts; ++part) {
    int r;
    if (a.IsNumber(part) && b.IsNumber(part)) {
      r = (a.values[part] > b.values[part]) - (a.values[part] < b.values[part]);
    } else {
      r = CompareByteTexts(address_a + a.offsets[part], a.Length(part), address_b + b.offsets[part],
                           b.Length(part));
    }
    if (r != 0) return r;
  }
  return 0;
}

std::uint64_t OrderKey(const NodeKey& key) {
  std::uint64_t order_key = 0;
  for (int part = 0; part < NodeKey::kParts; ++part) {
    std::uint64_t field = 0;
    if (key.IsNumber(part)) {
      if (key.values[part] < 0 || key.values[part] > kLargestOrderedPart) return kNoOrderKey;
      field = static_cast<std::uint64_t>(key.values[part]) + 1;
    } else if (key.Length(part) != 0) {
      return kNoOrderKey;
    }
    order_key = (order_key << 16) | field;
  }
  return order_key;
}

}  // namespace vantrope
