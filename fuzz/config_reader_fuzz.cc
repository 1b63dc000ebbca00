// Fuzz target: the input as a configuration file for ReadConfiguration. A file that can
// be read is always accepted; no value holds a line break, a SUB or a "#"; one-word values
// hold no blank and the others neither begin nor end with one; NODELISTPATH ends in the
// separator; MAXSHRINK, when set, lies from 0 to 100, SHOWCHANGES from 0 to 9999; the
// console shows nothing but unknown-keyword lines, a warning for each default zone that is
// neither empty nor an address number, refused MAXSHRINK and SHOWCHANGES values, and the
// warning for a NODEDIFF line with no list line above it, and the warning for a line too
// long for the path keyword it begins with (only where some line passes 255 bytes); a
// NODEDIFF value is one whole value, never empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_reader.h"
#include "config/configuration.h"
#include "fuzz_support.h"
#include "io/console.h"
#include "platform/platform.h"
#include "text/str255.h"

namespace {

using vantrope::fuzz::Require;

void RequireValue(std::string_view value, bool one_word) {
  Require(value.find_first_of(std::string_view("\r\n\x1a#", 4)) == std::string_view::npos,
          "a value holds no line break, SUB or \"#\"", value);
  if (one_word) {
    Require(value.find(' ') == std::string_view::npos, "a one-word value holds no blank", value);
  } else if (!value.empty()) {
    Require(value.front() != ' ' && value.back() != ' ',
            "a value neither begins nor ends with a blank", value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = vantrope::fuzz::ScratchFolder();
  const std::string path = folder + "vantrope.cfg";
  vantrope::fuzz::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

  vantrope::Console console;
  Require(console.CreateForWriting(vantrope::Str255::FromView(folder + "console")),
          "the console file can be created");
  vantrope::Configuration configuration;
  Require(vantrope::ReadConfiguration(vantrope::Str255::FromView(path), configuration, console),
          "a configuration file that can be read is accepted");
  Require(console.Close(), "the console file is complete");

  const vantrope::Settings& settings = configuration.settings;
  RequireValue(settings.FORMAT.View(), false);
  RequireValue(settings.NODEFILE.View(), false);
  RequireValue(settings.BINKDCFG.View(), false);
  if (!settings.NODELISTPATH.Empty()) {
    Require(
        settings.NODELISTPATH.Last() == vantrope::platform::CurrentPlatform().DirectorySeparator(),
        "NODELISTPATH ends in the separator", settings.NODELISTPATH.View());
    RequireValue(settings.NODELISTPATH.View(), false);
  }
  if (settings.MAXSHRINK) {
    Require(*settings.MAXSHRINK >= 0 && *settings.MAXSHRINK <= 100, "MAXSHRINK lies from 0 to 100");
  }
  if (settings.SHOWCHANGES) {
    Require(*settings.SHOWCHANGES >= 0 && *settings.SHOWCHANGES <= 9999,
            "SHOWCHANGES lies from 0 to 9999");
  }
  std::vector<std::string> zone_warnings;
  for (const vantrope::SourceEntry& entry : configuration.sources) {
    RequireValue(entry.FileName.View(), true);
    const bool nodelist = entry.Kind == vantrope::SourceKind::kNodelist;
    RequireValue(entry.Domain.View(), nodelist);
    for (const vantrope::Str255& nodediff : entry.Nodediffs) {
      Require(!nodediff.Empty(), "an empty NODEDIFF value adds nothing");
      RequireValue(nodediff.View(), false);
    }
    if (!nodelist) {
      Require(entry.DefaultZone.Empty(), "a pointlist has no default zone");
      continue;
    }
    const std::string_view zone = entry.DefaultZone.View();
    RequireValue(zone, false);
    if (!zone.empty() && vantrope::fuzz::PlainAddressNumber(zone).empty()) {
      zone_warnings.push_back(
          ("? default zone is not a number: \"" + std::string(zone) + "\"").substr(0, 255));
    }
  }
  for (const vantrope::Str255& pattern : configuration.excludes)
    RequireValue(pattern.View(), false);

  std::vector<std::string> lines;
  const std::string console_text = vantrope::fuzz::ReadWholeFile(folder + "console");
  Require(vantrope::fuzz::SplitNodeFile(console_text, &lines),
          "the console is made of CR LF ended lines", console_text);
  constexpr std::string_view kUnknown = "? unknown configuration keyword: ";
  constexpr std::string_view kZone = "? default zone is not a number: ";
  constexpr std::string_view kBadPercent = "? MAXSHRINK needs a number from 0 to 100: \"";
  constexpr std::string_view kBadCount = "? SHOWCHANGES needs a number from 0 to 9999: \"";
  constexpr std::string_view kTooLong = "? configuration line too long: ";
  constexpr std::string_view kPathKeywords[] = {"NODELIST",     "POINTLIST", "NODEDIFF",
                                                "NODELISTPATH", "NODEFILE",  "BINKDCFG"};
  constexpr std::string_view kLoneNodediff =
      "? NODEDIFF needs a NODELIST or POINTLIST line above it";
  std::string lower_input(reinterpret_cast<const char*>(data), size);
  for (char& c : lower_input) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const bool holds_nodediff_keyword = lower_input.find("nodediff") != std::string::npos;
  std::size_t zone_warning = 0;
  for (const std::string& line : lines) {
    const std::string_view refused_head =
        std::string_view(line).substr(0, kBadPercent.size()) == kBadPercent ? kBadPercent
        : std::string_view(line).substr(0, kBadCount.size()) == kBadCount   ? kBadCount
                                                                            : std::string_view();
    if (!refused_head.empty()) {
      Require(line.size() <= 255, "a refused value's line is cut at 255 bytes", line);
      // The whole value and its closing quote, unless the cut took them.
      std::string_view value = std::string_view(line).substr(refused_head.size());
      if (line.size() < 255) {
        Require(!value.empty() && value.back() == '"', "a refused value is quoted", line);
        value.remove_suffix(1);
        RequireValue(value, false);
      }
      continue;
    }
    if (std::string_view(line).substr(0, kTooLong.size()) == kTooLong) {
      const std::string_view keyword = std::string_view(line).substr(kTooLong.size());
      bool known = false;
      for (const std::string_view path_keyword : kPathKeywords)
        known = known || keyword == path_keyword;
      Require(known, "a line too long is one of a keyword that takes a path", line);
      Require(size > 255, "a line too long needs more than 255 bytes of input", line);
      continue;
    }
    if (line == kLoneNodediff) {
      Require(holds_nodediff_keyword, "a NODEDIFF warning needs a NODEDIFF line", line);
      continue;
    }
    if (std::string_view(line).substr(0, kZone.size()) == kZone) {
      Require(zone_warning < zone_warnings.size() && line == zone_warnings[zone_warning++],
              "each default zone that is no number draws its warning, in order", line);
      continue;
    }
    Require(line.size() <= 255 && line.size() > kUnknown.size() &&
                std::string_view(line).substr(0, kUnknown.size()) == kUnknown,
            "the console shows only unknown keywords", line);
    const std::string_view keyword = std::string_view(line).substr(kUnknown.size());
    for (char c : keyword)
      Require(c != ' ' && !(c >= 'a' && c <= 'z'), "an unknown keyword is shown upper-cased", line);
  }
  Require(zone_warning == zone_warnings.size(), "no default zone warning is missing");
  return 0;
}
