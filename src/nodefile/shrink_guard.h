// MAXSHRINK's safety net for runs from a scheduler: before the node file is replaced, the
// number of lines the new one would hold is weighed against the old file's, and an old file
// that would lose too many of its lines is kept as it is.
#ifndef VANTROPE_NODEFILE_SHRINK_GUARD_H_
#define VANTROPE_NODEFILE_SHRINK_GUARD_H_

#include <cstdint>
#include <optional>

#include "config/configuration.h"
#include "io/console.h"
#include "text/str255.h"

namespace vantrope {

// The LF bytes in the named file; 0 when it cannot be opened or read to its end.
std::uint64_t CountLineFeeds(const Str255& name);

// True when new_lines * 100 < old_lines * (100 - percent): the new file would lose more
// than percent of the old one's lines.
bool ShrinksTooMuch(std::int64_t new_lines, std::uint64_t old_lines, int percent);

// True, after printing "! node file kept: " + the quoted NODEFILE + ": " + new_lines +
// " lines would replace " + the old line count, when NODEFILE names an existing regular
// file (or a symbolic link to one) that the new lines would shrink too much: by more than
// MAXSHRINK's percent where it is set, else to no line at all from at least one. Creates
// and changes nothing. counted_old_lines: the old file's line count where a read of it in
// this run took it already (ShowNodeFileChanges); else the file is counted here.
bool KeepOldNodeFile(const Settings& settings, std::int32_t new_lines,
                     std::optional<std::uint64_t> counted_old_lines, Console& console);

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_SHRINK_GUARD_H_
