// The node file checked against binkd's configuration, in the run's report after the
// totals: a domain of the written nodes that binkd cannot read (it would refuse its whole
// configuration) or does not know (it would never call those nodes), and a node file
// that binkd.cfg does not include (nobody would read it). Nothing here changes the exit
// status or what is written.
#ifndef VANTROPE_NODEFILE_BINKD_CHECK_H_
#define VANTROPE_NODEFILE_BINKD_CHECK_H_

#include "config/binkd_config.h"
#include "config/configuration.h"
#include "io/console.h"
#include "registry/node_registry.h"
#include "text/str255.h"

namespace vantrope {

// Whether the lines made from format name their nodes' domains ("%domain%", any case).
bool FormatNamesDomain(const Str255& format);

// Prints, for each domain of the registry's entries (letter case aside, named as first
// written, in walking order), "? binkd cannot read domain ..." or "? no "domain ..." line
// in binkd configuration ..." with its number of entries, when FORMAT names domains; then
// "? binkd configuration does not include the node file: " and the quoted NODEFILE when it
// is not empty and binkd does not include it.
void ReportBinkdCheck(const Settings& settings, const BinkdConfiguration& binkd,
                      const NodeRegistry& registry, Console& console);

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_BINKD_CHECK_H_
