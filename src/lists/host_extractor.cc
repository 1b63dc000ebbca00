#include "lists/host_extractor.h"

#include "text/parse_integer.h"

namespace vantrope {

constexpr CharClass kHostNameChars = CharClass::FromRanges("--..09AZaz");
constexpr CharClass kIpv6Chars = CharClass::FromRanges("09::AF[[]]af");
constexpr CharClass kZeroPhoneChars = CharClass::FromMembers("-.0");
constexpr CharClass kZeroChars = CharClass::FromMembers("0");

namespace {

// List fields the host may come from; the flags run from the seventh comma to the end.
constexpr int kSystemNameField = 2;
constexpr int kPhoneField = 5;
constexpr int kFlagsField = 7;

const Str255 kIbnMention = "IBN";
const Str255 kIbnFlag = "IBN:";
const Str255 kInaFlag = "INA:";
const Str255 kIpFlag = "IP:";
const Str255 kBracketPort = "]:";
const Str255 kDash = "-";
const Str255 kDot = ".";
const Str255 kAsterisk = "*";

// A blank, tab, zero byte or other control byte would split the node file line (or, for
// a zero byte, end a number early and let whatever follows it through), so a text that
// holds one is never a number here.
bool HoldsBlankOrControl(const Str255& text) {
  for (int i = 1; i <= text.Length(); ++i) {
    const unsigned char byte = text.At(i);
    if (byte < 33 || byte == 127) return true;
  }
  return false;
}

// ParseInteger alone skips leading blanks; these numbers must be bare.
bool ParsesBareInRange(const Str255& text, int low, int high) {
  if (HoldsBlankOrControl(text)) return false;
  const ParsedInteger number = ParseInteger(text);
  return number.Ok() && number.value >= low && number.value <= high;
}

// The sources after the IBN flag, in order of preference; the later ones only when switched on.
bool OtherSourceHost(const Settings& settings, const Str255& line, const Str255& flags,
                     bool system_name_switch, bool asterisk_switch, Str255* host) {
  if (FlagHost(kInaFlag, flags, host)) return true;
  if (settings.ADDRESSINPHONE && PhoneHost(line, host)) return true;
  if (settings.ADDRESSINIPFLAG && FlagHost(kIpFlag, flags, host)) return true;
  if (system_name_switch && SystemNameHost(line, host)) return true;
  if (asterisk_switch) {
    *host = kAsterisk;
    return true;
  }
  return false;
}

}  // namespace

Str255 FlagValue(const Str255& name, const Str255& flags) {
  const int position = Find(name, flags);
  if (position == 0) return Str255();
  return ExtractField(SubText(flags, position + name.Length(), Str255::kCapacity), 0, ',', true);
}

bool IsHostName(const Str255& candidate) {
  // A leading "-" would be read as an option by the mailer that reads the node file.
  if (candidate.Empty() || candidate.At(1) == '-') return false;
  if (FindByte('.', candidate) >= 2) return AllCharsIn(candidate, kHostNameChars);
  // No dot, or a dot first: only a bracketed IPv6 address that does not start with "::".
  return candidate.At(1) == '[' && FindByte(':', candidate) >= 3 && candidate.Last() == ']' &&
         AllCharsIn(candidate, kIpv6Chars);
}

bool IsValidPort(const Str255& text) {
  return ParsesBareInRange(text, 1, 65535);
}

bool FlagHost(const Str255& name, const Str255& flags, Str255* host) {
  if (Find(name, flags) == 0) return false;
  const Str255 candidate = FlagValue(name, flags);
  if (!IsHostName(candidate)) return false;
  *host = candidate;
  return true;
}

bool PhoneHost(const Str255& line, Str255* host) {
  const Str255 phone = ExtractField(line, kPhoneField, ',', true);
  if (phone.Empty() || phone.At(1) != '0') return false;
  if (AllCharsIn(phone, kZeroPhoneChars)) return false;  // 000-0-0-0-0 and the like
  const Str255 dotted = ReplaceAllNoCase(phone, kDash, kDot);
  if (!AllCharsIn(ExtractField(dotted, 0, '.', true), kZeroChars)) return false;
  for (int part = 1; part <= 4; ++part) {
    if (!ParsesBareInRange(ExtractField(dotted, part, '.', true), 0, 255)) return false;
  }
  if (!ExtractField(dotted, 5, '.', false).Empty()) return false;
  // The four parts as written; a fifth "." that ends the phone stays at the end.
  *host = ExtractField(dotted, 1, '.', false);
  return true;
}

bool SystemNameHost(const Str255& line, Str255* host) {
  const Str255 candidate = ExtractField(line, kSystemNameField, ',', true);
  if (!IsHostName(candidate)) return false;
  *host = candidate;
  return true;
}

bool HostExtractor::Extract(const Str255& line, bool system_name_switch, bool asterisk_switch,
                            Str255* host) const {
  const Str255 flags = ExtractField(line, kFlagsField, ',', false);
  // Any mention counts, also one inside another flag or a flag's value.
  if (Find(kIbnMention, flags) == 0) return false;

  bool host_still_needed = true;
  Str255 port;
  Str255 found;
  if (Find(kIbnFlag, flags) != 0) {
    const Str255 value = FlagValue(kIbnFlag, flags);
    Str255 candidate;
    bool has_port = false;
    if (const int bracket = Find(kBracketPort, value); bracket != 0) {
      candidate = SubText(value, 1, bracket);
      port = SubText(value, bracket + 2, Str255::kCapacity);
      has_port = true;
    } else if (!value.Empty() && value.At(1) == '[') {
      candidate = value;
    } else if (const int colon = FindByte(':', value); colon != 0) {
      candidate = SubText(value, 1, colon - 1);
      port = SubText(value, colon + 1, Str255::kCapacity);
      has_port = true;
    } else {
      candidate = value;
    }

    if (IsHostName(candidate)) {
      if (has_port && !IsValidPort(port)) return false;
      found = value;
      host_still_needed = false;
    } else {
      // A malformed IBN value leaves the line out even when other flags would give a host;
      // only a bare port lets the search go on, carrying the port along.
      if (has_port || !IsValidPort(candidate)) return false;
      port = candidate;
    }
  }

  if (host_still_needed) {
    if (!OtherSourceHost(settings_, line, flags, system_name_switch, asterisk_switch, &found)) {
      return false;
    }
    if (!port.Empty()) {
      found.AppendByte(':');
      found.Append(port);
    }
  }

  *host = found;
  return true;
}

}  // namespace vantrope
