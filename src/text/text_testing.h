// Helpers for unit tests that work with byte texts: building texts of repeated bytes and
// showing any text readably (escaped bytes, long runs shortened) in a failing table row.
#ifndef VANTROPE_TEXT_TEXT_TESTING_H_
#define VANTROPE_TEXT_TEXT_TESTING_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "text/str255.h"

namespace vantrope::testing {

// count copies of byte.
inline std::string Repeat(char byte, std::size_t count) {
  return std::string(count, byte);
}

// The bytes as a C-like literal: printable ASCII as is, every other byte as \xNN, and a run
// of more than eight equal bytes as <count x 'byte'>, so that a 300-byte line stays short.
inline std::string Printable(std::string_view bytes) {
  std::string shown = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t run = 1;
    while (i + run < bytes.size() && bytes[i + run] == bytes[i])
      ++run;
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    char one[8];
    if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
      std::snprintf(one, sizeof one, "%c", byte);
    } else {
      std::snprintf(one, sizeof one, "\\x%02X", byte);
    }
    if (run > 8) {
      shown += "<" + std::to_string(run) + " x '" + one + "'>";
      i += run;
    } else {
      shown += one;
      ++i;
    }
  }
  return shown + "\"";
}

inline std::string Printable(const Str255& text) {
  return Printable(text.View());
}

}  // namespace vantrope::testing

#endif  // VANTROPE_TEXT_TEXT_TESTING_H_
