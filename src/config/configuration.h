// The configuration of one run: the Settings record, the SourceList of nodelists and
// pointlists to read and the ExcludeList of address patterns to leave out. Filled once
// by the configuration reader, then only read; passed down to every stage as one context
// so that tests can build one directly.
//
// All of it is plain values: a Configuration made with no arguments is the empty one
// (texts empty, flags false, no sources, no patterns), it copies like any value and
// frees what it holds when it goes.
#ifndef VANTROPE_CONFIG_CONFIGURATION_H_
#define VANTROPE_CONFIG_CONFIGURATION_H_

#include <optional>
#include <vector>

#include "text/str255.h"

namespace vantrope {

// Each field bears the name of the keyword that sets it.
struct Settings {
  Str255 NODELISTPATH;           // prefix of every list file name; ends in the separator when set
  Str255 FORMAT;                 // template of one node file line
  Str255 NODEFILE;               // name of the node file; empty means standard output
  bool ADDRESSINSYSTEM = false;  // nodelist entries may take their host from the system name
  bool ADDRESSINSYSTEMPNT = false;  // the same for pointlist entries
  bool ADDRESSINPHONE = false;      // the host may come from the phone field
  bool ADDRESSINIPFLAG = false;     // the host may come from an "IP:" flag
  bool USEASTERISKS = false;        // a nodelist entry without a host is taken with "*"
  bool USEASTERISKSPNT = false;     // the same for pointlist entries
  // Percent of its lines the node file may lose before the old one is kept; none: no limit.
  std::optional<int> MAXSHRINK;
  // How many added and how many removed lines the change report lists; none: no report.
  std::optional<int> SHOWCHANGES;
  // binkd's configuration, against which the node file is checked; empty: no check.
  Str255 BINKDCFG;
};

// The SHOWCHANGES count when the keyword stands alone.
constexpr int kDefaultShownChanges = 20;

// Which reader a source goes to: the keyword of its configuration line.
enum class SourceKind { kNodelist, kPointlist };

// One NODELIST or POINTLIST line.
struct SourceEntry {
  SourceKind Kind = SourceKind::kNodelist;
  Str255 FileName;
  Str255 Domain;
  // The zone a nodelist starts in (possibly empty); always empty for a pointlist.
  Str255 DefaultZone;
  // The names or patterns of the NODEDIFF lines below it, in configuration order.
  std::vector<Str255> Nodediffs;
};

// The sources in configuration order.
using SourceList = std::vector<SourceEntry>;

// The EXCLUDE patterns in configuration order, each as written (an empty one too).
using ExcludeList = std::vector<Str255>;

struct Configuration {
  Settings settings;
  SourceList sources;
  ExcludeList excludes;
};

}  // namespace vantrope

#endif  // VANTROPE_CONFIG_CONFIGURATION_H_
