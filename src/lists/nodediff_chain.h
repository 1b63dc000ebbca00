// Brings a list up to date with the nodediffs its NODEDIFF lines name, before it is read.
// The candidates (nodediff_candidates.h) are tried newest first: of those not yet tried
// whose first line equals the current list's first line, the first that applies
// (nodediff_source.h) is used, and the list it gives becomes the current list; this
// repeats until no untried candidate's first line matches. Each candidate is tried once.
// Every trial is a streaming pass over the current list and the diff, made before any line
// of its result reaches the reader; nothing is held whole and nothing is written to disk.
#ifndef VANTROPE_LISTS_NODEDIFF_CHAIN_H_
#define VANTROPE_LISTS_NODEDIFF_CHAIN_H_

#include <memory>
#include <vector>

#include "io/byte_source.h"
#include "io/console.h"
#include "text/str255.h"

namespace vantrope {

// Prints "* applying nodediff : " + the quoted path for each diff applied and
// "? cannot apply nodediff: " + the quoted path for each one tried that does not apply, in
// the order they were tried. Returns the text of the updated list, made as it is read
// (ahead, on a thread of its own), when at least one diff applied; null when none did and
// the list is to be read as it is. A list that is not a regular file (standard input, a
// pipe: it cannot be read twice), or that cannot be opened, unpacked or read to its end,
// takes no diffs and draws no line here. Candidates that cannot be opened, unpacked or read
// to their end are passed over without a word.
std::unique_ptr<ByteSource> ApplyNodediffs(const std::vector<Str255>& names,
                                           const Str255& nodelist_path, const Str255& list_path,
                                           Console& console);

}  // namespace vantrope

#endif  // VANTROPE_LISTS_NODEDIFF_CHAIN_H_
