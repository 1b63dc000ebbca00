/*
 * Runs one fuzz input through a list reader and the node file writer and checks the results
 * against plain reference rules. TakeSettings turns the input's first bytes into settings; the
 * bytes after them are the list, written to the scratch folder. RunListFuzz first checks
 * properties that must hold for any bytes, then has ThreadedRun repeat the work in tiny chunks and
 * demands identical output. Last, unless the input may be an archive, it replays the reference
 * reader's offers into a second registry and compares the two. Require aborts at the first
 * failure, so later checks rely on earlier ones.
 */
#include "list_fuzz_run.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "config/configuration.h"
#include "fuzz_support.h"
#include "io/console.h"
#include "io/line_reader.h"
#include "lists/host_extractor.h"
#include "lists/list_line.h"
#include "lists/list_readers.h"
#include "nodefile/node_file_writer.h"
#include "nodefile/node_line_template.h"
#include "registry/node_registry.h"
#include "testing/node_order.h"
#include "text/str255.h"

namespace vantrope::fuzz {
namespace {

// Settings texts are the user's own and free of blanks and control bytes here, except for
// the FORMATs that hold blanks on purpose (those lines are checked field by field).
const char* const kDomains[] = {"fidonet", "FidoNet", "", "%hostname%", "fsx.net"};
// The empty text stands for zone 0 in the reference; "65535" is the greatest address number and
// "65536" the first one past it.
const char* const kDefaultZones[] = {"2", "", "1", "65535", "0x10", "zone", "0052", "65536"};
const char* const kFormats[] = {
    "node %address%@%domain% %hostname% -",
    "%address%|%domain%|%hostname%",
    "",
    "%ADDRESS%%Hostname%%domain%%address%%hostname%%Address%%HOSTNAME%",
    "x",
};
// Null adds no pattern at all, while "" is added to the exclude list as an empty pattern.
const char* const kExcludes[] = {nullptr, "2:*", "*.?", "*", "2:5020/100", "", "?:*/1*"};

// The modulo makes any byte a valid index. Adding or moving table entries changes which settings a
// saved input selects.
template <typename T, std::size_t N>
const T& Pick(const T (&table)[N], std::uint8_t byte) {
  return table[byte % N];
}

struct RunSettings {
  Settings settings;
  Str255 domain;
  Str255 default_zone;
  const char* exclude = nullptr;
  bool pad_to_buffer_boundary = false;
  bool pad_crc_off = false;
  // Bytes between the start of the fuzzed list and the buffer boundary; meaningful only while
  // pad_to_buffer_boundary is set, as it is negative otherwise.
  int shift = 0;
};

// Reads header[0] to header[5], so the caller must supply at least six bytes.
RunSettings TakeSettings(const std::uint8_t* header) {
  RunSettings run;
  const std::uint8_t switches = header[0];
  run.settings.ADDRESSINSYSTEM = switches & 1;
  run.settings.ADDRESSINSYSTEMPNT = switches & 2;
  run.settings.ADDRESSINPHONE = switches & 4;
  run.settings.ADDRESSINIPFLAG = switches & 8;
  run.settings.USEASTERISKS = switches & 16;
  run.settings.USEASTERISKSPNT = switches & 32;

  run.domain = Pick(kDomains, header[1]);
  run.default_zone = Pick(kDefaultZones, header[2]);
  run.settings.FORMAT = Pick(kFormats, header[3]);
  run.exclude = Pick(kExcludes, header[4]);
  // One input in eight: the padding costs a 64 KiB line.
  run.pad_to_buffer_boundary = header[5] >= 224;
  run.pad_crc_off = switches & 64;
  // 224 gives 0 and 255 gives 248, in steps of 8.
  run.shift = (header[5] - 224) * 8;
  return run;
}

// The archive signatures a list reader treats apart from text; such input is not
// compared with the text reference.
bool LooksLikeArchive(std::string_view list) {
  // The size is tested first because substr throws when the offset lies beyond the end of a short
  // list.
  auto starts = [&](std::string_view signature, std::size_t offset = 0) {
    return list.size() >= offset + signature.size() &&
           list.substr(offset, signature.size()) == signature;
  };
  return starts(std::string_view("PK\x03\x04", 4)) || starts(std::string_view("PK\x05\x06", 4)) ||
         starts("\x60\xEA") || starts("-lh", 2) || starts(std::string_view("Rar!\x1A", 5)) ||
         (list.size() >= 2 && list[0] == 26 && list[1] >= 1 && list[1] <= 20);
}

// The text between the first two commas: "Host,5020,Name" gives "5020". Without a second comma it
// is the rest of the line, without a first one it is empty.
std::string FieldOne(const std::string& line) {
  const std::size_t first = line.find(',');
  if (first == std::string::npos) return std::string();
  const std::size_t second = line.find(',', first + 1);
  return line.substr(first + 1,
                     second == std::string::npos ? std::string::npos : second - first - 1);
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

// One offer as a list line makes it. Repeated and excluded addresses stay in the list of offers,
// since dealing with them is left to the registry.
struct Offer {
  std::string address;
  Str255 host;
};

// The nodelist rules, written out plainly. A zone or net that is no address number is
// held as empty text, and no node is offered while either is empty.
std::vector<Offer> ReferenceNodelist(const std::vector<std::string>& lines,
                                     const std::string& default_zone, const Settings& settings) {
  // Hosts come from HostExtractor itself, so this reference tests which lines count and what
  // address they get, not the choice of host.
  const HostExtractor extractor(HostSources{settings.ADDRESSINPHONE, settings.ADDRESSINIPFLAG,
                                            settings.ADDRESSINSYSTEM, settings.USEASTERISKS});
  std::vector<Offer> offers;
  // A default zone that is no address number, such as "65536", leaves zone empty, so nothing is
  // offered until a Zone line brings a valid number.
  std::string zone = default_zone.empty() ? "0" : PlainAddressNumber(default_zone);
  // Nodes above the first Zone, Region or Host line belong to the net numbered like the zone: with
  // default zone 2, node 7 is 2:2/7.
  std::string net = zone;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    // Four bytes in any letter case decide, so "Region" and "REGI" are the same.
    const std::string head = Upper(line.substr(0, 4));
    if (head == "HOLD" || head == "DOWN") continue;
    std::string node = "0";
    if (head == "ZONE") {
      // A zone line also opens the net of the same number and is itself node 0: "Zone,2" gives
      // 2:2/0, and "Host,5020" below it gives 2:5020/0. A bad number empties both, which drops the
      // nodes below until a valid one follows.
      zone = net = PlainAddressNumber(FieldOne(line));
    } else if (head == "REGI" || head == "HOST") {
      net = PlainAddressNumber(FieldOne(line));
    } else {
      node = PlainAddressNumber(FieldOne(line));
    }
    if (zone.empty() || net.empty() || node.empty()) continue;
    const Str255 text = Str255::FromView(line);
    Str255 host;
    // A Zone, Region or Host line left out here has already changed zone and net, so the lines
    // below it still get the right address.
    if (!extractor.Extract(ListLine(text.View()), &host)) continue;
    offers.push_back({zone + ":" + net + "/" + node, host});
  }
  return offers;
}

// A Boss line's field 1 as zone ":" net "/" node in plain form, or empty when it is not
// exactly three address numbers with those separators.
std::string PlainBoss(const std::string& text) {
  const std::size_t colon = text.find(':');
  const std::size_t slash = text.find('/');
  // Without the order test, a slash before the colon would make the unsigned length of the net
  // part wrap round. Further separators need no test: in "2:5020/1.5" the node part is "1.5",
  // which is no number.
  if (colon == std::string::npos || slash == std::string::npos || slash < colon) return "";
  const std::string zone = PlainAddressNumber(text.substr(0, colon));
  const std::string net = PlainAddressNumber(text.substr(colon + 1, slash - colon - 1));
  const std::string node = PlainAddressNumber(text.substr(slash + 1));
  if (zone.empty() || net.empty() || node.empty()) return "";
  return zone + ":" + net + "/" + node;
}

// The pointlist rules, written out plainly.
std::vector<Offer> ReferencePointlist(const std::vector<std::string>& lines,
                                      const Settings& settings) {
  const HostExtractor extractor(HostSources{settings.ADDRESSINPHONE, settings.ADDRESSINIPFLAG,
                                            settings.ADDRESSINSYSTEMPNT, settings.USEASTERISKSPNT});
  std::vector<Offer> offers;
  std::string boss;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    // Unlike the nodelist keywords, this one is matched in exactly this letter case. A
    // "BOSS,2:5020/1" line is taken for a point line, fails as a number and leaves boss as it was.
    if (line.substr(0, 4) == "Boss") {
      // A bad address empties boss, so the points below are dropped rather than given to the boss
      // before.
      boss = PlainBoss(FieldOne(line));
      continue;
    }
    const std::string point = PlainAddressNumber(FieldOne(line));
    if (boss.empty() || point.empty() || point == "0") continue;
    const Str255 text = Str255::FromView(line);
    Str255 host;
    if (!extractor.Extract(ListLine(text.View()), &host)) continue;
    offers.push_back({boss + "." + point, host});
  }
  return offers;
}

struct HeldEntry {
  std::string address, domain, host;
  bool operator==(const HeldEntry&) const = default;
};

// The entries stay in walk order, so comparing two results compares the order of the registries as
// well as their contents.
std::vector<HeldEntry> HeldEntries(const NodeRegistry& registry) {
  std::vector<HeldEntry> entries;
  registry.Walk([&](const NodeEntry& entry) {
    entries.push_back({std::string(entry.Address.View()), std::string(entry.Domain.View()),
                       std::string(entry.Hostname.View())});
  });
  return entries;
}

void CheckNodeFile(const std::string& node_file, const Settings& settings,
                   const NodeRegistry& registry) {
  std::vector<std::string> lines;
  Require(SplitNodeFile(node_file, &lines), "the node file is made of CR LF ended lines",
          node_file);
  // Must come before the walk, which indexes lines once per entry without a bounds check.
  Require(static_cast<std::int32_t>(lines.size()) == registry.EntryCount(),
          "the node file has one line per held node");
  const bool format_is_safe = !HasBlankOrControlByte(settings.FORMAT.View());
  std::size_t index = 0;
  registry.Walk([&](const NodeEntry& entry) {
    const std::string& line = lines[index++];
    Require(line.size() <= 255, "a node file line holds at most 255 bytes", line);
    // The expected text comes from FormatNodeLine, so this tests that the lines are complete and
    // in order, not the template rules.
    Require(line == FormatNodeLine(settings.FORMAT, entry).View(),
            "the node file holds the formatted entries in registry order", line);
    if (format_is_safe) {
      Require(!HasBlankOrControlByte(line), "no blank or control byte reaches the node file", line);
    }
  });
}

// Console and node file of a run of the reader with its lines parsed as plan says.
std::pair<std::string, std::string> ThreadedRun(ListKindUnderTest kind, RunSettings& run,
                                                const ExcludeList& excludes,
                                                const ParsingPlan& plan,
                                                const std::string& folder) {
  // A copy, so that the new NODEFILE does not reach the caller's settings. Registry, console and
  // output names are separate too, which keeps the plain run's files intact for the comparison.
  Settings settings = run.settings;
  settings.NODEFILE = Str255::FromView(folder + "threaded_nodes");
  NodeRegistry registry(excludes);
  Console console;
  Require(console.CreateForWriting(Str255::FromView(folder + "threaded_console")),
          "the console file can be created");
  ListContext context{settings, registry, console};
  context.parsing = plan;
  if (kind == ListKindUnderTest::kNodelist) {
    NodelistReader("list", run.domain, run.default_zone, context);
  } else {
    PointlistReader("list", run.domain, context);
  }
  Require(NodeFileWriter(settings, registry, console), "the node file is written");
  // Closed after the writer, which also gets the console, and before the file is read back.
  Require(console.Close(), "the console file is complete");
  return {ReadWholeFile(folder + "threaded_console"), ReadWholeFile(folder + "threaded_nodes")};
}

}  // namespace

void RunListFuzz(ListKindUnderTest kind, const std::uint8_t* data, std::size_t size) {
  // Zero-filled: an input shorter than the header gets zeros for the missing bytes and an empty
  // list.
  std::uint8_t header[kListSettingsBytes] = {};
  const std::size_t header_size = size < kListSettingsBytes ? size : kListSettingsBytes;
  for (std::size_t i = 0; i < header_size; ++i)
    header[i] = data[i];
  RunSettings run = TakeSettings(header);
  const std::string_view fuzzed_list(reinterpret_cast<const char*>(data) + header_size,
                                     size - header_size);

  // A leading comment line that ends shift bytes before the line file's buffer boundary
  // puts the fuzzed bytes across a refill. Its first 255 bytes end in the CRC of the
  // fuzzed bytes (or one off it), then blanks fill it; so the check runs across the refill.
  std::string list;
  if (run.pad_to_buffer_boundary) {
    // The mask keeps the value within five digits; a CRC of 65535 put off by one becomes 00000.
    const unsigned crc = (ReferenceTextCrc(fuzzed_list) + (run.pad_crc_off ? 1u : 0u)) & 0xFFFF;
    char digits[6];
    std::snprintf(digits, sizeof digits, "%05u", crc);
    // 1 + 243 + 3 + 5 = 252 bytes, so the digits lie within the 255 bytes that count.
    list = ";" + std::string(243, 'p') + " : " + digits;
    // With the line break, the padding takes kBufferSize - shift bytes: at shift 0 the fuzzed
    // bytes begin exactly at the boundary, at shift 248 they begin 248 bytes before it.
    list += std::string(LineReader::kBufferSize - 1 - run.shift - list.size(), ' ') + "\n";
  }
  list += fuzzed_list;

  const std::string& folder = ScratchFolder();
  WriteWholeFile(folder + "list", list);
  Settings& settings = run.settings;
  settings.NODELISTPATH = Str255::FromView(folder);
  settings.NODEFILE = Str255::FromView(folder + "nodes");

  ExcludeList excludes;
  if (run.exclude != nullptr) excludes.push_back(run.exclude);
  NodeRegistry registry(excludes);
  Console console;
  Require(console.CreateForWriting(Str255::FromView(folder + "console")),
          "the console file can be created");
  ListContext context{settings, registry, console};
  const bool nodelist = kind == ListKindUnderTest::kNodelist;
  if (nodelist) {
    NodelistReader("list", run.domain, run.default_zone, context);
  } else {
    PointlistReader("list", run.domain, context);
  }
  Require(NodeFileWriter(settings, registry, console), "the node file is written");
  Require(console.Close(), "the console file is complete");

  const bool asterisk_allowed = nodelist ? settings.USEASTERISKS : settings.USEASTERISKSPNT;
  registry.Walk([&](const NodeEntry& entry) {
    Require(entry.Domain.View() == run.domain.View(), "every node carries its list's domain");
    Require(IsPlainAddress(entry.Address.View()),
            "every address is made of address numbers in plain form", entry.Address.View());
    RequireSafeHost(entry.Hostname.View(), asterisk_allowed);
  });
  Require(registry.EntryCount() + registry.Totals().excluded_nodes <= registry.Totals().total_nodes,
          "held and excluded nodes never outnumber the offers");
  CheckNodeFile(ReadWholeFile(folder + "nodes"), settings, registry);

  const std::string console_text = ReadWholeFile(folder + "console");
  // The same list parsed on several threads, in chunks of 1 to 64 bytes (so cut at every
  // kind of line, in a line, between CR and LF, in a line longer than a chunk, in front of
  // a SUB), gives the same console and node file byte for byte.
  const ParsingPlan plan{1 + static_cast<int>(size % 4), 1 + (size / 4) % 64};
  // The plan depends on the input's size alone, so a finding repeats: 103 bytes give 1 + 103 % 4 =
  // 4 and chunks of 1 + 25 % 64 = 26 bytes.
  Require(
      ThreadedRun(kind, run, excludes, plan, folder) ==
          std::make_pair(console_text, ReadWholeFile(folder + "nodes")),
      "a run in chunks of a few bytes, on one thread or several, writes what a plain run writes");
  // Behind the padding line a signature no longer stands at the start of the file, so such a list
  // is still compared as text.
  if (LooksLikeArchive(fuzzed_list) && !run.pad_to_buffer_boundary) return;

  // The count is the registry's own here; it is compared with the reference's number of offers
  // further down.
  std::string expected_console =
      std::string(nodelist ? "* parsing nodelist  : \"" : "* parsing pointlist : \"") + folder +
      "list\" [" + std::to_string(registry.Totals().total_nodes) + "]\r\n";
  if (ReferenceListCrc(list) == ReferenceCrc::kDiffers) {
    expected_console +=
        std::string(nodelist ? "? bad CRC in nodelist: \"" : "? bad CRC in pointlist: \"") +
        folder + "list\"\r\n";
  }
  Require(console_text == expected_console,
          "the console shows exactly the progress line, and the bad-CRC line where the "
          "reference finds the CRC differs",
          console_text);

  const std::vector<std::string> lines = ReferenceLines(list);
  const std::vector<Offer> offers =
      nodelist ? ReferenceNodelist(lines, run.default_zone.ToString(), settings)
               : ReferencePointlist(lines, settings);
  // The same excludes and the same registry code handle both sets of offers, so a difference below
  // comes from what the reader offered.
  NodeRegistry expected(excludes);
  for (const Offer& offer : offers)
    expected.OfferNode(TestAddress(offer.address), run.domain, offer.host);
  Require(registry.Totals().total_nodes == static_cast<std::int32_t>(offers.size()),
          "the reader makes every offer");
  Require(registry.Totals().excluded_nodes == expected.Totals().excluded_nodes,
          "the reader's offers meet the same exclusions");
  Require(HeldEntries(registry) == HeldEntries(expected),
          "the reader offers exactly the nodes the list rules give");
}

}  // namespace vantrope::fuzz
