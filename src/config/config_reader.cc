#include "config/config_reader.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "io/console_message.h"
#include "io/line_reader.h"
#include "platform/platform.h"
#include "text/address_number.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

enum class Keyword {
  kNodelist,
  kPointlist,
  kExclude,
  kNodelistPath,
  kFormat,
  kNodeFile,
  kAddressInIpFlag,
  kAddressInPhone,
  kAddressInSystem,
  kAddressInSystemPnt,
  kUseAsterisks,
  kUseAsterisksPnt,
  kMaxShrink,
  kShowChanges,
  kNodediff,
  kBinkdCfg,
  kUnknown,
};

// name must be in upper case, because LookUp compares it with a keyword already upper-cased.
struct KeywordName {
  const char* name;
  Keyword keyword;
};

// In the order the reader compares.
constexpr KeywordName kKeywords[] = {
    {"NODELIST", Keyword::kNodelist},
    {"POINTLIST", Keyword::kPointlist},
    {"EXCLUDE", Keyword::kExclude},
    {"NODELISTPATH", Keyword::kNodelistPath},
    {"FORMAT", Keyword::kFormat},
    {"NODEFILE", Keyword::kNodeFile},
    {"ADDRESSINIPFLAG", Keyword::kAddressInIpFlag},
    {"ADDRESSINPHONE", Keyword::kAddressInPhone},
    {"ADDRESSINSYSTEM", Keyword::kAddressInSystem},
    {"ADDRESSINSYSTEMPNT", Keyword::kAddressInSystemPnt},
    {"USEASTERISKS", Keyword::kUseAsterisks},
    {"USEASTERISKSPNT", Keyword::kUseAsterisksPnt},
    {"MAXSHRINK", Keyword::kMaxShrink},
    {"SHOWCHANGES", Keyword::kShowChanges},
    {"NODEDIFF", Keyword::kNodediff},
    {"BINKDCFG", Keyword::kBinkdCfg},
};

// The keywords whose value names a file or a folder: a line of theirs that the line rule
// would cut could name another file, so it is ignored whole instead.
constexpr Keyword kPathKeywords[] = {
    Keyword::kNodelist,     Keyword::kPointlist, Keyword::kNodediff,
    Keyword::kNodelistPath, Keyword::kNodeFile,  Keyword::kBinkdCfg,
};

bool TakesPath(Keyword keyword) {
  for (const Keyword path_keyword : kPathKeywords) {
    if (keyword == path_keyword) return true;
  }
  return false;
}

// Compares whole words, so NODELISTS does not match NODELIST, and NODELISTPATH is not taken for it
// either.
Keyword LookUp(const Str255& upper_keyword) {
  for (const KeywordName& entry : kKeywords) {
    if (upper_keyword == Str255(entry.name)) return entry.keyword;
  }
  return Keyword::kUnknown;
}

// What is left of the line with the blanks at its start removed.
Str255 Rest(const Str255& line) {
  return TrimSpaces(line, kTrimLeft);
}

// One or more digits (leading zeros allowed) worth at most highest; read without wrapping.
bool ParseBoundedNumber(const Str255& text, int highest, int* number) {
  const std::string_view digits = text.View();
  unsigned value = 0;
  // from_chars reports a number too large for unsigned as an error instead of wrapping it, and an
  // empty text as an error too. With "5%" it stops at the percent sign, so end falls short of the
  // text's end.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // An unsigned number takes no sign; its digits must be the whole text.
  if (error != std::errc() || end != digits.data() + digits.size() ||
      value > static_cast<unsigned>(highest)) {
    // number is left untouched on a refusal; callers rely on that to keep their starting value.
    return false;
  }
  *number = static_cast<int>(value);
  return true;
}

void CarryOut(Keyword keyword, const Str255& upper_keyword, Str255& line,
              Configuration& configuration, Console& console) {
  Settings& settings = configuration.settings;
  switch (keyword) {
    case Keyword::kNodelist: {
      const Str255 file_name = TakeWord(line);
      const Str255 domain = TakeWord(line);
      const Str255 default_zone = Rest(line);
      std::uint16_t zone = 0;
      if (!default_zone.Empty() && !ParseAddressNumber(default_zone.View(), &zone)) {
        WriteQuotedLine(console, "? default zone is not a number: ", default_zone,
                        MessageLength::kCutAt255);
      }
      configuration.sources.push_back(
          SourceEntry{SourceKind::kNodelist, file_name, domain, default_zone, {}});
      break;
    }
    case Keyword::kPointlist: {
      const Str255 file_name = TakeWord(line);
      configuration.sources.push_back(
          SourceEntry{SourceKind::kPointlist, file_name, Rest(line), Str255(), {}});
      break;
    }
    case Keyword::kExclude:
      configuration.excludes.push_back(Rest(line));
      break;
    case Keyword::kNodelistPath: {
      // The platform tells whether the value ends in its separator: on Windows the last
      // byte of a double-byte character may be 0x5C without being a backslash.
      const platform::Platform& system = platform::CurrentPlatform();
      settings.NODELISTPATH = Rest(line);
      if (!system.EndsInSeparator(settings.NODELISTPATH)) {
        settings.NODELISTPATH.AppendByte(system.DirectorySeparator());
      }
      break;
    }
    case Keyword::kFormat:
      settings.FORMAT = Rest(line);
      break;
    case Keyword::kNodeFile:
      settings.NODEFILE = Rest(line);
      break;
    case Keyword::kAddressInIpFlag:
      settings.ADDRESSINIPFLAG = true;
      break;
    case Keyword::kAddressInPhone:
      settings.ADDRESSINPHONE = true;
      break;
    case Keyword::kAddressInSystem:
      settings.ADDRESSINSYSTEM = true;
      break;
    case Keyword::kAddressInSystemPnt:
      settings.ADDRESSINSYSTEMPNT = true;
      break;
    case Keyword::kUseAsterisks:
      settings.USEASTERISKS = true;
      break;
    case Keyword::kUseAsterisksPnt:
      settings.USEASTERISKSPNT = true;
      break;
    case Keyword::kMaxShrink: {
      const Str255 value = Rest(line);
      int percent = 0;
      if (ParseBoundedNumber(value, 100, &percent)) {
        settings.MAXSHRINK = percent;
      } else {
        WriteQuotedLine(console, "? MAXSHRINK needs a number from 0 to 100: ", value,
                        MessageLength::kCutAt255);
      }
      break;
    }
    case Keyword::kShowChanges: {
      const Str255 value = Rest(line);
      int count = kDefaultShownChanges;
      if (value.Empty() || ParseBoundedNumber(value, 9999, &count)) {
        settings.SHOWCHANGES = count;
      } else {
        WriteQuotedLine(console, "? SHOWCHANGES needs a number from 0 to 9999: ", value,
                        MessageLength::kCutAt255);
      }
      break;
    }
    case Keyword::kNodediff: {
      // A diff belongs to the list line nearest above it.
      if (configuration.sources.empty()) {
        console.WriteText("? NODEDIFF needs a NODELIST or POINTLIST line above it");
        console.EndLine();
        break;
      }
      const Str255 name = Rest(line);
      if (!name.Empty()) configuration.sources.back().Nodediffs.push_back(name);
      break;
    }
    case Keyword::kBinkdCfg:
      settings.BINKDCFG = Rest(line);
      break;
    case Keyword::kUnknown:
      console.WriteText(Str255("? unknown configuration keyword: ") + upper_keyword);
      console.EndLine();
      break;
  }
}

}  // namespace

Str255 TakeWord(Str255& line) {
  line = TrimSpaces(line, kTrimLeft);
  // Positions count from 1, and 0 means that there is no blank.
  const int blank = FindByte(' ', line);
  if (blank == 0) {
    const Str255 word = line;
    // The whole line was the word, or there was none; either way nothing remains for the next
    // call.
    line.Clear();
    return word;
  }
  // Leading blanks are gone, so blank is at least 2 and the word is not empty. In "abc def" the
  // blank is at 4: the word is bytes 1 to 3, and deleting four bytes leaves "def".
  const Str255 word = SubText(line, 1, blank - 1);
  Delete(line, 1, blank);
  return word;
}

bool ReadConfiguration(const Str255& file_name, Configuration& configuration, Console& console) {
  LineReader file;
  if (!file.OpenForReading(file_name)) {
    WriteQuotedLine(console, "! cannot open configuration file: ", file_name,
                    MessageLength::kCutAt255);
    return false;
  }
  // Editors that save UTF-8 (Windows Notepad among them) may begin the file with a byte
  // order mark; it would make the first keyword unknown and lose its line.
  file.SkipLeadingBytes("\xEF\xBB\xBF");
  // Set while the NODEDIFF lines met belong to a list line that was ignored.
  bool list_line_ignored = false;
  while (!file.EndOfInput()) {
    Str255 line = TrimSpaces(file.ReadLine(), kTrimBoth);
    const bool line_cut = file.LastLineCut();
    if (line.Empty() || line.At(1) == '#') continue;
    const int comment = FindByte('#', line);
    if (comment != 0) {
      Cut(line, comment - 1);
      line = TrimSpaces(line, kTrimRight);
    }
    const Str255 upper_keyword = UpcaseText(TakeWord(line));
    const Keyword keyword = LookUp(upper_keyword);
    if (keyword == Keyword::kNodediff && list_line_ignored) continue;
    if (keyword == Keyword::kNodelist || keyword == Keyword::kPointlist) {
      list_line_ignored = line_cut;
    }
    if (line_cut && TakesPath(keyword)) {
      console.WriteText(Str255("? configuration line too long: ") + upper_keyword);
      console.EndLine();
      continue;
    }
    CarryOut(keyword, upper_keyword, line, configuration, console);
  }
  // A configuration read only in part could silently lose its EXCLUDE lines, so a read
  // failure counts as a configuration that could not be read.
  const bool read_failed = file.ReadFailed();
  file.Close();
  if (read_failed) {
    WriteQuotedLine(console, "! cannot read configuration file: ", file_name,
                    MessageLength::kCutAt255);
    return false;
  }
  return true;
}

bool ReadConfigurationNamed(std::string_view file_name, Configuration& configuration,
                            Console& console) {
  const Str255 name = Str255::FromView(file_name);
  // Cut to fit, the name could be another file's.
  if (file_name.size() > static_cast<std::size_t>(Str255::kCapacity)) {
    WriteQuotedLine(console, "! cannot open configuration file: ", name, MessageLength::kCutAt255);
    return false;
  }
  return ReadConfiguration(name, configuration, console);
}

}  // namespace vantrope
