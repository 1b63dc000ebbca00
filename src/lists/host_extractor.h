// HostExtractor: decides whether a nodelist or pointlist line takes part (its flags must
// mention "IBN") and works out the host the node file carries for it, from the "IBN:"
// value, the "INA:" flag, the phone field, the "IP:" flag, the system name, or "*", in
// that order of preference, the sources after "INA:" each switched on or off for the kind
// of list (HostSources). Its scans look at the line in place and copy out only the host
// they give.
// Checked against the tables of host_extractor_test.cc, and for a safe host on any line
// by fuzz/host_extractor_fuzz.cc; measured by bench/nodelist_bench.sh.
#ifndef VANTROPE_LISTS_HOST_EXTRACTOR_H_
#define VANTROPE_LISTS_HOST_EXTRACTOR_H_

#include <string_view>

#include "config/configuration.h"
#include "lists/flag_marks.h"
#include "lists/list_line.h"
#include "text/str255.h"
#include "text/text_utils.h"

namespace vantrope {

extern const CharClass kHostNameChars;   // - . 0-9 A-Z a-z
extern const CharClass kIpv6Chars;       // 0-9 : A-F [ ] a-f
extern const CharClass kZeroPhoneChars;  // - . 0
extern const CharClass kZeroChars;       // 0

// The text after the first occurrence of name in flags, cut before its first comma;
// empty when name does not occur.
Str255 FlagValue(const Str255& name, const Str255& flags);
// A dotted host name or IPv4 address, or a bracketed IPv6 address; never one that
// begins with "-".
bool IsHostName(const Str255& candidate);
// A whole number from 1 to 65535, with no blank or control byte in its text.
bool IsValidPort(const Str255& text);
// Each source below gives true with its host, or false and leaves host untouched.
// The value of the flag name ("INA:" or "IP:") when it is a host name.
bool FlagHost(const Str255& name, const Str255& flags, Str255* host);
// An IPv4 address written as a phone number: 000-192-0-2-1 gives 192.0.2.1.
bool PhoneHost(const Str255& line, Str255* host);
// The system name (field 2) when it is a host name.
bool SystemNameHost(const Str255& line, Str255* host);

// What the value of an "IBN:" flag gives: a host (with a valid port or none; the host is
// then the whole value as written), a bare port for a host found elsewhere, or nothing.
enum class IbnValue { kHost, kBarePort, kUnusable };
IbnValue ClassifyIbnValue(std::string_view value);
// IsHostName on a view.
bool IsHostNameText(std::string_view candidate);

// The sources after "INA:" that may give a host, fixed for one kind of list: the phone
// and the "IP:" flag are switched alike for both, the system name and "*" each by a
// setting of its own for nodelists and for pointlists.
struct HostSources {
  bool phone = false;        // ADDRESSINPHONE
  bool ip_flag = false;      // ADDRESSINIPFLAG
  bool system_name = false;  // ADDRESSINSYSTEM, or ADDRESSINSYSTEMPNT for a pointlist
  bool asterisk = false;     // USEASTERISKS, or USEASTERISKSPNT for a pointlist

  static HostSources ForNodelist(const Settings& settings);
  static HostSources ForPointlist(const Settings& settings);
};

class HostExtractor {
 public:
  explicit HostExtractor(const HostSources& sources) : sources_(sources) {}

  // True with the node's host, or false when the line is left out (host untouched).
  bool Extract(const ListLine& line, Str255* host) const;
  // The same with the marks of the line's flags (from the seventh comma on) made already.
  bool Extract(const ListLine& line, const FlagMarks& marks, Str255* host) const;

 private:
  const HostSources sources_;
};

}  // namespace vantrope

#endif  // VANTROPE_LISTS_HOST_EXTRACTOR_H_
