// The chain of nodediffs against the plain reference chain (testing/nodediff_reference.h),
// on a file system in memory: random histories of a list with rival diffs among the true
// ones (damaged, of another branch, unrelated, that change nothing, that cannot be opened
// or read to their end), texts with every kind of line break, compared by the whole text
// the chain gives and every console line.
#include "nodediff/nodediff_chain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "io/console.h"
#include "testing/fake_platform.h"
#include "testing/nodediff_reference.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

// text followed by the digits of number. (Built by appending: g++ 12 warns falsely of an
// overlapping copy for a literal joined to a temporary string in optimised builds.)
std::string Numbered(const char* text, std::uint64_t number) {
  std::string joined(text);
  joined += std::to_string(number);
  return joined;
}

using platform::FakePlatform;
using testing::Printable;
using testing::ReferenceDiff;
using testing::TitleWithCrc;
using Lines = std::vector<std::string>;

std::string Text(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// Days of three digits: every first line has the same length, so each candidate's first
// line is read whole when it is found.
std::string Title(int day, const Lines& body_lines) {
  return TitleWithCrc(Numbered(";A Chain Nodelist -- Day number ", day), Text(body_lines));
}

class Histories {
 public:
  explicit Histories(unsigned seed) : random_(seed) {}

  int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

  Lines FirstList(int day) {
    Lines body;
    for (int i = 0, count = Below(8); i < count; ++i)
      body.push_back(Line());
    Lines lines = {Title(day, body)};
    lines.insert(lines.end(), body.begin(), body.end());
    return lines;
  }

  // The diff that makes a list of day from old, by random runs of copies, deletions and
  // additions; the new list in *made.
  std::string Diff(const Lines& old, int day, Lines* made) {
    Lines commands = {"D1", "A1", ""};
    Lines body;
    for (std::size_t at = 1; at < old.size() || Below(3) == 0;) {
      const std::size_t left = old.size() - at;
      const int kind = left == 0 ? 2 : Below(3);
      const std::size_t run = left == 0 ? 0 : 1 + static_cast<std::size_t>(Below(int(left)));
      if (kind == 0) {
        commands.push_back(Numbered("C", run));
        body.insert(body.end(), old.begin() + long(at), old.begin() + long(at + run));
        at += run;
      } else if (kind == 1) {
        commands.push_back(Numbered("D", run));
        at += run;
      } else {
        const int added = 1 + Below(3);
        commands.push_back(Numbered("A", added));
        for (int i = 0; i < added; ++i) {
          commands.push_back(Line());
          body.push_back(commands.back());
        }
        if (left == 0) break;
      }
    }
    commands[2] = Title(day, body);
    *made = {commands[2]};
    made->insert(made->end(), body.begin(), body.end());
    Lines diff = {old[0]};
    diff.insert(diff.end(), commands.begin(), commands.end());
    return Text(diff);
  }

  // The text with its line breaks as a list may have them (CR LF, LF or a lone CR), the
  // last one sometimes missing, and sometimes a SUB with bytes after it.
  std::string Roughen(const std::string& text) {
    std::string rough;
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = text.find("\r\n", from);
      rough += text.substr(from, end - from);
      from = end + 2;
      if (from < text.size() || Below(3) != 0)
        rough += std::vector<std::string>{"\r\n", "\n", "\r"}[Below(3)];
    }
    if (Below(4) == 0)
      rough +=
          "\x1a"
          "C1\r\n";
    return rough;
  }

  // A diff that keeps the list as it is: its result has the same first line.
  static std::string Unchanged(const Lines& old) {
    return Text({old[0], Numbered("C", old.size())});
  }

  // The diff with one command's count off by one, or an added line changed: it no longer
  // applies.
  std::string Damaged(const std::string& diff) {
    Lines lines = testing::WholeLines(diff);
    const std::size_t at = 1 + static_cast<std::size_t>(Below(int(lines.size()) - 1));
    if (at == 3 || (lines[at][0] != 'A' && lines[at][0] != 'C' && lines[at][0] != 'D')) {
      lines[at] += "x";  // the CRC no longer matches (or the title has none)
    } else {
      lines[at] = lines[at][0] + std::to_string(std::stoull(lines[at].substr(1)) + 1);
    }
    return Text(lines);
  }

 private:
  std::string Line() { return Numbered("N", Below(1000)); }

  std::mt19937 random_;
};

struct Run {
  std::string text;
  Lines console;
  int open_files;
};

// The chain ApplyNodediffs makes of the list and the candidates (newest first).
Run ApplyOnFakeFiles(const std::string& list, const std::vector<ReferenceDiff>& candidates) {
  FakePlatform fake;
  fake.AddFile("lists/nodelist", list);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const ReferenceDiff& diff = candidates[i];
    fake.AddFile(diff.path, diff.text, {2025, 6, 27, 12, 59 - int(i), 0});
    if (diff.cannot_open) fake.FailOpeningFrom(diff.path, 2);
    if (diff.cannot_read) {
      fake.FailReadingFrom(diff.path, std::int64_t(diff.text.find_first_of("\r\n")) + 2);
    }
  }
  platform::ScopedPlatformOverride use_fake(fake);
  Run run;
  {
    Console console;
    console.AttachStandardOutput();
    std::unique_ptr<ByteSource> text =
        ApplyNodediffs({Str255("nd.*")}, Str255("lists/"), Str255("lists/nodelist"), console);
    if (text) {
      unsigned char buffer[4096];
      std::int64_t got = 0;
      while ((got = text->Read(buffer, sizeof buffer)) > 0)
        run.text.append(reinterpret_cast<const char*>(buffer), std::size_t(got));
      EXPECT_EQ(got, 0);
      EXPECT_TRUE(text->Close());
    }
    console.Close();
  }
  run.open_files = fake.OpenFileCount();
  const std::string output = fake.StandardOutput();
  for (std::size_t from = 0; from < output.size();) {
    const std::size_t end = output.find("\r\n", from);
    run.console.push_back(output.substr(from, end - from));
    from = end + 2;
  }
  return run;
}

void ExpectAsTheReference(const std::string& list, const std::vector<ReferenceDiff>& candidates) {
  Lines console;
  const std::string expected = testing::ReferenceNodediffChain(list, candidates, &console);
  const Run run = ApplyOnFakeFiles(list, candidates);
  EXPECT_EQ(run.console, console);
  EXPECT_EQ(Printable(run.text), Printable(expected));
  EXPECT_EQ(run.open_files, 0);
}

TEST(NodediffChainTest, AgreesWithThePlainReferenceOnRandomHistories) {
  constexpr int kRounds = 400;
  Histories random(20270105);
  int applied = 0;
  for (int round = 0; round < kRounds; ++round) {
    int day = 101;
    std::vector<Lines> lists = {random.FirstList(day)};
    std::vector<ReferenceDiff> candidates;  // oldest first, for now
    int name = 0;
    const auto add = [&](std::string text) {
      candidates.push_back({Numbered("lists/nd.", ++name), std::move(text)});
    };
    for (int step = 0, steps = 1 + random.Below(6); step < steps; ++step) {
      Lines made;
      const std::string diff = random.Diff(lists.back(), day += 7, &made);
      add(diff);
      switch (random.Below(6)) {
        case 0:
          add(random.Damaged(diff));
          break;
        case 1: {
          Lines other;
          add(random.Diff(lists.back(), day + 1, &other));  // another branch
          break;
        }
        case 2:
          add(Histories::Unchanged(lists.back()));
          break;
        case 3:
          add(Text({";unrelated", "C1"}));
          break;
        default:
          break;
      }
      lists.push_back(made);
    }
    std::shuffle(candidates.begin(), candidates.end(), std::mt19937(unsigned(round)));
    const bool rough = random.Below(2) == 0;
    const std::string list = rough ? random.Roughen(Text(lists.front())) : Text(lists.front());
    for (ReferenceDiff& candidate : candidates) {
      if (rough) candidate.text = random.Roughen(candidate.text);
      const int fault = random.Below(16);
      candidate.cannot_open = fault == 0;
      // Failing past its first line, where a diff has more.
      const std::size_t first_end = candidate.text.find_first_of("\r\n");
      candidate.cannot_read =
          fault == 1 && first_end != std::string::npos && first_end + 2 < candidate.text.size();
    }
    Lines console;
    testing::ReferenceNodediffChain(list, candidates, &console);
    applied += console.empty() ? 0 : 1;
    std::string described = Numbered("round ", round) + "\nlist " + Printable(list);
    for (const ReferenceDiff& candidate : candidates) {
      described += "\n" + candidate.path + (candidate.cannot_open ? " (cannot open)" : "") +
                   (candidate.cannot_read ? " (cannot read)" : "") + ": " +
                   Printable(candidate.text);
    }
    SCOPED_TRACE(described);
    ExpectAsTheReference(list, candidates);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(applied, kRounds / 2);
}

// Each row: the candidates newest first, as texts made from the lists of days 1 to 4.
TEST(NodediffChainTest, ChainsWhereADiffFailsAndAnotherTakesItsPlace) {
  Histories random(7);
  std::vector<Lines> lists = {random.FirstList(101)};
  std::vector<std::string> diffs;  // diffs[i] makes lists[i + 1]
  for (int day = 108; day <= 129; day += 7) {
    Lines made;
    diffs.push_back(random.Diff(lists.back(), day, &made));
    lists.push_back(made);
  }
  const std::string damaged_1 = random.Damaged(diffs[1]);
  Lines branch;
  const std::string other_1 = random.Diff(lists[1], 116, &branch);
  // A diff whose own lines do not tell its first line: it deletes the title, and the list's
  // second line becomes the new title; a diff of that list follows it.
  Lines with_second_title = lists[2];
  with_second_title.insert(with_second_title.begin() + 1, Title(199, {"N1"}));
  const std::string two_titles =
      Text({lists[2][0], "D1", "C1", Numbered("D", lists[2].size() - 1), "A1", "N1"});
  Lines after_two_titles;
  const std::string after = random.Diff({with_second_title[1], "N1"}, 206, &after_two_titles);
  struct Row {
    const char* name;
    std::string list;
    std::vector<ReferenceDiff> candidates;
  };
  const std::vector<Row> rows = {
      {"all apply",
       Text(lists[0]),
       {{"lists/nd.d", diffs[2]}, {"lists/nd.b", diffs[1]}, {"lists/nd.a", diffs[0]}}},
      {"the middle one damaged, newer than the good one",
       Text(lists[0]),
       {{"lists/nd.x", damaged_1},
        {"lists/nd.d", diffs[2]},
        {"lists/nd.b", diffs[1]},
        {"lists/nd.a", diffs[0]}}},
      {"the middle one damaged, older than the good one",
       Text(lists[0]),
       {{"lists/nd.d", diffs[2]},
        {"lists/nd.b", diffs[1]},
        {"lists/nd.x", damaged_1},
        {"lists/nd.a", diffs[0]}}},
      {"the middle one cannot be opened or read, a copy takes its place",
       Text(lists[0]),
       {{"lists/nd.y", diffs[1], true, false},
        {"lists/nd.z", diffs[1], false, true},
        {"lists/nd.d", diffs[2]},
        {"lists/nd.b", diffs[1]},
        {"lists/nd.a", diffs[0]}}},
      {"another branch wins where it is newer",
       Text(lists[0]),
       {{"lists/nd.o", other_1},
        {"lists/nd.d", diffs[2]},
        {"lists/nd.b", diffs[1]},
        {"lists/nd.a", diffs[0]}}},
      {"the first one fails",
       Text(lists[0]),
       {{"lists/nd.d", diffs[2]},
        {"lists/nd.b", diffs[1]},
        {"lists/nd.x", random.Damaged(diffs[0])}}},
      {"one whose first line its commands do not tell",
       Text(with_second_title),
       {{"lists/nd.u", after}, {"lists/nd.t", two_titles}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectAsTheReference(row.list, row.candidates);
  }
}

}  // namespace
}  // namespace vantrope
