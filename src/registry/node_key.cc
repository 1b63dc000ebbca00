#include "registry/node_key.h"

namespace vantrope {
namespace {

// Reads the digits from *at on as an address number in plain form: one to five digits,
// no leading zero, at most 65535. *at is then the place of the first byte after them.
bool ReadPart(const unsigned char* bytes, int length, int* at, std::uint64_t* value) {
  const int start = *at;
  std::uint64_t number = 0;
  int i = start;
  for (; i < length && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
    if (i - start == 5) return false;
    number = number * 10 + (bytes[i] - '0');
  }
  if (i == start || (bytes[start] == '0' && i - start > 1) || number > 65535) return false;
  *at = i;
  *value = number;
  return true;
}

bool Separator(const unsigned char* bytes, int length, int* at, unsigned char separator) {
  if (*at == length || bytes[*at] != separator) return false;
  ++*at;
  return true;
}

}  // namespace

bool MakeNodeKey(const Str255& address, std::uint64_t* key) {
  const unsigned char* bytes = address.Bytes();
  const int length = address.Length();
  int at = 0;
  std::uint64_t zone, net, node;
  std::uint64_t point = 0;
  if (!ReadPart(bytes, length, &at, &zone) || !Separator(bytes, length, &at, ':') ||
      !ReadPart(bytes, length, &at, &net) || !Separator(bytes, length, &at, '/') ||
      !ReadPart(bytes, length, &at, &node)) {
    return false;
  }
  if (at < length) {
    if (!Separator(bytes, length, &at, '.') || !ReadPart(bytes, length, &at, &point) ||
        point == 0 || at < length) {
      return false;
    }
  }
  *key = zone << 48 | net << 32 | node << 16 | point;
  return true;
}

}  // namespace vantrope
