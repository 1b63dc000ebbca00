// The frame every list is read in, on a file system in memory: which lines reach the
// reader, and the whole console text of each outcome (progress line, cannot find, cannot
// open, cannot unpack, cannot read to its end).
#include "lists/list_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "io/console.h"
#include "registry/carried_hosts.h"
#include "registry/node_registry.h"
#include "testing/fake_platform.h"
#include "testing/nodediff_reference.h"
#include "testing/text_testing.h"
#include "testing/zip_test_support.h"

namespace vantrope {
namespace {

using platform::FakePlatform;
using testing::Printable;
using testing::Repeat;
using zip_test::BuildZip;
using zip_test::BuiltZip;
using zip_test::MemberLayout;
using Lines = std::vector<std::string>;

// Lines as the console writes them, each with CR LF.
std::string ConsoleText(const Lines& lines) {
  // The line end is added after the last line too, so an outcome of one warning is expected as
  // that warning plus CR LF.
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// A NODELISTPATH of 243 bytes: with "nodelist.999" the path has 255 bytes, with
// "nodelist.99999999" 260.
const std::string kDeep = Repeat('d', 120) + "/" + Repeat('e', 121) + "/";

// Mixes the line ends CR LF, LF and CR and leaves the last line without one. The first two lines
// take 10 and 4 bytes and "N2\n" takes 3, so "skip" starts at offset 17, which a read failure row
// below relies on.
const std::string kList = "; a list\r\nN1\r\nN2\nskip\rN3";
const Lines kListLines = {"; a list", "N1", "N2", "skip", "N3"};

// The list is the second member, behind a description file, so a reader that simply took the first
// member would hand on "a list" instead of the list's lines.
BuiltZip Zip(const std::string& member_text) {
  return BuildZip(
      {MemberLayout("FILE_ID.DIZ", "a list"), MemberLayout("NODELIST.178", member_text)});
}

// Flips the lowest bit of the CRC-32 in the central directory entry of the list member, index 1
// after FILE_ID.DIZ. The stored value therefore differs from the true one for whatever text is
// passed, while the text itself stays readable.
std::string ZipWithWrongCrc(const std::string& member_text) {
  BuiltZip zip = Zip(member_text);
  zip_test::Put32(zip.bytes, zip.central_entries[1] + zip_test::central::kCrc,
                  zip_test::Crc32(member_text) ^ 1);
  return zip.bytes;
}

// One outcome of ReadList: how the fake file system is set up, what is configured, and what must
// come out on the console and at the handler. The expected return value is not a field, as the
// test derives it from the first console line.
struct Row {
  const char* name;
  std::function<void(FakePlatform&)> prepare;
  std::string nodelist_path;
  std::string file_name;
  const ListKind* kind;
  Lines console;
  Lines lines;  // handed to the reader, in order
};

// The lambda captures by value, because it runs after the arguments, often temporaries of the
// table, are gone.
std::function<void(FakePlatform&)> File(const std::string& path, const std::string& bytes) {
  return [=](FakePlatform& fake) { fake.AddFile(path, bytes); };
}

// Keeps every line it is handed, in the order applied; a line starting with "N" counts
// as offered (its offer's point is 1).
class RecordingLines : public LineHandler {
 public:
  // Being const, this step cannot append to the recorded lines. It stores the whole line as the
  // host text instead, which travels with the prepared offer until ApplyPrepared reads it back.
  // The text passes through a Str255, so test lines must fit in 255 bytes.
  void Parse(std::string_view line, bool /*line_cut*/, ParsedLine* parsed,
             LineHosts* hosts) const override {
    hosts->host = Str255::FromView(line);
    parsed->has_host = true;
    parsed->kind =
        !line.empty() && line[0] == 'N' ? ParsedLine::Kind::kMember : ParsedLine::Kind::kPassedOver;
  }
  // Passed-over lines are accepted as well, since ApplyPrepared is where lines are recorded and a
  // line refused here would be missing from the result.
  bool Prepare(const ParsedLine& parsed, ChunkContext* /*context*/,
               NodeAddress* address) const override {
    *address = NodeAddress();
    // The point doubles as the line's contribution to the count: 1 for a line that offers a node,
    // 0 for the others.
    address->point = parsed.kind == ParsedLine::Kind::kMember ? 1 : 0;
    return true;
  }
  // Takes the text of each record back out of the batch and sums the points, which are the low 16
  // bits of the key. For "N1", "skip" and "N3" that gives 1 + 0 + 1 = 2, while all three lines are
  // recorded.
  std::int32_t ApplyPrepared(PreparedOffers& prepared) override {
    std::int32_t count = 0;
    for (const BatchRecord& record : prepared.batch.records) {
      lines.emplace_back(CarriedHosts::At(prepared.batch.texts.get() + record.host).host.View());
      count += static_cast<std::int32_t>(record.Key() & 0xFFFF);
    }
    return count;
  }

  // Filled in ApplyPrepared alone, so its order is the order in which offers are applied, not the
  // order of parsing.
  Lines lines;
};

// Runs ReadList once per row and compares the return value, the complete console output, the
// recorded lines and the number of files left open. Comparing the whole output also catches a
// warning too many or a progress line shown before a refusal.
TEST(ListFrameTest, HandsEveryLineToTheReaderAndReportsEachOutcome) {
  const std::string fixed = "lists/nodelist.178";
  // Rows with an empty console path and name read standard input. The RAR row gives its length of
  // 11 explicitly because the signature holds a zero byte, at which a plain literal would end; the
  // 11 bytes reach up to "N1".
  const Row rows[] = {
      {"a text list: every line, and the progress line with the lines that offered a node",
       File(fixed, kList),
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"* parsing nodelist  : \"lists/nodelist.178\" [3]"},
       kListLines},
      {"a pointlist shows its own texts",
       File("lists/points", "Boss,2:2/1\r\nN1\r\n"),
       "lists/",
       "points",
       &kPointlistKind,
       {"* parsing pointlist : \"lists/points\" [1]"},
       {"Boss,2:2/1", "N1"}},
      {"a pattern reads its newest match and shows the path found",
       [](FakePlatform& fake) {
         // The older file holds one node and the newer one two, so both the path shown and the
         // count tell which match was read.
         fake.AddFile("lists/nodelist.001", "N1\r\n", {2025, 1, 1, 0, 0, 0});
         fake.AddFile("lists/nodelist.002", "N2\r\nN3\r\n", {2025, 1, 2, 0, 0, 0});
       },
       "lists/",
       "nodelist.*",
       &kNodelistKind,
       {"* parsing nodelist  : \"lists/nodelist.002\" [2]"},
       {"N2", "N3"}},
      {"a pattern without a match: the name as configured and NODELISTPATH",
       File("lists/pointlist.001", "N1"),
       "lists/",
       "nodelist.*",
       &kNodelistKind,
       {"? cannot find \"nodelist.*\" in \"lists/\""},
       {}},
      {"a missing file",
       File("lists/nodelist.179", "N1"),
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"? cannot open nodelist: \"lists/nodelist.178\""},
       {}},
      {"a file that cannot be opened",
       [](FakePlatform& fake) {
         // The file exists and is readable apart from the forced failure, so the warning stems
         // from the opening and not from a missing name.
         fake.AddFile("lists/points", "N1\r\n");
         fake.FailOpening("lists/points");
       },
       "lists/",
       "points",
       &kPointlistKind,
       {"? cannot open pointlist: \"lists/points\""},
       {}},
      {"a fixed name whose path passes 255 bytes is not opened, though its cut path names a file",
       File(kDeep + "nodelist.999", "N1\r\n"),
       kDeep,
       "nodelist.99999999",
       &kNodelistKind,
       {"? cannot open nodelist: \"" + kDeep + "nodelist.999\""},
       {}},
      {"the same for a pointlist",
       File(kDeep + "points.12345", "N1\r\n"),
       kDeep,
       "points.1234567",
       &kPointlistKind,
       {"? cannot open pointlist: \"" + kDeep + "points.12345\""},
       {}},
      {"a pattern whose only match would pass 255 bytes finds nothing",
       File(kDeep + "nodelist.99999999", "N1\r\n"),
       kDeep,
       "nodelist.*",
       &kNodelistKind,
       {"? cannot find \"nodelist.*\" in \"" + kDeep + "\""},
       {}},
      {"an ARC archive is refused",
       File(fixed, "\x1a\x08NODELIST.178\r\nN1\r\n"),
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"? cannot unpack nodelist: \"lists/nodelist.178\""},
       {}},
      {"an ARJ archive is refused",
       File(fixed, "\x60\xea\r\nN1\r\n"),
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"? cannot unpack nodelist: \"lists/nodelist.178\""},
       {}},
      {"an LHA archive is refused",
       File(fixed, "xx-lh5-\r\nN1\r\n"),
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"? cannot unpack nodelist: \"lists/nodelist.178\""},
       {}},
      {"a RAR archive is refused",
       File("lists/points", std::string("Rar!\x1a\x07\x00\r\nN1\r\n", 11)),
       "lists/",
       "points",
       &kPointlistKind,
       {"? cannot unpack pointlist: \"lists/points\""},
       {}},
      {"text that only begins like an archive is read as text",
       File(fixed, "Rar!x\r\nxx-lz5-\r\nPK\x05\x06\r\nN1"),
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"* parsing nodelist  : \"lists/nodelist.178\" [1]"},
       {"Rar!x", "xx-lz5-", "PK\x05\x06", "N1"}},
      {"a file shorter than a signature is text",
       File(fixed, "PK\x03"),
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"* parsing nodelist  : \"lists/nodelist.178\" [0]"},
       {"PK\x03"}},
      {"a ZIP archive is read through its list member, under the archive's path",
       File(fixed, Zip(kList).bytes),
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"* parsing nodelist  : \"lists/nodelist.178\" [3]"},
       kListLines},
      {"a ZIP archive without its central directory is refused",
       [](FakePlatform& fake) {
         // Cutting at the first central entry leaves the local headers and member data in place.
         // The file still begins like a ZIP archive, so it has to be refused and not read as text.
         const BuiltZip zip = Zip(kList);
         fake.AddFile("lists/nodelist.178", zip.bytes.substr(0, zip.central_entries[0]));
       },
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"? cannot unpack nodelist: \"lists/nodelist.178\""},
       {}},
      {"a ZIP archive on standard input is refused",
       [](FakePlatform& fake) { fake.SetStandardInput(Zip(kList).bytes); },
       "",
       "",
       &kNodelistKind,
       {"? cannot unpack nodelist: \"\""},
       {}},
      {"text on standard input",
       [](FakePlatform& fake) { fake.SetStandardInput(kList); },
       "",
       "",
       &kNodelistKind,
       {"* parsing nodelist  : \"\" [3]"},
       kListLines},
      {"a read failure keeps the lines before it and ends with a warning",
       [=](FakePlatform& fake) {
         // The failure falls exactly on a line boundary: two node lines are complete before offset
         // 17, hence the count of 2 and no partial line.
         fake.AddFile(fixed, kList);
         fake.FailReadingFrom(fixed, 17);  // after "N2\n"
       },
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"* parsing nodelist  : \"lists/nodelist.178\" [2]",
        "? cannot read \"lists/nodelist.178\" to its end"},
       {"; a list", "N1", "N2"}},
      {"a read failure after the first bytes were looked at",
       [=](FakePlatform& fake) {
         // Offset 5 lies inside the first line, so the fragment "; a l" is still handed to the
         // reader as a line. It does not begin with "N", which leaves the count at 0.
         fake.AddFile(fixed, kList);
         fake.FailReadingFrom(fixed, 5);
       },
       "lists/",
       "nodelist.178",
       &kNodelistKind,
       {"* parsing nodelist  : \"lists/nodelist.178\" [0]",
        "? cannot read \"lists/nodelist.178\" to its end"},
       {"; a l"}},
      {"a ZIP member whose CRC-32 does not match is read, then warned about",
       File("lists/points", ZipWithWrongCrc("Boss,2:2/1\r\nN1\r\nN2\r\n")),
       "lists/",
       "points",
       &kPointlistKind,
       {"* parsing pointlist : \"lists/points\" [2]", "? cannot read \"lists/points\" to its end"},
       {"Boss,2:2/1", "N1", "N2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a file system, registry and console of its own, so neither files nor output
    // carry over from the row before.
    FakePlatform fake;
    row.prepare(fake);
    // Must be in place before ReadList, which reaches files through the current platform. Declared
    // after the fake, it is destroyed first, so the override never outlasts the object it points
    // to.
    platform::ScopedPlatformOverride use_fake(fake);
    Settings settings;
    settings.NODELISTPATH = Str255::FromView(row.nodelist_path);
    ExcludeList excludes;
    NodeRegistry registry(excludes);
    Console console;
    console.AttachStandardOutput();
    // The nodediffs pointer keeps its null default here, so these rows skip the diff steps and
    // open each list directly.
    ListContext context{settings, registry, console};

    RecordingLines recorder;
    const bool read = ReadList(*row.kind, Str255::FromView(row.file_name), context, recorder);
    const Lines& lines = recorder.lines;
    // Closing comes before the comparison of standard output, so that the output is compared once
    // the console has finished with it.
    console.Close();

    // A list counts as read once its progress line is shown, whatever happens after it.
    const bool progress_shown = !row.console.empty() && row.console[0].starts_with("* parsing");
    EXPECT_EQ(read, progress_shown);

    EXPECT_EQ(Printable(fake.StandardOutput()), Printable(ConsoleText(row.console)));
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(fake.OpenFileCount(), 0) << "the list is closed on every path";
  }
}

// A list of day 100 and two diffs, a (to day 107) and b (to day 114), tried b first (its
// path sorts last) and applied a, then b.
struct Chain {
  // The titles are declared first because members are initialized in order and the list and both
  // diffs are built from them. Each title carries the CRC of the body given with it, so a wrongly
  // applied diff would also draw a CRC warning.
  std::string title_100 = testing::TitleWithCrc(";A list for day 100", "N1\r\nN2\r\n");
  std::string title_107 = testing::TitleWithCrc(";A list for day 107", "N1\r\nN2\r\nN3\r\n");
  std::string title_114 = testing::TitleWithCrc(";A list for day 114", "N2\r\nN3\r\nN4\r\n");
  std::string list = title_100 + "\r\nN1\r\nN2\r\n";
  // The first line names the list the diff applies to. Then D1 drops the old title, A1 adds the
  // new one, C2 copies N1 and N2, and A1 adds N3, which gives the list of day 107.
  std::string diff_a = title_100 + "\r\nD1\r\nA1\r\n" + title_107 + "\r\nC2\r\nA1\r\nN3\r\n";
  // Starts from the title of day 107, so it fits only after diff a. D1 and A1 swap the title, the
  // second D1 drops N1, C2 copies N2 and N3, and A1 adds N4.
  std::string diff_b = title_107 + "\r\nD1\r\nA1\r\n" + title_114 + "\r\nD1\r\nC2\r\nA1\r\nN4\r\n";
};

TEST(ListFrameTest, AListAndItsDiffsAreReadThroughTheHandlesTheyWereCheckedThrough) {
  // A file that cannot be opened from its nth opening on: removed by a tosser, or no handle
  // left. Each file is opened as often as it is read through a handle of its own, so from
  // then on what was checked is read, whole; a diff that cannot be opened for its trial is
  // warned about, and the chain goes on without it.
  const Chain chain;
  const std::string list = "lists/nodelist";
  const std::string a = "lists/nodediff.a";
  const std::string b = "lists/nodediff.b";
  const auto applying = [](const std::string& path) {
    return "* applying nodediff : \"" + path + "\"";
  };
  const auto cannot_apply = [](const std::string& path) {
    return "? cannot apply nodediff: \"" + path + "\"";
  };
  // The count is that of node lines; the title is handed to the handler too but does not begin
  // with "N", so four lines of day 107 give [3].
  const auto parsing = [&](int count) {
    return "* parsing nodelist  : \"" + list + "\" [" + std::to_string(count) + "]";
  };
  const Lines day_100 = {chain.title_100, "N1", "N2"};
  const Lines day_107 = {chain.title_107, "N1", "N2", "N3"};
  const Lines day_114 = {chain.title_114, "N2", "N3", "N4"};
  const Lines whole_chain = {applying(a), applying(b), parsing(3)};
  // From the nth opening of path on, every opening fails; nth 0 stands for a run without failures.
  struct FailingOpen {
    std::string path;
    int nth;
    Lines console;
    Lines lines;
  };
  // The first opening of a diff reads its first line and the second serves its trial, so a failure
  // from the third on changes nothing. The list is opened once. Without diff a, diff b has no list
  // of day 107 to fit, so the result falls back to day 100 with 2 nodes; without b it stops at day
  // 107.
  const std::vector<FailingOpen> cases = {
      {"", 0, whole_chain, day_114},
      {list, 1, {"? cannot open nodelist: \"" + list + "\""}, {}},
      {list, 2, whole_chain, day_114},
      {a, 1, {parsing(2)}, day_100},  // never a candidate: its first line is unknown
      {a, 2, {cannot_apply(a), parsing(2)}, day_100},
      {a, 3, whole_chain, day_114},
      {b, 1, {applying(a), parsing(3)}, day_107},
      {b, 2, {applying(a), cannot_apply(b), parsing(3)}, day_107},
      {b, 3, whole_chain, day_114},
  };
  for (const FailingOpen& c : cases) {
    SCOPED_TRACE(c.path + " from opening " + std::to_string(c.nth));
    FakePlatform fake;
    fake.AddFile(list, chain.list);
    fake.AddFile(a, chain.diff_a);
    fake.AddFile(b, chain.diff_b);
    if (c.nth > 0) fake.FailOpeningFrom(c.path, c.nth);
    platform::ScopedPlatformOverride use_fake(fake);
    Settings settings;
    settings.NODELISTPATH = Str255("lists/");
    ExcludeList excludes;
    NodeRegistry registry(excludes);
    Console console;
    console.AttachStandardOutput();
    // The pattern matches both diffs but not "nodelist" itself. The vector has to outlive the
    // context, which holds a pointer to it.
    const std::vector<Str255> diffs = {Str255("nodediff.*")};
    ListContext context{settings, registry, console, &diffs};
    RecordingLines recorder;
    // The return value is not looked at; the expected console text already separates the refused
    // list from those that were read.
    ReadList(kNodelistKind, Str255("nodelist"), context, recorder);
    console.Close();
    EXPECT_EQ(Printable(fake.StandardOutput()), Printable(ConsoleText(c.console)));
    // Needed besides the console text, because day 107 and day 114 both count 3 nodes and differ
    // just in their lines.
    EXPECT_EQ(recorder.lines, c.lines);
    // Covers the diffs as well as the list, including handles that were opened for a trial before
    // another opening failed.
    EXPECT_EQ(fake.OpenFileCount(), 0);
  }
}

}  // namespace
}  // namespace vantrope
