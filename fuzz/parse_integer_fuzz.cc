// Fuzz target: a text for ParseInteger, which must agree with a reference parser written
// here from the number rules: leading blanks and tabs, one sign, a base prefix, leading
// zeros, digits up to the limit of the base, a zero byte ending the digits.
// Input: a mode byte (raw bytes or an alphabet of number bytes), then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/parse_integer.h"
#include "text/str255.h"

namespace {

struct Reference {
  bool ok = false;
  std::int32_t value = 0;
};

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

Reference ReferenceParse(std::string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  if (n == 0) return {};
  while (i < n && (s[i] == ' ' || s[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i < n) {
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') {
      base = 16;
      ++i;
    } else if (s[i] == '%') {
      base = 2;
      ++i;
    } else if (s[i] == '&') {
      base = 8;
      ++i;
    } else if (s[i] == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
  }
  while (i + 1 < n && s[i] == '0')
    ++i;
  if (i >= n) return {};
  if (s[i] == '\0') {
    if (i > 0 && s[i - 1] == '0') return {true, 0};
    return {};
  }
  const std::uint64_t limit = base == 10 ? (negative ? 2147483648u : 2147483647u) : 4294967295u;
  std::uint64_t magnitude = 0;
  for (; i < n && s[i] != '\0'; ++i) {
    const int digit = Digit(s[i]);
    if (digit < 0 || digit >= base) return {};
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return {};
  }
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return {true, static_cast<std::int32_t>(bits)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    static constexpr std::string_view kAlphabet("0123456789abcdefABCDEFxX$%&+- \t\0", 33);
    for (char& c : text)
      c = kAlphabet[static_cast<unsigned char>(c) % kAlphabet.size()];
  }
  const vantrope::Str255 value = vantrope::Str255::FromView(text);
  const vantrope::ParsedInteger parsed = vantrope::ParseInteger(value);
  const Reference expected = ReferenceParse(value.View());
  using vantrope::fuzz::Require;
  Require(parsed.Ok() == expected.ok, "ParseInteger accepts exactly the numbers of the rules",
          value.View());
  if (parsed.Ok()) {
    Require(parsed.value == expected.value, "ParseInteger gives the value of the rules",
            value.View());
  } else {
    Require(parsed.value == 0, "a text that is no number gives the value 0", value.View());
    Require(parsed.code >= 1 && parsed.code <= value.Length() + 1,
            "a failure reports a position in or just past the text", value.View());
  }
  return 0;
}
