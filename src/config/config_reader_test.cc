/*
 * Runs the configuration reader on small files written to a temporary folder and compares the
 * whole outcome with what each case expects: settings, list sources, exclude patterns and the
 * exact console bytes. The reader's own types are first turned into plain views, which GoogleTest
 * can compare and print. Reading adds to a Configuration, so the table tests put in a fresh one
 * before each case, while the tests about accumulation and failed opens let the earlier contents
 * stand. The console goes to a file of its own, which is closed before its bytes are read back.
 * TakeWord is tested by itself at the end, on text in memory.
 */
#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;
using testing::Repeat;
using testing::TempFolder;

// The configuration as plain values, so that a whole outcome compares and prints at once.
struct SettingsView {
  // The defaults stand for a fresh configuration, so a case names only what it expects to change.
  // Designated initialisers must follow the order of declaration, and ViewOf fills the members by
  // position: moving one means changing both.
  std::string nodelist_path{};
  std::string format{};
  std::string node_file{};
  bool address_in_system = false;
  bool address_in_system_pnt = false;
  bool address_in_phone = false;
  bool address_in_ip_flag = false;
  bool use_asterisks = false;
  bool use_asterisks_pnt = false;
  // Unset is not the same as 0: "MAXSHRINK 0" gives 0, while a refused value such as "101" on a
  // fresh configuration leaves this empty.
  std::optional<int> max_shrink{};
  std::optional<int> show_changes{};
  std::string binkd_cfg{};
  // A new member joins this comparison by itself, but ViewOf and PrintTo must be extended by hand.
  bool operator==(const SettingsView&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingsView. The flags print as six digits, 0 or 1, in the order system, system for points,
// phone, IP flag, asterisks, asterisks for points: ADDRESSINPHONE alone shows as 001000.
void PrintTo(const SettingsView& s, std::ostream* out) {
  *out << "{NODELISTPATH " << Printable(s.nodelist_path) << ", FORMAT " << Printable(s.format)
       << ", NODEFILE " << Printable(s.node_file) << ", flags " << s.address_in_system
       << s.address_in_system_pnt << s.address_in_phone << s.address_in_ip_flag << s.use_asterisks
       << s.use_asterisks_pnt << ", MAXSHRINK "
       << (s.max_shrink ? std::to_string(*s.max_shrink) : "unset") << ", SHOWCHANGES "
       << (s.show_changes ? std::to_string(*s.show_changes) : "unset") << ", BINKDCFG "
       << Printable(s.binkd_cfg) << "}";
}

SettingsView ViewOf(const Settings& s) {
  // Filled by position: six bools stand side by side, so two of them swapped would still compile
  // and only the flag cases would show it.
  return {
      s.NODELISTPATH.ToString(), s.FORMAT.ToString(), s.NODEFILE.ToString(), s.ADDRESSINSYSTEM,
      s.ADDRESSINSYSTEMPNT,      s.ADDRESSINPHONE,    s.ADDRESSINIPFLAG,     s.USEASTERISKS,
      s.USEASTERISKSPNT,         s.MAXSHRINK,         s.SHOWCHANGES,         s.BINKDCFG.ToString()};
}

// The kind of list has no member of its own; whether default_zone is present tells it. In a case,
// {} as the third value therefore means a pointlist, and "" a nodelist line that gave no zone.
struct SourceView {
  std::string file_name;
  std::string domain;
  std::optional<std::string> default_zone;  // absent for a pointlist
  std::vector<std::string> nodediffs{};
  bool operator==(const SourceView&) const = default;
};

// Shows "no zone" for an absent zone and a quoted or otherwise printable text for an empty one, so
// that a mix-up of the two list kinds can be told from the failure message.
void PrintTo(const SourceView& s, std::ostream* out) {
  *out << "{" << Printable(s.file_name) << ", " << Printable(s.domain) << ", "
       << (s.default_zone ? Printable(*s.default_zone) : "no zone");
  for (const std::string& name : s.nodediffs)
    *out << ", diff " << Printable(name);
  *out << "}";
}

std::vector<SourceView> ViewOf(const SourceList& sources) {
  std::vector<SourceView> views;
  for (const SourceEntry& entry : sources) {
    // The zone starts absent and is filled in for a nodelist only; whatever a pointlist entry
    // holds in DefaultZone is not compared.
    SourceView view{entry.FileName.ToString(), entry.Domain.ToString(), {}};
    if (entry.Kind == SourceKind::kNodelist) view.default_zone = entry.DefaultZone.ToString();
    for (const Str255& name : entry.Nodediffs)
      view.nodediffs.push_back(name.ToString());
    views.push_back(view);
  }
  return views;
}

// Keeps order and duplicates, since the reader appends each EXCLUDE line as it comes: e1, e2, e1
// must stay three entries.
std::vector<std::string> ViewOf(const ExcludeList& excludes) {
  std::vector<std::string> views;
  for (const Str255& pattern : excludes)
    views.push_back(pattern.ToString());
  return views;
}

// GoogleTest builds a new fixture for each TEST_F, so folder and configuration start fresh there.
// Within one test they are shared by all its reads, which is why a loop over cases has to reset
// configuration_ itself.
class ConfigReaderTest : public ::testing::Test {
 protected:
  // Reads a configuration file of these bytes; the result, with what the console received
  // in console_.
  bool ReadText(const std::string& bytes) {
    // The same file name is written again for each case, and Write gives back the path to open.
    return ReadNamed(folder_.Write("vantrope.cfg", bytes));
  }
  // Reads the file of that name into configuration_ without clearing it first. The checks are
  // EXPECT and not ASSERT because an ASSERT may stand only in a function that returns void.
  bool ReadNamed(const std::string& name) {
    Console console;
    const std::string console_path = folder_.Path("console.txt");
    EXPECT_TRUE(console.CreateForWriting(Str255::FromView(console_path)));
    const bool result = ReadConfiguration(Str255::FromView(name), configuration_, console);
    // Closed before the file is read back, so that the bytes compared are the finished output.
    EXPECT_TRUE(console.Close());
    console_ = TempFolder::Read(console_path);
    return result;
  }

  TempFolder folder_;
  Configuration configuration_;
  // What the latest read printed; each read replaces it, while configuration_ goes on growing.
  std::string console_;
};

// The cases fill these members by position, so their order is part of the table below.
struct ConfigCase {
  std::string file;
  SettingsView settings;
  std::vector<SourceView> sources;
  std::vector<std::string> excludes;
  std::string console;  // every line the reader printed, each ended by CR LF
};

// Takes the keyword as the reader prints it: already in upper case and, unlike the refused values
// below, without quotes.
std::string Warning(const std::string& keyword) {
  return "? unknown configuration keyword: " + keyword + "\r\n";
}

// Only a warning: the source entry is still added, with the zone text as written, so a case that
// expects this line expects the entry too.
std::string ZoneWarning(const std::string& zone) {
  return "? default zone is not a number: \"" + zone + "\"\r\n";
}

std::string BadCount(const std::string& value) {
  return "? SHOWCHANGES needs a number from 0 to 9999: \"" + value + "\"\r\n";
}

// Gives the full line, uncut. 43 bytes stand before the value, so of 240 nines the reader can show
// 212 within its 255 bytes, and the closing quote is lost; that case cuts this text itself before
// it adds the CR LF.
std::string BadPercent(const std::string& value) {
  return "? MAXSHRINK needs a number from 0 to 100: \"" + value + "\"\r\n";
}

// One table for the keywords, the line rule and the messages. The reader returns true for each of
// these files: a refused value or an unknown keyword costs its own line and not the whole read.
TEST_F(ConfigReaderTest, EveryKindOfLine) {
  const std::string sep(1, static_cast<char>(platform::CurrentPlatform().DirectorySeparator()));
  const std::string other = sep == "/" ? "\\" : "/";
  // A hex escape takes in every hex digit after it, so a literal is split where the text goes on
  // with one: after \x1A before EXCLUDE, or after \xBF before FORMAT, but not before NODEFILE. In
  // the last case "FORMAT " and 248 letters fill the 255 bytes exactly; "FOO bar" behind them must
  // be skipped, and not read as a line of its own, which would print a warning.
  const std::vector<ConfigCase> cases = {
      // Empty files, empty lines and comments.
      {"", {}, {}, {}, ""},
      {"\r\n\r\n  \r\n", {}, {}, {}, ""},
      {"# a note\r\n   # blanks first: still a note\r\n#NODEFILE x\r\n", {}, {}, {}, ""},
      {"\t# a tab first: no note\r\n", {}, {}, {}, Warning("\t")},
      {"\t\r\n", {}, {}, {}, Warning("\t")},
      // The keyword table; keywords in any case, values as written.
      {"NODELIST nodelist.* fidonet 2\r\n", {}, {{"nodelist.*", "fidonet", "2"}}, {}, ""},
      {"nodelist a b\r\n", {}, {{"a", "b", ""}}, {}, ""},
      {"NodeList a\r\n", {}, {{"a", "", ""}}, {}, ""},
      {"NODELIST\r\n", {}, {{"", "", ""}}, {}, ""},
      {"NODELIST  a   b   c d   \r\n", {}, {{"a", "b", "c d"}}, {}, ZoneWarning("c d")},
      {"NODELIST a b c   d\r\n", {}, {{"a", "b", "c   d"}}, {}, ZoneWarning("c   d")},
      // A default zone that is no address number is kept as written, with a warning.
      {"NODELIST a b 0065535\r\n", {}, {{"a", "b", "0065535"}}, {}, ""},
      {"NODELIST a b 65536\r\n", {}, {{"a", "b", "65536"}}, {}, ZoneWarning("65536")},
      {"  NODELIST\ta b\r\n", {}, {}, {}, Warning("NODELIST\tA")},  // a tab is no blank
      {"NODELIST a\tb c\r\n", {}, {{"a\tb", "c", ""}}, {}, ""},
      {"NODELISTS a b\r\n", {}, {}, {}, Warning("NODELISTS")},
      {"POINTLIST points.* fidonet net\r\n", {}, {{"points.*", "fidonet net", {}}}, {}, ""},
      {"pointlist p d\r\n", {}, {{"p", "d", {}}}, {}, ""},
      {"POINTLIST p\r\n", {}, {{"p", "", {}}}, {}, ""},
      {"POINTLIST\r\n", {}, {{"", "", {}}}, {}, ""},
      {"POINTLIST p  two   words  \r\n", {}, {{"p", "two   words", {}}}, {}, ""},
      {"EXCLUDE 2:5020/*\r\n", {}, {}, {"2:5020/*"}, ""},
      {"exclude   a b  \r\n", {}, {}, {"a b"}, ""},
      {"EXCLUDE\r\n", {}, {}, {""}, ""},
      {"NODELISTPATH /var/lists\r\n", {.nodelist_path = "/var/lists" + sep}, {}, {}, ""},
      {"NODELISTPATH lists" + sep + "\r\n", {.nodelist_path = "lists" + sep}, {}, {}, ""},
      {"NODELISTPATH C:" + other + "lists" + other + "\r\n",
       {.nodelist_path = "C:" + other + "lists" + other + sep},
       {},
       {},
       ""},
      {"NODELISTPATH\r\n", {.nodelist_path = sep}, {}, {}, ""},
      {"NODELISTPATH   \r\n", {.nodelist_path = sep}, {}, {}, ""},
      {"nodelistpath my lists # note\r\n", {.nodelist_path = "my lists" + sep}, {}, {}, ""},
      {"FORMAT node %address%@%domain% %hostname%\r\n",
       {.format = "node %address%@%domain% %hostname%"},
       {},
       {},
       ""},
      {"FORMAT %address% # a note\r\n", {.format = "%address%"}, {}, {}, ""},
      {"FORMAT a#b\r\n", {.format = "a"}, {}, {}, ""},
      {"FORMAT  two  blanks  \r\n", {.format = "two  blanks"}, {}, {}, ""},
      {"FORMAT\r\n", {}, {}, {}, ""},
      {"FORMAT\t%address%\r\n", {}, {}, {}, Warning("FORMAT\t%ADDRESS%")},
      {"NODEFILE binkd.inc\r\n", {.node_file = "binkd.inc"}, {}, {}, ""},
      {"nodefile Out.Txt\r\n", {.node_file = "Out.Txt"}, {}, {}, ""},
      {"NODEFILE x.txt#\r\n", {.node_file = "x.txt"}, {}, {}, ""},
      {"NODEFILE a\0b\r\n"s, {.node_file = "a\0b"s}, {}, {}, ""},
      {"NODELIST # the rest is a note\r\n", {}, {{"", "", ""}}, {}, ""},
      // Flags, with or without words after them.
      {"ADDRESSINSYSTEM\r\n", {.address_in_system = true}, {}, {}, ""},
      {"AddressInSystemPnt\r\n", {.address_in_system_pnt = true}, {}, {}, ""},
      {"addressinphone yes\r\n", {.address_in_phone = true}, {}, {}, ""},
      {"ADDRESSINIPFLAG 0\r\n", {.address_in_ip_flag = true}, {}, {}, ""},
      {"USEASTERISKS no\r\n", {.use_asterisks = true}, {}, {}, ""},
      {"USEASTERISKSPNT false # still set\r\n", {.use_asterisks_pnt = true}, {}, {}, ""},
      {"USEASTERISK\r\n", {}, {}, {}, Warning("USEASTERISK")},
      // SHOWCHANGES: alone 20, else digits worth 0 to 9999, leading zeros allowed; anything
      // else is refused with its value quoted and leaves the setting as it was.
      {"SHOWCHANGES\r\n", {.show_changes = 20}, {}, {}, ""},
      {"showchanges   # a note\r\n", {.show_changes = 20}, {}, {}, ""},
      {"SHOWCHANGES 0\r\n", {.show_changes = 0}, {}, {}, ""},
      {"SHOWCHANGES 9999\r\n", {.show_changes = 9999}, {}, {}, ""},
      {"SHOWCHANGES 0000000000000000000000000000000000007\r\n", {.show_changes = 7}, {}, {}, ""},
      {"SHOWCHANGES 10000\r\n", {}, {}, {}, BadCount("10000")},
      {"SHOWCHANGES 4294967297\r\n", {}, {}, {}, BadCount("4294967297")},  // 1 plus 2^32
      {"SHOWCHANGES -1\r\n", {}, {}, {}, BadCount("-1")},
      {"SHOWCHANGES +5\r\n", {}, {}, {}, BadCount("+5")},
      {"SHOWCHANGES 5 5\r\n", {}, {}, {}, BadCount("5 5")},
      {"SHOWCHANGES yes\r\n", {}, {}, {}, BadCount("yes")},
      {"SHOWCHANGES\t5\r\n", {}, {}, {}, Warning("SHOWCHANGES\t5")},
      {"SHOWCHANGES 5\r\nSHOWCHANGES x\r\n", {.show_changes = 5}, {}, {}, BadCount("x")},
      {"SHOWCHANGES 5\r\nSHOWCHANGES\r\n", {.show_changes = 20}, {}, {}, ""},
      // MAXSHRINK: digits worth 0 to 100, leading zeros allowed; anything else is refused
      // with its value quoted and leaves the setting as it was.
      {"MAXSHRINK 20\r\n", {.max_shrink = 20}, {}, {}, ""},
      {"MAXSHRINK 0\r\n", {.max_shrink = 0}, {}, {}, ""},
      {"maxshrink 100\r\n", {.max_shrink = 100}, {}, {}, ""},
      {"MAXSHRINK   007   # a note\r\n", {.max_shrink = 7}, {}, {}, ""},
      {"MAXSHRINK 000000000000000000000000100\r\n", {.max_shrink = 100}, {}, {}, ""},
      {"MAXSHRINK\r\n", {}, {}, {}, BadPercent("")},
      {"MAXSHRINK   \r\n", {}, {}, {}, BadPercent("")},
      {"MAXSHRINK abc\r\n", {}, {}, {}, BadPercent("abc")},
      {"MAXSHRINK 101\r\n", {}, {}, {}, BadPercent("101")},
      {"MAXSHRINK -1\r\n", {}, {}, {}, BadPercent("-1")},
      {"MAXSHRINK +5\r\n", {}, {}, {}, BadPercent("+5")},
      {"MAXSHRINK 5%\r\n", {}, {}, {}, BadPercent("5%")},
      {"MAXSHRINK 2 0\r\n", {}, {}, {}, BadPercent("2 0")},
      {"MAXSHRINK 0x10\r\n", {}, {}, {}, BadPercent("0x10")},
      {"MAXSHRINK 4294967316\r\n", {}, {}, {}, BadPercent("4294967316")},  // 20 plus 2^32
      {"MAXSHRINK\t20\r\n", {}, {}, {}, Warning("MAXSHRINK\t20")},
      {"MAXSHRINK 20\r\nMAXSHRINK 30\r\n", {.max_shrink = 30}, {}, {}, ""},
      {"MAXSHRINK 20\r\nMAXSHRINK 5%\r\n", {.max_shrink = 20}, {}, {}, BadPercent("5%")},
      {"MAXSHRINK x\r\nMAXSHRINK 5\r\nMAXSHRINK\r\n",
       {.max_shrink = 5},
       {},
       {},
       BadPercent("x") + BadPercent("")},
      // The warning line is cut at 255 bytes, within the value.
      {"MAXSHRINK " + Repeat('9', 240) + "\r\n",
       {},
       {},
       {},
       BadPercent(Repeat('9', 240)).substr(0, 255) + "\r\n"},
      // NODEDIFF belongs to the nearest list line above it; without one it is refused,
      // whatever its value; an empty value adds nothing.
      {"NODEDIFF nodediff.*\r\nNODEDIFF\r\nNODELIST n d 2\r\n",
       {},
       {{"n", "d", "2"}},
       {},
       "? NODEDIFF needs a NODELIST or POINTLIST line above it\r\n"
       "? NODEDIFF needs a NODELIST or POINTLIST line above it\r\n"},
      {"NODELIST n d 2\r\nnodediff   nodediff.*   # weekly\r\nNODEDIFF\r\nEXCLUDE e\r\n"
       "NodeDiff  my diff.d33\r\nPOINTLIST p d\r\nNODEDIFF pointdiff.*\r\n",
       {},
       {{"n", "d", "2", {"nodediff.*", "my diff.d33"}}, {"p", "d", {}, {"pointdiff.*"}}},
       {"e"},
       ""},
      // Unknown keywords: the upper-cased keyword (ASCII letters only), the line ignored.
      {"Foo bar\r\n", {}, {}, {}, Warning("FOO")},
      {"gr\xFC\xDF"
       "e 1\r\n",
       {},
       {},
       {},
       Warning("GR\xFC\xDF"
               "E")},
      {"foo\r\nNODEFILE n\r\nbar\r\n", {.node_file = "n"}, {}, {}, Warning("FOO") + Warning("BAR")},
      // The warning line is cut at 255 bytes: 33 bytes of text, 222 of the keyword.
      {Repeat('k', 250) + "\r\n", {}, {}, {}, Warning(Repeat('K', 222))},
      // Keywords given again.
      {"NODELISTPATH a\r\nNODELISTPATH b\r\n", {.nodelist_path = "b" + sep}, {}, {}, ""},
      {"FORMAT a\r\nFORMAT b\r\n", {.format = "b"}, {}, {}, ""},
      {"NODEFILE a\r\nNODEFILE\r\n", {}, {}, {}, ""},
      {"USEASTERISKS\r\nUSEASTERISKS\r\n", {.use_asterisks = true}, {}, {}, ""},
      {"NODELIST n1 d1 1\r\nPOINTLIST p1 d2\r\nNODELIST n1 d1 1\r\nEXCLUDE e1\r\n"
       "EXCLUDE e2\r\nEXCLUDE e1\r\n",
       {},
       {{"n1", "d1", "1"}, {"p1", "d2", {}}, {"n1", "d1", "1"}},
       {"e1", "e2", "e1"},
       ""},
      // The line rule of every text file: breaks of every kind, SUB ends the input, a long
      // line is cut at 255 bytes and its rest skipped.
      {"NODEFILE a\rFORMAT f\n\rEXCLUDE x\x1A"
       "EXCLUDE y\r\n",
       {.format = "f", .node_file = "a"},
       {},
       {"x"},
       ""},
      {"FORMAT " + Repeat('f', 300) + "\r\n", {.format = Repeat('f', 248)}, {}, {}, ""},
      // A UTF-8 byte order mark before the first keyword is no part of it; its line is cut
      // at 255 bytes after it. Anywhere else the mark's bytes are bytes.
      {"\xEF\xBB\xBFNODELIST nl.* fidonet 2\r\n", {}, {{"nl.*", "fidonet", "2"}}, {}, ""},
      {"\xEF\xBB\xBF", {}, {}, {}, ""},
      {"\xEF\xBB\xBF"
       "FORMAT " +
           Repeat('f', 300) + "\r\n",
       {.format = Repeat('f', 248)},
       {},
       {},
       ""},
      {" \xEF\xBB\xBFNODEFILE n\r\n", {}, {}, {}, Warning("\xEF\xBB\xBFNODEFILE")},
      {"\xEF\xBB\xBF\xEF\xBB\xBFNODEFILE n\r\n", {}, {}, {}, Warning("\xEF\xBB\xBFNODEFILE")},
      {"NODEFILE n\r\n\xEF\xBB\xBF"
       "FORMAT f\r\n",
       {.node_file = "n"},
       {},
       {},
       Warning("\xEF\xBB\xBF"
               "FORMAT")},
      {"\xEF\xBB", {}, {}, {}, Warning("\xEF\xBB")},
      {"FORMAT " + Repeat('f', 248) + "FOO bar\r\nNODEFILE n",
       {.format = Repeat('f', 248), .node_file = "n"},
       {},
       {},
       ""},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(Printable(c.file));
    // Without this the sources and excludes of earlier cases would still be there, as would
    // settings that this file does not name.
    configuration_ = Configuration{};
    EXPECT_TRUE(ReadText(c.file));
    EXPECT_EQ(ViewOf(configuration_.settings), c.settings);
    EXPECT_EQ(ViewOf(configuration_.sources), c.sources);
    EXPECT_EQ(ViewOf(configuration_.excludes), c.excludes);
    // Compared byte for byte, so an empty expectation also proves that the reader printed nothing.
    EXPECT_EQ(console_, c.console);
  }
}

// A line of the given length before its line break: the keyword, a blank, then a name
// that ends in ".inc" (cut at 255 bytes, it would name another file).
std::string PathLine(const std::string& keyword, std::size_t length) {
  const std::string head = keyword + " lists/";
  // The 4 is the length of ".inc". For NODELIST and 256 the head takes 15 bytes, which leaves 237
  // for the filler: 15 + 237 + 4 = 256. The length must be at least the head plus 4, or the
  // unsigned subtraction wraps.
  return head + Repeat('x', length - head.size() - 4) + ".inc";
}

// The name that PathLine gives after the keyword.
std::string PathOf(const std::string& keyword, std::size_t length) {
  // Skips the keyword and the one blank after it: a NODELIST line of 255 bytes gives a path of
  // 246.
  return PathLine(keyword, length).substr(keyword.size() + 1);
}

TEST_F(ConfigReaderTest, ALineTooLongForItsPathIsIgnoredWhole) {
  const std::string sep(1, static_cast<char>(platform::CurrentPlatform().DirectorySeparator()));
  // 255 is the longest line that is kept whole, 256 loses a single byte, and 300 is well past the
  // limit.
  for (const std::size_t length : {std::size_t{255}, std::size_t{256}, std::size_t{300}}) {
    const bool taken = length <= 255;
    // The reader prints the keyword in upper case however the file spells it, so callers pass
    // "POINTLIST" for a line that says "pointlist".
    const auto too_long = [&](const std::string& keyword) {
      return taken ? std::string() : "? configuration line too long: " + keyword + "\r\n";
    };
    // Has no member for excludes, as none of these files holds an EXCLUDE line.
    struct Case {
      std::string file;
      SettingsView settings;
      std::vector<SourceView> sources;
      std::string console;
    };
    // Built anew for each length, since the expectations turn on taken. The fixed parts are 18
    // bytes before the comment's filler and 16 before the trailing blanks, so those lines too come
    // out at exactly the length asked for. In the last case the FORMAT value is 248 bytes at each
    // length, and the FORMAT line does not end the skipping: b.d* is dropped with the ignored
    // list, and c.d* is taken again because POINTLIST came between.
    const std::vector<Case> cases = {
        {PathLine("NODELIST", length) + "\r\n",
         {},
         taken ? std::vector<SourceView>{{PathOf("NODELIST", length), "", ""}}
               : std::vector<SourceView>{},
         too_long("NODELIST")},
        {PathLine("pointlist", length) + "\n",
         {},
         taken ? std::vector<SourceView>{{PathOf("pointlist", length), "", {}}}
               : std::vector<SourceView>{},
         too_long("POINTLIST")},
        {"NODELIST n d 2\r\n" + PathLine("NodeDiff", length) + "\r",
         {},
         {{"n", "d", "2",
           taken ? std::vector<std::string>{PathOf("NodeDiff", length)}
                 : std::vector<std::string>{}}},
         too_long("NODEDIFF")},
        {PathLine("NODELISTPATH", length) + "\r\n",
         {.nodelist_path = taken ? PathOf("NODELISTPATH", length) + sep : ""},
         {},
         too_long("NODELISTPATH")},
        {"NODEFILE kept.inc\r\n" + PathLine("NODEFILE", length),
         {.node_file = taken ? PathOf("NODEFILE", length) : "kept.inc"},
         {},
         too_long("NODEFILE")},
        {"BINKDCFG kept.cfg\r\n" + PathLine("BINKDCFG", length),
         {.binkd_cfg = taken ? PathOf("BINKDCFG", length) : "kept.cfg"},
         {},
         too_long("BINKDCFG")},
        // Blanks and a comment count: the line is cut all the same.
        {"NODEFILE n.inc   #" + Repeat('c', length - 18) + "\r\n",
         {.node_file = taken ? "n.inc" : ""},
         {},
         too_long("NODEFILE")},
        {"  NODEFILE n.inc" + Repeat(' ', length - 16) + "\r\n",
         {.node_file = taken ? "n.inc" : ""},
         {},
         too_long("NODEFILE")},
        // The diffs of an ignored list line go with it, without a word, up to the next list
        // line; other keywords are cut as before.
        {PathLine("NODELIST", length) + "\r\nNODEDIFF a.d*\r\n" + PathLine("NODEDIFF", length) +
             "\r\nFORMAT " + Repeat('f', length - 7) + "\r\nNODEDIFF b.d*\r\n" +
             "POINTLIST p d\r\nNODEDIFF c.d*\r\n",
         {.format = Repeat('f', 248)},
         taken ? std::vector<SourceView>{{PathOf("NODELIST", length),
                                          "",
                                          "",
                                          {"a.d*", PathOf("NODEDIFF", length), "b.d*"}},
                                         {"p", "d", {}, {"c.d*"}}}
               : std::vector<SourceView>{{"p", "d", {}, {"c.d*"}}},
         too_long("NODELIST")},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(Printable(c.file));
      configuration_ = Configuration{};
      // An ignored line is reported on the console but does not make the read fail.
      EXPECT_TRUE(ReadText(c.file));
      EXPECT_EQ(ViewOf(configuration_.settings), c.settings);
      EXPECT_EQ(ViewOf(configuration_.sources), c.sources);
      EXPECT_EQ(console_, c.console);
    }
  }
}

TEST_F(ConfigReaderTest, ANameTooLongForTheLineIsNotOpened) {
  // The name's first 255 bytes name this file.
  const std::size_t folder_length = folder_.Path("").size();
  // Keeps the subtraction below from wrapping, as the sizes are unsigned, and leaves room for a
  // file name of some length.
  ASSERT_LT(folder_length, 200u);
  // Pads the name so that the whole path has 255 bytes: with a folder part of 30, 221 letters and
  // the 4 of ".cfg". The file really exists, so a reader that cut the longer name to fit would
  // open it and take its NODEFILE.
  const std::string cut =
      folder_.Write(Repeat('c', 255 - folder_length - 4) + ".cfg", "NODEFILE wrong.inc\r\n");
  // The rest of the test means something only if the path fills a Str255 to the last byte; this
  // checks the reckoning above.
  ASSERT_EQ(cut.size(), 255u);
  const std::string name = cut + ".new";
  // The console is set up by hand because ReadNamed puts the name into a Str255 and calls
  // ReadConfiguration, and so would pass by the length check of ReadConfigurationNamed.
  Console console;
  const std::string console_path = folder_.Path("console.txt");
  ASSERT_TRUE(console.CreateForWriting(Str255::FromView(console_path)));
  EXPECT_FALSE(ReadConfigurationNamed(name, configuration_, console));
  ASSERT_TRUE(console.Close());
  // The text before the name takes 35 bytes with its opening quote, so 220 bytes of the name are
  // shown and no closing quote.
  EXPECT_EQ(TempFolder::Read(console_path),
            ("! cannot open configuration file: \"" + name).substr(0, 255) + "\r\n");
  // Still the defaults: had the shorter file been read, node_file would be "wrong.inc".
  EXPECT_EQ(ViewOf(configuration_.settings), SettingsView{});
}

TEST_F(ConfigReaderTest, OnPosixTheSeparatorIsTheSlashAndTheBackslashAnOrdinaryByte) {
  // GTEST_SKIP also leaves the test, so the lines below run only where the separator is a slash.
  if (platform::CurrentPlatform().DirectorySeparator() != '/') GTEST_SKIP() << "not a POSIX build";
  EXPECT_TRUE(ReadText("NODELISTPATH C:\\lists\\\r\n"));
  EXPECT_EQ(configuration_.settings.NODELISTPATH.ToString(), "C:\\lists\\/");
  // Read into the same configuration on purpose of the rule for settings: the later NODELISTPATH
  // replaces the earlier one and is not joined to it.
  EXPECT_TRUE(ReadText("NODELISTPATH /var/lists\r\n"));
  EXPECT_EQ(configuration_.settings.NODELISTPATH.ToString(), "/var/lists/");
}

// Lists grow and settings are overwritten: the second read doubles the sources and excludes, while
// FORMAT and USEASTERISKS end as they were and NODEFILE comes from the second file alone.
TEST_F(ConfigReaderTest, ReadingAddsToWhatIsThere) {
  const std::string file =
      "NODELIST n d 2\r\nPOINTLIST p d\r\nEXCLUDE x\r\nFORMAT f\r\nUSEASTERISKS\r\n";
  ASSERT_TRUE(ReadText(file));
  ASSERT_TRUE(ReadText("NODEFILE out\r\n" + file));
  EXPECT_EQ(
      ViewOf(configuration_.sources),
      (std::vector<SourceView>{{"n", "d", "2"}, {"p", "d", {}}, {"n", "d", "2"}, {"p", "d", {}}}));
  EXPECT_EQ(ViewOf(configuration_.excludes), (std::vector<std::string>{"x", "x"}));
  EXPECT_EQ(ViewOf(configuration_.settings),
            (SettingsView{.format = "f", .node_file = "out", .use_asterisks = true}));
}

TEST_F(ConfigReaderTest, AFileThatCannotBeOpenedChangesNothing) {
  // Gives the configuration something to lose before the failed opens.
  ASSERT_TRUE(ReadText("FORMAT kept\r\nEXCLUDE kept\r\n"));
  // On POSIX systems a folder can often be opened for reading and fails only at the first read.
  // The test wants it reported as a file that cannot be opened, not as one that cannot be read.
  std::filesystem::create_directory(folder_.Path("folder"));
  const std::string names[] = {folder_.Path("missing.cfg"), folder_.Path("missing/a.cfg"),
                               folder_.Path("folder")};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReadNamed(name));
    EXPECT_EQ(console_, "! cannot open configuration file: \"" + name + "\"\r\n");
    // There is no reset in this loop: the values from the first read must outlast each of the
    // failures.
    EXPECT_EQ(ViewOf(configuration_.settings), SettingsView{.format = "kept"});
    EXPECT_TRUE(configuration_.sources.empty());
    EXPECT_EQ(ViewOf(configuration_.excludes), std::vector<std::string>{"kept"});
  }
}

TEST_F(ConfigReaderTest, TheCannotOpenLineIsCutAt255Bytes) {
  // 250 bytes still fit a Str255, so the name arrives whole and it is the message that gets cut:
  // 35 bytes of text and 220 of the name.
  const std::string name = Repeat('n', 250);
  EXPECT_FALSE(ReadNamed(name));
  EXPECT_EQ(console_, ("! cannot open configuration file: \"" + name).substr(0, 255) + "\r\n");
}

TEST_F(ConfigReaderTest, AReadFailureAfterTheOpenIsAFailure) {
  // Reading the process's own memory at offset 0 fails at once with an I/O error.
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  // The open succeeds here and the read fails, which must give false as well, with the "cannot
  // read" message in place of the "cannot open" one.
  EXPECT_FALSE(ReadNamed("/proc/self/mem"));
  EXPECT_EQ(console_, "! cannot read configuration file: \"/proc/self/mem\"\r\n");
}

// The line goes in; word is what TakeWord returns and rest what it leaves in its argument.
struct TakeWordCase {
  std::string line;
  std::string word;
  std::string rest;
};

TEST(TakeWordTest, TheFirstWordAndOneBlankGo) {
  // For "   abc def" the blanks at the start go first, the next blank is then byte 4, bytes 1 to 3
  // are the word, and deleting 4 bytes leaves "def". With no blank left the whole line is the word
  // and the rest is empty. The lines of 255 bytes try both ways at full capacity, the second with
  // its blank as the very last byte.
  const std::vector<TakeWordCase> cases = {
      {"abc", "abc", ""},
      {"abc def", "abc", "def"},
      {"   abc def", "abc", "def"},
      {"abc   def  ", "abc", "  def  "},  // only the one blank after the word goes
      {"abc ", "abc", ""},
      {"", "", ""},
      {"    ", "", ""},
      {"a\tb c", "a\tb", "c"},  // a tab is part of the word
      {"\tx", "\tx", ""},
      {"a\0b c"s, "a\0b"s, "c"},
      {Repeat('w', 255), Repeat('w', 255), ""},
      {Repeat('w', 254) + " ", Repeat('w', 254), ""},
  };
  for (const TakeWordCase& c : cases) {
    SCOPED_TRACE(Printable(c.line));
    Str255 line = Str255::FromView(c.line);
    // TakeWord changes line, so this call has to come before the check of what is left.
    EXPECT_EQ(TakeWord(line).ToString(), c.word);
    EXPECT_EQ(line.ToString(), c.rest);
  }
}

}  // namespace
}  // namespace vantrope
