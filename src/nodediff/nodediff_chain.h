// Brings a list up to date with the nodediffs its NODEDIFF lines name, before it is read.
// The candidates (nodediff_candidates.h) are tried newest first: of those not yet tried
// whose first line equals the current list's first line, the first that applies
// (nodediff_source.h) is used, and the list it gives becomes the current list; this
// repeats until no untried candidate's first line matches. Each candidate is tried once.
// The chain is worked out from the diffs' first lines and tried whole, in one streaming
// pass over the list and every diff on it (chain_trial.h), before any line of its result
// reaches the reader; a diff that fails costs one pass more. Nothing is held whole and
// nothing is written to disk.
#ifndef VANTROPE_NODEDIFF_NODEDIFF_CHAIN_H_
#define VANTROPE_NODEDIFF_NODEDIFF_CHAIN_H_

#include <memory>
#include <vector>

#include "io/byte_source.h"
#include "io/console.h"
#include "text/str255.h"

namespace vantrope {

// Prints "* applying nodediff : " + the quoted path for each diff applied and
// "? cannot apply nodediff: " + the quoted path for each one tried that does not apply or
// cannot be opened for its trial (too many open files, say), in the order they were tried.
// The list file and every diff applied stay open from their first read until the text
// returned goes, and every pass reads them through those handles, so a file removed or
// replaced meanwhile changes nothing. A candidate's first line is read only as far as it
// can still equal the list's. Returns the text to read: the updated list (made as it is
// read, from the list and the diffs side by side (chain_text.h), ahead on a thread of its
// own) or, when no diff applied, the list as it is. Null
// when there are no names, or the list is not a regular file (standard input, a pipe: it
// cannot be read twice) or cannot be opened or unpacked: the caller then reads it as any
// list. A list that cannot be read to its end takes no diffs and draws no line here.
// Candidates that cannot be opened, unpacked or read to their end when they are looked for
// are passed over without a word.
std::unique_ptr<ByteSource> ApplyNodediffs(const std::vector<Str255>& names,
                                           const Str255& nodelist_path, const Str255& list_path,
                                           Console& console);

}  // namespace vantrope

#endif  // VANTROPE_NODEDIFF_NODEDIFF_CHAIN_H_
