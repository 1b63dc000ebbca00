// SHOWCHANGES's report for runs from a scheduler, whose console output goes to the sysop:
// how many lines the new node file adds to the old one and how many it removes, and the
// first of them, so that links that came, went or moved show without keeping copies.
#ifndef VANTROPE_NODEFILE_CHANGE_REPORT_H_
#define VANTROPE_NODEFILE_CHANGE_REPORT_H_

#include <cstdint>
#include <optional>

#include "config/configuration.h"
#include "io/console.h"
#include "registry/node_registry.h"

namespace vantrope {

// When SHOWCHANGES is set and NODEFILE names a regular file (also through symbolic links)
// or nothing, prints "* added lines     : " and "* removed lines   : " with their numbers,
// then up to SHOWCHANGES removed lines ("- " and the line), "- ... N more" for the rest,
// and the added ones the same way with "+ ". The lines the registry gives are compared with
// the file as it is now; one that cannot be read to its end counts as empty. Standard
// output, the file it writes to, folders, devices and FIFOs get no report. Writes nothing
// but the report. When it read NODEFILE (a regular file), the LF bytes counted in that
// read, as CountLineFeeds counts them, so that KeepOldNodeFile need not read it again;
// else none.
std::optional<std::uint64_t> ShowNodeFileChanges(const Settings& settings,
                                                 const NodeRegistry& registry, Console& console);

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_CHANGE_REPORT_H_
