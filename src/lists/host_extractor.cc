#include "lists/host_extractor.h"

#include <bit>
#include <string_view>

#include "text/address_number.h"
#include "text/byte_scan.h"
#include "text/parse_integer.h"
#include "text/text_utils.h"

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

// The line's fields are looked at as views into it; only a host that is given back is
// copied out.
constexpr std::size_t kAbsent = std::string_view::npos;
constexpr std::string_view kIbnFlag = "IBN:";
constexpr std::string_view kInaFlag = "INA:";
constexpr std::string_view kIpFlag = "IP:";
constexpr std::string_view kBracketPort = "]:";
const Str255 kDash = "-";
const Str255 kDot = ".";
const Str255 kAsterisk = "*";

// ParseInteger alone skips leading blanks; these numbers must be bare. A blank, tab, zero
// byte or other control byte would split the node file line (or, for a zero byte, end a
// number early and let whatever follows it through), so a text that holds one is never a
// number here.
// high is at most 65535: plain decimal digits, what nearly every port and address part is,
// then need no more than the address number reader.
bool ParsesBareInRange(std::string_view text, int low, int high) {
  std::uint16_t plain = 0;
  if (ParseAddressNumber(text, &plain)) return plain >= low && plain <= high;
  if (HasBlankOrControlBytes(text)) return false;
  const ParsedInteger number = ParseInteger(Str255::FromView(text));
  return number.Ok() && number.value >= low && number.value <= high;
}

// The value of the flag name that begins at at in flags (up to the next comma); false when
// at is kAbsent, where the flag does not occur.
bool FlagValueAt(std::string_view name, std::string_view flags, std::size_t at,
                 std::string_view* value) {
  if (at == kAbsent) return false;
  *value = ExtractFieldView(flags.substr(at + name.size()), 0, ',', true);
  return true;
}

// Where the first "." of a text lies, and whether all its bytes are host name bytes.
struct NameScan {
  std::size_t first_dot;
  bool all_name_bytes;
};

#ifdef VANTROPE_BYTE_SCAN_SSE2
// The bits of the bytes of block that are in kHostNameChars: a digit or letter is one whose
// distance from "0" (or, in lower case, from "a") is small enough.
unsigned HostNameBits(__m128i block) {
  const __m128i from_zero = _mm_sub_epi8(block, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero);
  const __m128i from_a = _mm_sub_epi8(_mm_or_si128(block, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i letters = _mm_cmpeq_epi8(_mm_min_epu8(from_a, _mm_set1_epi8(25)), from_a);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digits, letters))) |
         EqualBits(block, '-') | EqualBits(block, '.');
}
#endif

NameScan ScanName(std::string_view text) {
#ifdef VANTROPE_BYTE_SCAN_SSE2
  // Sixteen bytes at a time, the last block ending with the text (over bytes already
  // looked at, which hold no dot when none was found yet).
  if (text.size() >= 16) {
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    NameScan scan{kAbsent, true};
    unsigned others = 0;
    for (std::size_t base = 0;; base += 16) {
      const std::size_t at = text.size() - base >= 16 ? base : text.size() - 16;
      const __m128i block = LoadBlock(bytes + at);
      const unsigned dots = EqualBits(block, '.');
      if (scan.first_dot == kAbsent && dots != 0)
        scan.first_dot = at + static_cast<unsigned>(std::countr_zero(dots));
      others |= ~HostNameBits(block) & 0xFFFFu;
      if (at + 16 == text.size()) break;
    }
    scan.all_name_bytes = others == 0;
    return scan;
  }
#endif
  return {text.find('.'), AllCharsInView(text, kHostNameChars)};
}

bool IsHostNameView(std::string_view candidate) {
  // A leading "-" would be read as an option by the mailer that reads the node file.
  if (candidate.empty() || candidate[0] == '-') return false;
  const NameScan scan = ScanName(candidate);
  if (scan.first_dot != kAbsent && scan.first_dot > 0) return scan.all_name_bytes;
  // No dot, or a dot first: only a bracketed IPv6 address that does not start with "::".
  const std::size_t colon = candidate.find(':');
  return candidate[0] == '[' && colon != kAbsent && colon >= 2 && candidate.back() == ']' &&
         AllCharsInView(candidate, kIpv6Chars);
}

// Sets host to the bytes of value, which lie outside it.
void SetHost(std::string_view value, Str255* host) {
  host->Clear();
  host->AppendBytes(value.data(), value.size());
}

// The value of the flag name that begins at at in flags, when it is a host name.
bool FlagHostAt(std::string_view name, std::string_view flags, std::size_t at, Str255* host) {
  std::string_view candidate;
  if (!FlagValueAt(name, flags, at, &candidate) || !IsHostNameView(candidate)) return false;
  SetHost(candidate, host);
  return true;
}

// PhoneHost on the phone field alone.
bool PhoneFieldHost(const Str255& phone, Str255* host) {
  if (phone.Empty() || phone.At(1) != '0') return false;
  if (AllCharsIn(phone, kZeroPhoneChars)) return false;  // 000-0-0-0-0 and the like
  const Str255 dotted = ReplaceAllNoCase(phone, kDash, kDot);
  if (!AllCharsIn(ExtractField(dotted, 0, '.', true), kZeroChars)) return false;
  for (int part = 1; part <= 4; ++part) {
    if (!ParsesBareInRange(ExtractFieldView(dotted.View(), part, '.', true), 0, 255)) return false;
  }
  if (!ExtractField(dotted, 5, '.', false).Empty()) return false;
  // The four parts as written; a fifth "." that ends the phone stays at the end.
  *host = ExtractField(dotted, 1, '.', false);
  return true;
}

// SystemNameHost on the system name alone.
bool SystemNameHostView(std::string_view candidate, Str255* host) {
  if (!IsHostNameView(candidate)) return false;
  SetHost(candidate, host);
  return true;
}

// The sources after the IBN flag, in order of preference; the later ones only when switched on.
bool OtherSourceHost(const HostSources& sources, const ListLine& line, const FlagMarks& marks,
                     Str255* host) {
  const std::string_view flags = marks.Flags();
  if (FlagHostAt(kInaFlag, flags, marks.FirstInaFlag(), host)) return true;
  if (sources.phone && PhoneFieldHost(Str255::FromView(line.Field(kPhoneField)), host)) {
    return true;
  }
  if (sources.ip_flag && FlagHostAt(kIpFlag, flags, marks.FirstIpFlag(), host)) return true;
  if (sources.system_name && SystemNameHostView(line.Field(kSystemNameField), host)) return true;
  if (sources.asterisk) {
    *host = kAsterisk;
    return true;
  }
  return false;
}

}  // namespace

Str255 FlagValue(const Str255& name, const Str255& flags) {
  std::string_view value;
  if (!FlagValueAt(name.View(), flags.View(), FindView(name.View(), flags.View()), &value)) {
    return Str255();
  }
  return Str255::FromView(value);
}

bool IsHostName(const Str255& candidate) {
  return IsHostNameView(candidate.View());
}

bool IsValidPort(const Str255& text) {
  return ParsesBareInRange(text.View(), 1, 65535);
}

bool FlagHost(const Str255& name, const Str255& flags, Str255* host) {
  return FlagHostAt(name.View(), flags.View(), FindView(name.View(), flags.View()), host);
}

bool PhoneHost(const Str255& line, Str255* host) {
  return PhoneFieldHost(ExtractField(line, kPhoneField, ',', true), host);
}

bool SystemNameHost(const Str255& line, Str255* host) {
  return SystemNameHostView(ExtractFieldView(line.View(), kSystemNameField, ',', true), host);
}

IbnValue ClassifyIbnValue(std::string_view value) {
  std::string_view candidate = value;
  std::string_view port;
  bool has_port = false;
  if (!value.empty() && value[0] == '[') {
    // A bracketed address, its port after "]:"; all host without one.
    if (const std::size_t bracket = FindView(kBracketPort, value); bracket != kAbsent) {
      candidate = value.substr(0, bracket + 1);
      port = value.substr(bracket + 2);
      has_port = true;
    }
  } else if (const std::size_t colon = value.find(':'); colon != kAbsent) {
    // Anything else splits at its first ":". A "]:" in it would end the host there
    // instead, but leaves no usable value either way: such a host is no host name.
    candidate = value.substr(0, colon);
    port = value.substr(colon + 1);
    has_port = true;
  }
  if (IsHostNameView(candidate)) {
    return !has_port || ParsesBareInRange(port, 1, 65535) ? IbnValue::kHost : IbnValue::kUnusable;
  }
  if (has_port || !ParsesBareInRange(candidate, 1, 65535)) return IbnValue::kUnusable;
  return IbnValue::kBarePort;
}

bool IsHostNameText(std::string_view candidate) {
  return IsHostNameView(candidate);
}

HostSources HostSources::ForNodelist(const Settings& settings) {
  return HostSources{settings.ADDRESSINPHONE, settings.ADDRESSINIPFLAG, settings.ADDRESSINSYSTEM,
                     settings.USEASTERISKS};
}

HostSources HostSources::ForPointlist(const Settings& settings) {
  return HostSources{settings.ADDRESSINPHONE, settings.ADDRESSINIPFLAG, settings.ADDRESSINSYSTEMPNT,
                     settings.USEASTERISKSPNT};
}

bool HostExtractor::Extract(const ListLine& line, Str255* host) const {
  return Extract(line, FlagMarks(line.FieldsFrom(kFlagsField)), host);
}

bool HostExtractor::Extract(const ListLine& line, const FlagMarks& marks, Str255* host) const {
  // Any mention counts, also one inside another flag or a flag's value.
  if (marks.FirstIbnMention() == kAbsent) return false;

  std::string_view port;
  std::string_view value;
  if (FlagValueAt(kIbnFlag, marks.Flags(), marks.FirstIbnFlag(), &value)) {
    switch (ClassifyIbnValue(value)) {
      case IbnValue::kHost:
        SetHost(value, host);
        return true;
      case IbnValue::kBarePort:
        port = value;  // the search goes on, carrying the port along
        break;
      case IbnValue::kUnusable:
        // A malformed IBN value leaves the line out even when other flags would give a host.
        return false;
    }
  }

  // port still points into line, which host is not.
  if (!OtherSourceHost(sources_, line, marks, host)) return false;
  if (!port.empty()) {
    host->AppendByte(':');
    host->AppendBytes(port.data(), port.size());
  }
  return true;
}

}  // namespace vantrope
