// The configuration of one run: the Settings record, the SourceList of nodelists and
// pointlists to read and the ExcludeList of address patterns to leave out. Filled once
// by the configuration reader, then only read; passed down to every stage as one context
// so that tests can build one directly.
#ifndef VANTROPE_CONFIG_CONFIGURATION_H_
#define VANTROPE_CONFIG_CONFIGURATION_H_

#include <optional>
#include <vector>

#include "text/owned_text.h"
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
};

// One NODELIST or POINTLIST line. Only a nodelist has a DefaultZone (possibly empty).
struct SourceEntry {
  OwnedText FileName;
  OwnedText Domain;
  std::optional<OwnedText> DefaultZone;

  bool IsNodelist() const { return DefaultZone.has_value(); }
};

// The sources in configuration order; owns their texts.
class SourceList {
 public:
  SourceList() { entries_.reserve(10); }
  void AppendNodelist(const Str255& file_name, const Str255& domain, const Str255& default_zone);
  void AppendPointlist(const Str255& file_name, const Str255& domain);
  const std::vector<SourceEntry>& Entries() const { return entries_; }
  void Release();

 private:
  TextArena texts_;
  std::vector<SourceEntry> entries_;
};

// The EXCLUDE patterns in configuration order; owns them.
class ExcludeList {
 public:
  ExcludeList() { patterns_.reserve(10); }
  void Append(const Str255& pattern);
  const std::vector<OwnedText>& Patterns() const { return patterns_; }
  void Release();

 private:
  TextArena texts_;
  std::vector<OwnedText> patterns_;
};

struct Configuration {
  Settings settings;
  SourceList sources;
  ExcludeList excludes;
};

}  // namespace vantrope

#endif  // VANTROPE_CONFIG_CONFIGURATION_H_
