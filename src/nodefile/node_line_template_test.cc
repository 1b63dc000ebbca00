/*
 * Holds NodeLineTemplate::Format and FormatNodeLine against a third, deliberately simple way of
 * building a node line on std::string. ReferenceLine runs the address, domain and host
 * replacements through ReplaceAllNoCaseReference, counts the "%hosts%" then in the line, and has
 * ReferenceHosts choose the text for them. ExpectSameLine makes an entry from plain strings and
 * compares both results with that line. Fixed rows cover the cuts at 255 bytes, placeholders
 * completed by values and the hosts limit; a seeded random test then mixes the same ingredients.
 */
#include "nodefile/node_line_template.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "nodefile/node_file_writer.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using testing::Printable;

// Replacement as written out step by step: upper-cased copies, the leftmost occurrence,
// the next search after it, and the whole result cut to 255 bytes at the end.
std::string ReplaceAllNoCaseReference(const std::string& text, const std::string& search,
                                      const std::string& replacement) {
  // Changes only a to z and keeps the length, so that an offset found in the upper-cased copy is
  // valid in the original text, whose own case goes into the result.
  auto upcase = [](std::string s) {
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
  };
  const std::string upper_text = upcase(text);
  const std::string upper_search = upcase(search);
  // An empty search text would be found at the same offset again and again without copied moving
  // on, and the loop below would never end.
  if (upper_search.empty()) return text.substr(0, 255);
  std::string result;
  std::size_t copied = 0;
  // Searches the text as it was before the step, from just after the last match, so a replacement
  // that holds the search text is not replaced again.
  for (std::size_t at = upper_text.find(upper_search); at != std::string::npos;
       at = upper_text.find(upper_search, copied)) {
    result += text.substr(copied, at - copied) + replacement;
    copied = at + upper_search.size();
  }
  result += text.substr(copied);
  // Cutting once at the end is enough: bytes appended later never change the ones before them, so
  // the first 255 are the same as if each append had been cut.
  return result.substr(0, 255);
}

// The hosts put in place of every "%hosts%": the first, then further ones from the front
// while the line, with the text at each of them, stays within 255 bytes.
std::string ReferenceHosts(const std::string& line, int count, const std::string& host,
                           const std::string& further) {
  // The bytes that stay whatever hosts are chosen; 7 is the length of "%hosts%". With 197 "x" and
  // two placeholders the line has 211 bytes, of which 211 - 14 = 197 remain.
  const int other_bytes = static_cast<int>(line.size()) - 7 * count;
  std::string hosts = host;
  std::size_t from = 0;
  // An empty further list skips the loop and leaves the first host alone, whose length is never
  // tested here.
  while (from < further.size()) {
    std::size_t end = further.find(';', from);
    if (end == std::string::npos) end = further.size();
    const std::string next = hosts + ";" + further.substr(from, end - from);
    // Each added byte counts once per placeholder. For 198 other bytes, two placeholders and three
    // hosts of 9 bytes, two hosts need 198 + 2 * 19 = 236 and fit, three need 198 + 2 * 29 = 256
    // and do not. The first host that does not fit ends the list, even if a shorter one follows.
    if (other_bytes + count * static_cast<int>(next.size()) > 255) break;
    hosts = next;
    from = end + 1;
  }
  return hosts;
}

// The order matters, since each step also searches the values put in before it: "%domain%" inside
// an address is replaced, "%address%" inside a host is not. Each step's cut can also remove or
// break a placeholder that a later step would have found.
std::string ReferenceLine(const std::string& format, const std::string& address,
                          const std::string& domain, const std::string& host,
                          const std::string& further) {
  std::string line = ReplaceAllNoCaseReference(format, "%address%", address);
  line = ReplaceAllNoCaseReference(line, "%domain%", domain);
  line = ReplaceAllNoCaseReference(line, "%hostname%", host);
  std::string upper = line;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  // Counted only after the other three steps, so that a "%hosts%" brought in or completed by a
  // value counts and one lost to a cut does not. Moving on by 7 bytes finds the same occurrences
  // as the replacement below.
  int count = 0;
  for (std::size_t at = upper.find("%HOSTS%"); at != std::string::npos;
       at = upper.find("%HOSTS%", at + 7)) {
    ++count;
  }
  if (count == 0) return line;
  // This step cuts as well, which matters when even the first host is too long: 248 bytes and
  // "a.example" make 257, and the line ends in "a.examp".
  return ReplaceAllNoCaseReference(line, "%hosts%", ReferenceHosts(line, count, host, further));
}

// The arena has to stay declared before entry: members are initialised in the order of
// declaration, and each MakeOwnedText call in entry's initialiser uses it.
struct Entry {
  TextArena arena;
  NodeEntry entry;
  Entry(const std::string& address, const std::string& domain, const std::string& host,
        const std::string& further = "")
      : entry{MakeOwnedText(arena, Str255::FromView(address)),
              MakeOwnedText(arena, Str255::FromView(domain)),
              MakeOwnedText(arena, Str255::FromView(host)),
              MakeOwnedText(arena, Str255::FromView(further))} {}
};

// Checks the one-pass line and the four-pass line against the reference.
void ExpectSameLine(const std::string& format, const NodeLineTemplate& line_template,
                    const std::string& address, const std::string& domain, const std::string& host,
                    const std::string& further = "") {
  const Entry entry(address, domain, host, further);
  // Each result is compared with the reference and not with the other, so that a mistake common to
  // both would still show.
  const std::string expected = ReferenceLine(format, address, domain, host, further);
  EXPECT_EQ(line_template.Format(entry.entry).View(), expected)
      << "format " << Printable(format) << " address " << Printable(address) << " domain "
      << Printable(domain) << " host " << Printable(host) << " further " << Printable(further);
  EXPECT_EQ(FormatNodeLine(Str255::FromView(format), entry.entry).View(), expected)
      << "format " << Printable(format) << " address " << Printable(address) << " domain "
      << Printable(domain) << " host " << Printable(host) << " further " << Printable(further);
}

// The answer depends on the template alone, before any value is known. In "%h%address%o%domain%e%"
// an empty address and the domain "stnam" would complete "%hostname%", so one pass is ruled out.
// In the last row ten literal bytes stand between the outer "%", more than the eight of
// "hostname", the longest name.
TEST(NodeLineTemplateTest, WhichTemplatesBuildInOnePass) {
  const struct {
    std::string format;
    bool one_pass;
  } rows[] = {
      {"node %address%@%domain% %hostname% -", true},
      {"%address% %domain% %hostname%", true},
      {"%ADDRESS%|%Domain%|%hostNAME%", true},
      {"%address%%domain%%hostname%", true},
      {"", true},
      {"no placeholders", true},
      {"%address% %hostname%:%port% %% 100%", true},
      // An address could complete a placeholder around it: "%d" + "oma" + "in%".
      {"%d%address%in%", false},
      // So could an empty address: "%dom" + "" + "ain%".
      {"%dom%address%ain%", false},
      // And a domain one for the host, also with the address in between.
      {"%host%domain%name%", false},
      {"%h%address%o%domain%e%", false},
      // Too many literal bytes between the two "%" for any value to fit.
      {"%domainxyz%address%w%", true},
  };
  for (const auto& row : rows) {
    const NodeLineTemplate line_template(Str255::FromView(row.format));
    EXPECT_EQ(line_template.BuildsInOnePass(), row.one_pass) << Printable(row.format);
  }
}

// In the row with 49 times "1", the address step gives 49 + 200 + 10 = 259 bytes; the cut leaves
// "%hostn", which the host step no longer finds. With 60 the cut already falls among the "x".
// Three values of 120 bytes make 360, so the "%hostname%" after them is gone before its step.
TEST(NodeLineTemplateTest, SameLinesAsThreeReplacements) {
  const std::string long_value(120, 'v');
  const struct {
    std::string format, address, domain, host;
  } rows[] = {
      {"node %address%@%domain% %hostname% -", "2:250/100", "fidonet", "h.example.org"},
      // Values that hold placeholders or a "%" go the long way.
      {"%address% %domain% %hostname%", "1:1/%domain%", "x%HOSTNAME%y", "%address%"},
      {"%address% %domain%", "1:1/1%", "d", "h"},
      {"%domain%", "1:1/1", "%domain%", "h"},
      // A value completing a placeholder of the template.
      {"%d%address%in%", "oma", "fidonet", "h"},
      {"%dom%address%ain%", "", "fidonet", "h"},
      {"%host%domain%name%", "1:1/1", "", "h.example"},
      // Cuts at 255 bytes in each of the three steps.
      {"%address%%address%%address%%hostname%", long_value, "d", "h"},
      {"%domain%%domain%%domain%", "a", long_value, "h"},
      {"x%hostname%%hostname%y", "a", "d", long_value},
      {std::string(230, 'x') + "%address%%hostname%", "1:1/1", "d", "h"},
      {"%address%" + std::string(200, 'x') + "%hostname%", std::string(49, '1'), "d", "h"},
      {"%address%" + std::string(200, 'x') + "%hostname%", std::string(60, '1'), "d", "h"},
  };
  for (const auto& row : rows) {
    ExpectSameLine(row.format, NodeLineTemplate(Str255::FromView(row.format)), row.address,
                   row.domain, row.host);
  }
}

// The expected lines are written out here, so this test does not depend on ReferenceHosts being
// right. The limit shows at 226 + 29 = 255 bytes, where all three hosts stay; at 227 + 29 = 256
// the last one is dropped.
TEST(NodeLineTemplateTest, HostsTakenFromTheFrontWithin255Bytes) {
  const std::string hosts = "a.example;b.example;c.example";  // 29 bytes
  const struct {
    std::string format, expected;
  } rows[] = {
      {"node %address%@%domain% %hosts% -", "node 2:250/1@fidonet " + hosts + " -"},
      {"%HOSTS% %Hosts% %hostname%", hosts + " " + hosts + " a.example"},
      {"%hostname%", "a.example"},
      // Exactly 255 bytes, and one byte more.
      {std::string(226, 'x') + "%hosts%", std::string(226, 'x') + hosts},
      {std::string(227, 'x') + "%hosts%", std::string(227, 'x') + "a.example;b.example"},
      {std::string(197, 'x') + "%hosts%%hosts%", std::string(197, 'x') + hosts + hosts},
      {std::string(198, 'x') + "%hosts%%hosts%",
       std::string(198, 'x') + "a.example;b.example" + "a.example;b.example"},
      // The first host is always taken; a line too long even so is cut.
      {std::string(248, 'x') + "%hosts%", std::string(248, 'x') + "a.examp"},
      {"%domain%", "fidonet"},
  };
  for (const auto& row : rows) {
    const Entry entry("2:250/1", "fidonet", "a.example", "b.example;c.example");
    const NodeLineTemplate line_template(Str255::FromView(row.format));
    EXPECT_EQ(line_template.Format(entry.entry).View(), row.expected) << Printable(row.format);
    EXPECT_EQ(FormatNodeLine(Str255::FromView(row.format), entry.entry).View(), row.expected)
        << Printable(row.format);
  }
  // A domain is searched by the hosts step like every value before it.
  const Entry odd("2:250/1", "%hosts%", "a.example", "b.example");
  EXPECT_EQ(FormatNodeLine("%domain%", odd.entry).View(), "a.example;b.example");
  // The template itself has no "%hosts%"; only this entry's domain brings it in, so Format has to
  // take account of the values as well as the template.
  EXPECT_EQ(NodeLineTemplate("%domain%").Format(odd.entry).View(), "a.example;b.example");
}

// Templates and values put together at random from placeholders, their fragments, "%"
// and long runs, so that occurrences meet across values, values are empty, and every step
// runs past 255 bytes now and then.
TEST(NodeLineTemplateTest, RandomTemplatesAndValues) {
  // Besides whole placeholders there are their halves, which form one when drawn side by side
  // ("%hos", "ts%") or around a value: "%d", "%address%", "in%" with the address "oma" gives
  // "%domain%".
  const std::vector<std::string> template_parts = {"%address%",
                                                   "%ADDRESS%",
                                                   "%domain%",
                                                   "%Domain%",
                                                   "%hostname%",
                                                   "%HOSTname%",
                                                   "%hosts%",
                                                   "%HOSTS%",
                                                   "%hos",
                                                   "ts%",
                                                   "%",
                                                   "%%",
                                                   "%add",
                                                   "ress%",
                                                   "%dom",
                                                   "ain%",
                                                   "%d",
                                                   "omain%",
                                                   "%host",
                                                   "name%",
                                                   "%h",
                                                   "ostname%",
                                                   "a",
                                                   "x",
                                                   " ",
                                                   "@",
                                                   "in%",
                                                   std::string(60, 'x'),
                                                   std::string(120, 'y')};
  const std::vector<std::string> value_parts = {"",
                                                "1:1/1",
                                                "%",
                                                "%domain%",
                                                "%HOSTNAME%",
                                                "%address%",
                                                "oma",
                                                "omain",
                                                "ostname",
                                                "in",
                                                "ain",
                                                "dom",
                                                "name",
                                                "ts",
                                                "x",
                                                "%dom",
                                                "ain%",
                                                std::string(40, 'v'),
                                                std::string(130, 'w')};
  // The fixed seed lets a failing case come up again when the same build is run again.
  std::mt19937 random(20261222);
  auto pick = [&](const std::vector<std::string>& parts, int most) {
    std::string text;
    // From 0 to most parts, so empty templates and empty values occur too.
    const int count = static_cast<int>(random() % (most + 1));
    for (int i = 0; i < count; ++i)
      text += parts[random() % parts.size()];
    return text.substr(0, 255);
  };
  // No host may contain ";", since ReferenceHosts splits the list there.
  const std::vector<std::string> host_parts = {"a.example", "[2001:db8::1]:24554",
                                               std::string(50, 'h') + ".example", "h:1"};
  auto pick_further = [&] {
    std::string further;
    const int count = static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i)
      further += (further.empty() ? "" : ";") + host_parts[random() % host_parts.size()];
    // A list over 255 bytes is cut at the last ";" at index 255 or below, so that it still ends
    // with a whole host.
    return further.substr(0, further.rfind(';', 255) == std::string::npos || further.size() <= 255
                                 ? further.size()
                                 : further.rfind(';', 255));
  };
  int one_pass_templates = 0;
  int three_pass_templates = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string format = pick(template_parts, 8);
    const NodeLineTemplate line_template(Str255::FromView(format));
    (line_template.BuildsInOnePass() ? one_pass_templates : three_pass_templates)++;
    // One template serves eight entries, as it is meant to be used: taken apart once, then
    // formatted for many nodes.
    for (int entry = 0; entry < 8; ++entry) {
      ExpectSameLine(format, line_template, pick(value_parts, 3), pick(value_parts, 3),
                     pick(value_parts, 3), pick_further());
    }
    // Stops after the first round with a mismatch, which keeps the output short enough to read.
    if (::testing::Test::HasFailure()) break;
  }
  // Both ways of building have been compared.
  EXPECT_GT(one_pass_templates, 0);
  EXPECT_GT(three_pass_templates, 0);
}

}  // namespace
}  // namespace vantrope
