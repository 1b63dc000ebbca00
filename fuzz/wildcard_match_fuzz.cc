// Fuzz target: a text and a pattern for WildcardMatch, which must agree with a plain
// dynamic-programming matcher (and, through the fuzzer's time limit, end quickly).
// Input: a mode byte (raw bytes or a small alphabet that makes matches likely), the text's
// length, the text, then the pattern.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/str255.h"
#include "text/wildcard_match.h"

namespace {

std::string InAlphabet(std::string_view bytes, std::string_view alphabet) {
  std::string result;
  for (unsigned char byte : bytes)
    result += alphabet[byte % alphabet.size()];
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t mode = data[0] % 3;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t text_length = data[1] < rest.size() ? data[1] : rest.size();
  std::string text(rest.substr(0, text_length));
  std::string pattern(rest.substr(text_length));
  if (mode == 1) {
    text = InAlphabet(text, "ab*?");
    pattern = InAlphabet(pattern, "ab*?");
  } else if (mode == 2) {
    text = InAlphabet(text, "0123456789:/.");
    pattern = InAlphabet(pattern, "0123456789:/.*?");
  }
  const vantrope::Str255 text_value = vantrope::Str255::FromView(text);
  const vantrope::Str255 pattern_value = vantrope::Str255::FromView(pattern);
  const bool expected =
      vantrope::fuzz::ReferenceWildcardMatch(text_value.View(), pattern_value.View());
  vantrope::fuzz::Require(vantrope::WildcardMatch(text_value, pattern_value) == expected,
                          "WildcardMatch agrees with plain anchored matching",
                          text_value.ToString() + " <- " + pattern_value.ToString());
  return 0;
}
