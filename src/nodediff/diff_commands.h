// The commands of a nodediff, as its lines after the first read them: "A", "C" or "D" and
// a count of one or more digits, nothing else. Also what a diff's first command lines tell
// of the list it makes: its first line, where the diff alone says it.
#ifndef VANTROPE_NODEDIFF_DIFF_COMMANDS_H_
#define VANTROPE_NODEDIFF_DIFF_COMMANDS_H_

#include <cstdint>

#include "io/byte_source.h"
#include "nodediff/line_fingerprint.h"
#include "nodediff/line_input.h"

namespace vantrope {

// Reads the rest of the current line of diff as a command: true with its letter and
// count when it is one. A count too large to hold is more than any text has lines: it is
// given as the largest count there is.
bool ReadDiffCommand(LineInput& diff, unsigned char* letter, std::uint64_t* count);

// The first line of the list the diff makes of an old list whose first line is
// old_first_line, as far as the diff's own lines tell it: the first line its first "A"
// adds, or old_first_line itself when a "C" comes first and no line was deleted before it.
// False when they do not tell it (lines deleted before the first "C", a line that is no
// command, a text that ends or cannot be read first); the diff may still apply. Reads diff
// from its first byte up to that line, and leaves it unclosed.
bool ReadNewFirstLine(ByteSource& diff, const LineFingerprint& old_first_line,
                      LineFingerprint* new_first_line);

}  // namespace vantrope

#endif  // VANTROPE_NODEDIFF_DIFF_COMMANDS_H_
