/*
 * Checks command lines byte by byte as their pieces arrive, so that a line of any length is never
 * gathered whole. ReadNewFirstLine puts its own reader over the diff and goes from command to
 * command until one settles the first line.
 */
#include "nodediff/diff_commands.h"

#include <cstddef>
#include <limits>
#include <string_view>

namespace vantrope {

bool ReadDiffCommand(LineInput& diff, unsigned char* letter, std::uint64_t* count) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  constexpr auto kWholePiece = static_cast<std::size_t>(WholeLineReader::kBufferSize);
  *letter = 0;
  *count = 0;
  bool digits = false;
  bool line_ended = false;
  while (!line_ended) {
    const std::string_view piece = diff.ReadPiece(kWholePiece, &line_ended);
    for (const char c : piece) {
      const auto byte = static_cast<unsigned char>(c);
      if (*letter == 0) {
        if (byte != 'A' && byte != 'C' && byte != 'D') return false;
        *letter = byte;
      } else if (byte >= '0' && byte <= '9') {
        digits = true;
        // Tested before multiplying, as the product would wrap: 1844674407370955161 followed by 6
        // passes the largest count and gives kMost, and further digits keep it there.
        const std::uint64_t digit = byte - '0';
        *count = *count > (kMost - digit) / 10 ? kMost : *count * 10 + digit;
      } else {
        return false;
      }
    }
  }
  // A letter alone, or an empty line, is no command.
  return digits;
}

bool ReadNewFirstLine(ByteSource& diff, const LineFingerprint& old_first_line,
                      LineFingerprint* new_first_line) {
  constexpr auto kWholePiece = static_cast<std::size_t>(WholeLineReader::kBufferSize);
  ReaderLines reader(diff);
  if (!reader.BeginLine()) return false;  // the copy of the old first line
  bool deleted = false;
  while (reader.BeginLine()) {
    unsigned char letter = 0;
    std::uint64_t count = 0;
    if (!ReadDiffCommand(reader, &letter, &count)) return false;
    // "A0", "C0" and "D0" change nothing, so the next command decides.
    if (count == 0) continue;
    if (letter == 'D') {
      deleted = true;
    } else if (letter == 'C') {
      // The line kept would be a later one of the old list, which the diff does not hold. "D1"
      // then "A1" is still told, by the added line.
      if (deleted) return false;
      *new_first_line = old_first_line;
      return true;
    } else {
      if (!reader.BeginLine()) return false;
      *new_first_line = LineFingerprint{};
      bool line_ended = false;
      while (!line_ended)
        new_first_line->Add(reader.ReadPiece(kWholePiece, &line_ended));
      return !reader.Failed();
    }
  }
  return false;
}

}  // namespace vantrope
