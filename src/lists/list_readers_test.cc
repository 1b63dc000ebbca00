// The nodelist and pointlist readers on a file system in memory: which lines of a small
// list become offers, under which address, domain and host, and what the progress line
// and the registry's totals count. Only the readers' interface and the registry's
// contents are looked at, not how a line is taken apart.
#include "lists/list_readers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "io/console.h"
#include "lists/list_frame.h"
#include "registry/node_registry.h"
#include "testing/fake_platform.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using platform::FakePlatform;
using testing::Printable;
using testing::Repeat;
using Lines = std::vector<std::string>;

// The host switches a row turns on.
enum Switches : int {
  // Each switch is a bit of its own, so a row can join several with |, and SettingsWith can test
  // them one by one: kAsterisks | kSystemName is 1 | 4 = 5. A further switch needs the next free
  // power of two, 64, and a line in SettingsWith, or it would have no effect.
  kNoSwitches = 0,
  kAsterisks = 1,      // USEASTERISKS
  kAsterisksPnt = 2,   // USEASTERISKSPNT
  kSystemName = 4,     // ADDRESSINSYSTEM
  kSystemNamePnt = 8,  // ADDRESSINSYSTEMPNT
  kPhone = 16,         // ADDRESSINPHONE, for both kinds of list
  kIpFlag = 32,        // ADDRESSINIPFLAG, for both kinds of list
};

// Each bit sets one field and all six are assigned either way, so a row does not rest on the
// defaults of these fields. The value 5 turns on USEASTERISKS and ADDRESSINSYSTEM and turns the
// other four off.
Settings SettingsWith(int switches) {
  Settings settings;
  settings.USEASTERISKS = (switches & kAsterisks) != 0;
  settings.USEASTERISKSPNT = (switches & kAsterisksPnt) != 0;
  settings.ADDRESSINSYSTEM = (switches & kSystemName) != 0;
  settings.ADDRESSINSYSTEMPNT = (switches & kSystemNamePnt) != 0;
  settings.ADDRESSINPHONE = (switches & kPhone) != 0;
  settings.ADDRESSINIPFLAG = (switches & kIpFlag) != 0;
  return settings;
}

// A list line: keyword, number, then system name, location, sysop, phone, speed and the
// flags.
std::string Line(const std::string& keyword, const std::string& number, const std::string& flags,
                 const std::string& system = "Sys") {
  // Seven commas come before the flags, as the readers take the flags from field 7 on. An empty
  // keyword still leaves its comma, which keeps the number in field 1. The fixed text matters to
  // the rows about the 255-byte cut: with no keyword and a one-digit number, 42 bytes stand before
  // the flags. Changing a word here moves the place where those lines are cut.
  return keyword + "," + number + "," + system + ",Place,Sysop_Name,-Unpublished-,300," + flags;
}

// Every line gets its own line end, the last one too, so an empty string in a row becomes a blank
// line, while a row without lines gives a file of no bytes.
std::string List(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// The rows fill these members by position and leave out the trailing ones that have defaults. A
// row that wants its own default zone or domain must therefore also state the switches, as
// kNoSwitches. A member added in the middle would shift the values of the existing rows.
struct Row {
  const char* name;
  Lines list;
  // "domain address host", in the registry's order; the host followed by the further hosts
  // as %hosts% joins them.
  Lines entries;
  // This can be more than the number of entries: three offers of node 2:2/5 count as 3 but leave
  // one entry, with the host of the first.
  int offers = 0;  // the progress line's count and the registry's total
  int switches = kNoSwitches;
  // Only the nodelist reader is given this. It serves as both zone and net until a line of the
  // list sets them, so node 5 at the top of a list becomes 2:2/5.
  std::string default_zone = "2";
  std::string domain = "fidonet";
};

// What one run left behind, copied into strings and numbers of its own, since the fake platform
// and the registry it comes from are gone once Read returns.
struct Outcome {
  std::string console;
  Lines entries;
  int total_nodes = 0;
};

enum class Kind { kNodelist, kPointlist };

// Builds a fresh platform, registry and console for each run, so that offers and output of one
// plan cannot show up in the result of the next. The reader is run once, and its effects are then
// gathered from the console and the registry.
Outcome Read(Kind kind, const Row& row, const ParsingPlan& plan) {
  FakePlatform fake;
  fake.AddFile("list", List(row.list));
  // Put in force before the console is attached and the list is opened, so that both meet the
  // fake. It is declared after the fake and thus destroyed before it, so the override does not
  // outlast the object it points the code to.
  platform::ScopedPlatformOverride use_fake(fake);
  const Settings settings = SettingsWith(row.switches);
  const ExcludeList excludes;
  NodeRegistry registry(excludes);
  Console console;
  console.AttachStandardOutput();
  ListContext context{settings, registry, console};
  // The plan is the one thing that differs between the runs of a row; the list, settings, domain
  // and expectations stay the same.
  context.parsing = plan;
  // The reader's MemberOffer keeps a reference to the domain and not a copy, so the text has to
  // live until the reader has returned.
  const Str255 domain = Str255::FromView(row.domain);
  if (kind == Kind::kNodelist) {
    NodelistReader("list", domain, Str255::FromView(row.default_zone), context);
  } else {
    PointlistReader("list", domain, context);
  }
  // Closed before the output is taken below, so that the comparison is made on a finished console.
  console.Close();

  Outcome outcome;
  outcome.console = fake.StandardOutput();
  // The entries come in the registry's order, not the list's, and the rows have to be written that
  // way: 1:10/3 stands before 1:250/2 though the list names it later. Numbers are ordered by
  // value, so node 8 comes before node 100.
  registry.Walk([&](const NodeEntry& entry) {
    // The semicolon is added only when there are further hosts, so one host gives "a.example" and
    // two give "a.example;b.example:24555".
    outcome.entries.push_back(
        std::string(entry.Domain.View()) + " " + std::string(entry.Address.View()) + " " +
        std::string(entry.Hostname.View()) + (entry.FurtherHosts.Length() == 0 ? "" : ";") +
        std::string(entry.FurtherHosts.View()));
  });
  // Counts offers and not entries, so a node that is offered again raises it without adding an
  // entry.
  outcome.total_nodes = registry.Totals().total_nodes;
  EXPECT_EQ(fake.OpenFileCount(), 0) << "the list is closed";
  return outcome;
}

// On one thread, and on threads that take the list in chunks of a few bytes (so that a
// chunk begins at every kind of line) from the second line on.
void Check(Kind kind, const Row& row) {
  // Names the row in every failure reported from here down, including the one from inside Read.
  SCOPED_TRACE(row.name);
  std::vector<ParsingPlan> plans = {ParsingPlan{}};
  for (const std::size_t chunk_bytes : {1, 2, 5, 13, 64, 4096}) {
    plans.push_back(ParsingPlan{1, chunk_bytes});
    // The same chunks with more than one thread: the address in force has to pass from chunk to
    // chunk in list order, or nodes would land in the wrong net. With the default plan, this makes
    // 13 runs of each row.
    plans.push_back(ParsingPlan{3, chunk_bytes});
  }
  for (const ParsingPlan& plan : plans) {
    SCOPED_TRACE(std::to_string(plan.threads) + " threads, chunks of " +
                 std::to_string(plan.chunk_bytes));
    const Outcome outcome = Read(kind, row, plan);
    // The labels are padded to one width, hence the two spaces after "nodelist". The whole console
    // text is compared, so a message besides the progress line fails the row too.
    const std::string progress = kind == Kind::kNodelist ? "* parsing nodelist  : \"list\" ["
                                                         : "* parsing pointlist : \"list\" [";
    EXPECT_EQ(Printable(outcome.console),
              Printable(progress + std::to_string(row.offers) + "]\r\n"));
    // Compares order as well as contents, so a missing, extra or misplaced entry fails.
    EXPECT_EQ(outcome.entries, row.entries);
    EXPECT_EQ(outcome.total_nodes, row.offers);
  }
}

// A Zone line's number becomes the net too, which is why nodes right below Zone 3 are 3:3/5 and
// the like. After Zone "$2", the Region and Host lines still set the net, but the zone stays
// invalid until Zone 4, whose node 1 is then 4:4/1. Number 0 is a valid node here, unlike a point.
TEST(ListReadersTest, NodelistLinesMakeTheseOffers) {
  // The long lines are measured to the byte. With 180 X the flags reach byte 222, ",IBN:a.example"
  // ends at 236 and ",IBN:cut.example.org" at 256, one too many, so the last flag loses a byte and
  // is dropped. With 220 X the line is already at 262 before IBN appears, so nothing is offered.
  const Row rows[] = {
      {"Zone, Region and Host lines are node 0 of their zone, region or net; Hub, Pvt and "
       "plain lines nodes of the net above them; comments, Hold, Down and lines without IBN "
       "are not offered",
       {";A FidoNet Nodelist", Line(";S", "1", "IBN:comment.example"),
        Line("Zone", "2", "IBN:z2.example"), Line("Region", "24", "IBN:r24.example"),
        Line("", "5", "IBN:n5.example"), Line("Host", "240", "IBN:h240.example"),
        Line("Hub", "100", "IBN:hub100.example"), Line("Pvt", "8", "IBN:pvt8.example"),
        Line("Hold", "9", "IBN:hold9.example"), Line("Down", "10", "IBN:down10.example"),
        Line("", "11", "CM,XA"), ""},
       {"fidonet 2:2/0 z2.example", "fidonet 2:24/0 r24.example", "fidonet 2:24/5 n5.example",
        "fidonet 2:240/0 h240.example", "fidonet 2:240/8 pvt8.example",
        "fidonet 2:240/100 hub100.example"},
       6},
      {"keywords count by their first four letters in any letter case; Hold and Down lines "
       "change no net",
       {Line("zONE", "3", "IBN:z3.example"), Line("hostile", "30", "IBN:h30.example"),
        Line("HUB", "2", "IBN:hub2.example"), Line("hold", "31", "IBN:held.example"),
        Line("dOWN", "32", "IBN:down.example"), Line("", "4", "IBN:n4.example"),
        Line("REGION", "35", "IBN:r35.example"), Line("", "6", "IBN:n6.example")},
       {"fidonet 3:3/0 z3.example", "fidonet 3:30/0 h30.example", "fidonet 3:30/2 hub2.example",
        "fidonet 3:30/4 n4.example", "fidonet 3:35/0 r35.example", "fidonet 3:35/6 n6.example"},
       6},
      {"a Zone, Region or Host line without a host is not offered but sets the net",
       {Line("Zone", "1", "CM"), Line("", "1", "IBN:a.example"), Line("Host", "250", "CM"),
        Line("", "2", "IBN:b.example"), Line("Region", "10", "CM"), Line("", "3", "IBN:c.example")},
       {"fidonet 1:1/1 a.example", "fidonet 1:10/3 c.example", "fidonet 1:250/2 b.example"},
       3},
      {"before the first Zone line, the default zone is zone and net",
       {Line("", "5", "IBN:before.example"), Line("Zone", "3", "CM"),
        Line("", "5", "IBN:after.example")},
       {"fidonet 2:2/5 before.example", "fidonet 3:3/5 after.example"},
       2},
      {"an empty default zone is zone 0",
       {Line("", "5", "IBN:before.example")},
       {"fidonet 0:0/5 before.example"},
       1,
       kNoSwitches,
       ""},
      {"a default zone that is no number passes over the nodes above the first Zone line",
       {Line("", "5", "IBN:before.example"), Line("Host", "20", "IBN:h20.example"),
        Line("Zone", "3", "CM"), Line("", "5", "IBN:after.example")},
       {"fidonet 3:3/5 after.example"},
       1,
       kNoSwitches,
       "2:"},
      {"numbers are written in plain form, without leading zeros",
       {Line("Zone", "002", "CM"), Line("Host", "0250", "CM"), Line("", "0052", "IBN:n.example"),
        Line("", "00", "IBN:zero.example")},
       {"fidonet 2:250/0 zero.example", "fidonet 2:250/52 n.example"},
       2},
      {"a node number that is no address number passes the line over, uncounted",
       {Line("", "abc", "IBN:a.example"), Line("", "+7", "IBN:b.example"),
        Line("", "-1", "IBN:c.example"), Line("", "65536", "IBN:d.example"),
        Line("", "4294967297", "IBN:e.example"), Line("", "1.0", "IBN:f.example"),
        Line("", "", "IBN:g.example"), Line("", " 7", "IBN:h.example"),
        Line("", "65535", "IBN:top.example")},
       {"fidonet 2:2/65535 top.example"},
       1},
      {"after a Host line with an odd number, nodes are passed over until a Host line with a "
       "number",
       {Line("Host", "x1", "IBN:odd.example"), Line("", "1", "IBN:below.example"),
        Line("Host", "20", "CM"), Line("", "2", "IBN:n2.example")},
       {"fidonet 2:20/2 n2.example"},
       1},
      {"after a Zone line with an odd number, only a Zone line makes nodes count again",
       {Line("Zone", "$2", "IBN:odd.example"), Line("Region", "24", "IBN:r24.example"),
        Line("Host", "240", "IBN:h240.example"), Line("", "1", "IBN:n1.example"),
        Line("Zone", "4", "CM"), Line("", "1", "IBN:z4n1.example")},
       {"fidonet 4:4/1 z4n1.example"},
       1},
      {"the first offer of a node wins, and every offer counts",
       {Line("", "5", "IBN:first.example"), Line("", "5", "IBN:second.example"),
        Line("", "005", "IBN:third.example")},
       {"fidonet 2:2/5 first.example"},
       3},
      {"every node gets the list's domain",
       {Line("", "5", "IBN:n5.example"), Line("", "6", "IBN:n6.example")},
       {"othernet 2:2/5 n5.example", "othernet 2:2/6 n6.example"},
       2,
       kNoSwitches,
       "2",
       "othernet"},
      {"USEASTERISKS and ADDRESSINSYSTEM serve the nodelist",
       {Line("", "1", "IBN"), Line("", "2", "IBN:24554"), Line("", "3", "IBN", "bbs.example.org")},
       {"fidonet 2:2/1 *", "fidonet 2:2/2 *:24554", "fidonet 2:2/3 bbs.example.org"},
       3,
       kAsterisks | kSystemName},
      {"USEASTERISKSPNT and ADDRESSINSYSTEMPNT do not",
       {Line("", "1", "IBN"), Line("", "3", "IBN", "bbs.example.org")},
       {},
       0,
       kAsterisksPnt | kSystemNamePnt},
      {"ADDRESSINPHONE and ADDRESSINIPFLAG serve the nodelist",
       {",1,Sys,Place,Sysop_Name,000-192-0-2-1,300,IBN", Line("", "2", "IBN,IP:ip.example")},
       {"fidonet 2:2/1 192.0.2.1", "fidonet 2:2/2 ip.example"},
       2,
       kPhone | kIpFlag},
      {"every host of a node is kept with it; the last flag of a line cut at 255 bytes gives "
       "none",
       {Line("", "1", "IBN:a.example,IBN:b.example:24555"),
        Line("", "2", Repeat('X', 180) + ",IBN:a.example,IBN:cut.example.org")},
       {"fidonet 2:2/1 a.example;b.example:24555", "fidonet 2:2/2 a.example"},
       2},
      {"a line is cut at 255 bytes before it is read: a flag beyond is not seen",
       {Line("", "1", Repeat('X', 220) + ",IBN:late.example"),
        Line("", "2", Repeat('X', 100) + ",IBN:early.example")},
       {"fidonet 2:2/2 early.example"},
       1},
      {"an empty list", {}, {}, 0},
  };
  for (const Row& row : rows)
    Check(Kind::kNodelist, row);
}

// Unlike nodelist keywords, "Boss" must match in letter case. "BOSS,3:3/3" is thus read as a point
// whose number "3:3/3" is invalid, while "boss,7" is simply point 7 of the boss in force. Hold and
// Down have no special meaning here. "Boss,2:5020/1.0" fails because all the text after the slash
// must be one number.
TEST(ListReadersTest, PointlistLinesMakeTheseOffers) {
  // The two rows on asterisks and system names use the same lines with opposite switches. Together
  // they show that each kind of list obeys its own pair, while the phone and IP flag switches
  // serve both.
  const Row rows[] = {
      {"the points of a Boss line; Hold, Down, Pvt and Point lines are points too, comments "
       "and lines without IBN are not offered",
       {";A pointlist", Line("Boss", "2:5020/1234", ""), Line("", "1", "IBN:p1.example"),
        Line("Point", "2", "IBN:p2.example"), Line("Hold", "3", "IBN:p3.example"),
        Line("Down", "4", "IBN:p4.example"), Line("Pvt", "5", "IBN:p5.example"),
        Line(";", "6", "IBN:comment.example"), Line("", "7", "CM"), ""},
       {"fidonet 2:5020/1234.1 p1.example", "fidonet 2:5020/1234.2 p2.example",
        "fidonet 2:5020/1234.3 p3.example", "fidonet 2:5020/1234.4 p4.example",
        "fidonet 2:5020/1234.5 p5.example"},
       5},
      {"a Boss line is never offered itself; the next one takes its place",
       {"Boss,2:5020/1,IBN:boss.example", Line("", "1", "IBN:a.example"), "Boss,1:2/3",
        Line("", "1", "IBN:b.example")},
       {"fidonet 1:2/3.1 b.example", "fidonet 2:5020/1.1 a.example"},
       2},
      {"a boss and its points are written in plain form",
       {"Boss,02:05020/01", Line("", "007", "IBN:p7.example")},
       {"fidonet 2:5020/1.7 p7.example"},
       1},
      {"points before the first Boss line, point 0 and odd point numbers are passed over",
       {Line("", "1", "IBN:early.example"), "Boss,2:2/2", Line("", "0", "IBN:zero.example"),
        Line("", "000", "IBN:zeros.example"), Line("", "x", "IBN:x.example"),
        Line("", "65536", "IBN:big.example"), Line("", "", "IBN:empty.example"),
        Line("", "65535", "IBN:top.example")},
       {"fidonet 2:2/2.65535 top.example"},
       1},
      {"after an odd Boss line, its points are passed over until the next Boss line",
       {"Boss,2:5020", Line("", "1", "IBN:a.example"), "Boss,2:5020/1.0",
        Line("", "2", "IBN:b.example"), "Boss,2:5020/x", Line("", "3", "IBN:c.example"), "Boss",
        Line("", "4", "IBN:d.example"), "Boss,2:5020/9", Line("", "5", "IBN:e.example")},
       {"fidonet 2:5020/9.5 e.example"},
       1},
      {"only \"Boss\" as written is a Boss line: BOSS is a point line of its own",
       {"Boss,2:2/2", "BOSS,3:3/3,IBN:caps.example", Line("boss", "7", "IBN:small.example")},
       {"fidonet 2:2/2.7 small.example"},
       1},
      {"the first offer of a point wins, and every offer counts",
       {"Boss,2:2/2", Line("", "1", "IBN:first.example"), "Boss,2:2/02",
        Line("", "01", "IBN:second.example")},
       {"fidonet 2:2/2.1 first.example"},
       2},
      {"every point gets the list's domain",
       {"Boss,2:2/2", Line("", "1", "IBN:p1.example")},
       {"my net 2:2/2.1 p1.example"},
       1,
       kNoSwitches,
       "2",
       "my net"},
      {"USEASTERISKSPNT and ADDRESSINSYSTEMPNT serve the pointlist",
       {"Boss,2:2/2", Line("", "1", "IBN"), Line("", "2", "IBN", "point.example.org")},
       {"fidonet 2:2/2.1 *", "fidonet 2:2/2.2 point.example.org"},
       2,
       kAsterisksPnt | kSystemNamePnt},
      {"USEASTERISKS and ADDRESSINSYSTEM do not",
       {"Boss,2:2/2", Line("", "1", "IBN"), Line("", "2", "IBN", "point.example.org")},
       {},
       0,
       kAsterisks | kSystemName},
      {"ADDRESSINPHONE and ADDRESSINIPFLAG serve the pointlist",
       {"Boss,2:2/2", ",1,Sys,Place,Sysop_Name,000-192-0-2-1,300,IBN",
        Line("", "2", "IBN,IP:ip.example")},
       {"fidonet 2:2/2.1 192.0.2.1", "fidonet 2:2/2.2 ip.example"},
       2,
       kPhone | kIpFlag},
      {"every host of a point is kept with it; the last flag of a line cut at 255 bytes gives "
       "none",
       {"Boss,2:2/2", Line("", "1", "IBN:a.example,IBN:b.example:24555"),
        Line("", "2", Repeat('X', 180) + ",IBN:a.example,IBN:cut.example.org")},
       {"fidonet 2:2/2.1 a.example;b.example:24555", "fidonet 2:2/2.2 a.example"},
       2},
  };
  // The default zone of a row is not passed on for this kind; the row for "my net" states it only
  // to reach the domain after it.
  for (const Row& row : rows)
    Check(Kind::kPointlist, row);
}

}  // namespace
}  // namespace vantrope
