/*
 * Takes a FidoNet address word apart from left to right and tests and compares domain names.
 * ParseBinkdAddress keeps the unread part of the word in one view, and TakeByte and TakeNumber
 * shorten that view only when they succeed, so after a failed TakeByte the next separator can be
 * tried at the same place. A word is accepted only when nothing is left over.
 */
#include "config/binkd_address.h"

#include <cstddef>

#include "text/address_number.h"

namespace vantrope {
namespace {

bool IsAsciiLetter(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool IsAsciiDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

char LowerAscii(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// Takes the digits at the start of rest as a FidoNet number.
bool TakeNumber(std::string_view& rest, std::uint16_t* number) {
  std::size_t digits = 0;
  while (digits < rest.size() && IsAsciiDigit(rest[digits]))
    ++digits;
  if (!ParseAddressNumber(rest.substr(0, digits), number)) return false;
  rest.remove_prefix(digits);
  return true;
}

bool TakeByte(std::string_view& rest, char byte) {
  if (rest.empty() || rest.front() != byte) return false;
  rest.remove_prefix(1);
  return true;
}

}  // namespace

bool IsBinkdDomainName(std::string_view name) {
  constexpr std::size_t kLongestDomain = 32;
  if (name.empty() || name.size() > kLongestDomain || !IsAsciiLetter(name.front())) return false;
  for (const char byte : name) {
    if (!IsAsciiLetter(byte) && !IsAsciiDigit(byte) && byte != '.' && byte != '-' && byte != '_') {
      return false;
    }
  }
  return true;
}

bool SameBinkdDomain(std::string_view a, std::string_view b) {
  // Unequal lengths are refused first, which also keeps b[i] within b in the loop.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool ParseBinkdAddress(std::string_view word, BinkdAddressWord* address) {
  *address = BinkdAddressWord();
  std::string_view rest = word;
  std::uint16_t number = 0;
  if (TakeByte(rest, '.')) {
    // .point
    return TakeNumber(rest, &address->point) && rest.empty();
  }
  if (TakeByte(rest, '/')) {
    // /node
    if (!TakeNumber(rest, &number)) return false;
    address->node = number;
    return rest.empty();
  }
  // The byte after the first number decides what it was: 2 is the zone in "2:5020/1", 5020 the net
  // in "5020/1", and 1 the node in "1.7".
  if (!TakeNumber(rest, &number)) return false;
  bool full = false;
  if (TakeByte(rest, ':')) {
    address->zone = number;
    if (!TakeNumber(rest, &number)) return false;
    address->net = number;
    if (!TakeByte(rest, '/')) return false;
    full = true;
  } else if (TakeByte(rest, '/')) {
    address->net = number;
  } else {
    address->node = number;
  }
  // The node is still open only after "net/" or "zone:net/"; a lone first number has already
  // filled it.
  if (!address->node.has_value()) {
    if (!TakeNumber(rest, &number)) return false;
    address->node = number;
  }
  if (TakeByte(rest, '.') && !TakeNumber(rest, &address->point)) {
    return false;
  }
  // Without a zone the "@" stays in rest, so "5020/1@fidonet" fails the last test.
  if (full && TakeByte(rest, '@')) {
    if (!IsBinkdDomainName(rest)) return false;
    address->domain = std::string(rest);
    return true;
  }
  return rest.empty();
}

}  // namespace vantrope
