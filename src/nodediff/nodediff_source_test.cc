// The streaming nodediff applier against the plain reference (testing/nodediff_reference.h)
// on random lists and random edits, whole and damaged, read in pieces of every size; the
// forms of a diff that does not apply; and texts that cannot be read to their end.
#include "nodediff/nodediff_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nodediff/diff_commands.h"
#include "nodediff/line_fingerprint.h"
#include "testing/nodediff_reference.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

// A diff command: its letter and count. (Built by appending: g++ 12 at -O3 sees a false
// overlap in "C" + std::to_string(n).)
template <typename Count>
std::string Command(char letter, Count count) {
  std::string command(1, letter);
  return command.append(std::to_string(count));
}

using testing::MemorySource;
using testing::Printable;
using testing::TitleWithCrc;
using testing::WholeLines;

struct Output {
  bool complete = false;  // the last Read gave 0, not -1
  std::string bytes;
};

// The new list as a reader gets it, asking for capacity bytes at a time.
Output ReadAll(NodediffSource& source, std::int64_t capacity) {
  Output output;
  std::string buffer(static_cast<std::size_t>(capacity), '\0');
  for (;;) {
    const std::int64_t got = source.Read(reinterpret_cast<unsigned char*>(buffer.data()), capacity);
    if (got <= 0) {
      output.complete = got == 0;
      return output;
    }
    output.bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

// A trial of the diff on its own: read to the end, closed, judged.
NodediffSource::Verdict Try(NodediffSource& source) {
  source.ReadToEnd();
  source.Close();
  return source.Outcome();
}

std::unique_ptr<NodediffSource> Applier(const std::string& list, const std::string& diff,
                                        std::int64_t piece = 1 << 20) {
  return std::make_unique<NodediffSource>(std::make_unique<MemorySource>(list, piece),
                                          std::make_unique<MemorySource>(diff, piece));
}

class RandomLists {
 public:
  explicit RandomLists(unsigned seed) : random_(seed) {}

  int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

  // A list line: mostly short, sometimes past 255 bytes or past a whole buffer; now and
  // then one that looks like a command.
  std::string Line() {
    static const char kBytes[] = "AaCcDd0123456789,;: \t.xyz\xe4\xff";
    const int kind = Below(20);
    if (kind == 0) return "";
    if (kind == 1) {
      std::string command(1, "ACD"[Below(3)]);
      return command.append(std::to_string(Below(5)));
    }
    std::size_t length = static_cast<std::size_t>(Below(40));
    if (kind == 2) length = 250 + static_cast<std::size_t>(Below(20));
    if (kind == 3 && Below(4) == 0 && buffer_long_lines_) {
      length = 70000 + static_cast<std::size_t>(Below(100));
    }
    std::string line;
    for (std::size_t i = 0; i < length; ++i)
      line += kBytes[Below(static_cast<int>(sizeof kBytes) - 1)];
    return line;
  }

  std::string Break() { return std::vector<std::string>{"\r\n", "\n", "\r"}[Below(3)]; }

  // Lines as a text: random line breaks, the last one sometimes missing, a SUB (and bytes
  // after it) sometimes.
  std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += lines[i];
      if (i + 1 < lines.size() || Below(4) != 0) text += Break();
    }
    if (Below(4) == 0) text += "\x1a";
    if (Below(8) == 0) text += "after\r\n";
    return text;
  }

  // Lines longer than the reader's buffer: only where the sources hand out large pieces
  // (small pieces cross the buffer's end at every line anyway, and slowly).
  void AllowBufferLongLines(bool allow) { buffer_long_lines_ = allow; }

 private:
  std::mt19937 random_;
  bool buffer_long_lines_ = false;
};

// Builds a list, a new list made from it by random runs of copies, deletions and
// additions, and the diff between them; then sometimes damages the diff. The applier must
// agree with the reference on whether it applies and on every byte of the result, however
// the bytes arrive.
TEST(NodediffSourceTest, AgreesWithThePlainReferenceOnRandomListsAndEdits) {
  constexpr int kRounds = 1500;
  RandomLists random(20260821);
  int applied = 0;
  int told_first_lines = 0;
  for (int round = 0; round < kRounds; ++round) {
    const bool small_pieces = random.Below(2) == 0;
    random.AllowBufferLongLines(!small_pieces);
    std::vector<std::string> old_lines = {";A Test Nodelist -- Day number " +
                                          std::to_string(round) + " : 12345"};
    const int count = random.Below(25);
    for (int i = 0; i < count; ++i)
      old_lines.push_back(random.Line());
    const std::string list = random.Text(old_lines);
    old_lines = WholeLines(list);  // as the text reads (a lone CR, then LF, is one break)

    std::vector<std::string> commands;
    std::vector<std::string> new_lines;
    const bool new_title = random.Below(8) != 0;
    if (new_title) {
      commands.push_back("D1");
      commands.push_back("A1");
      commands.push_back("");  // the title, once the CRC is known
      new_lines.push_back("");
    }
    for (std::size_t at = new_title ? 1 : 0; at < old_lines.size();) {
      const std::size_t run =
          1 + static_cast<std::size_t>(random.Below(static_cast<int>(old_lines.size() - at)));
      switch (random.Below(3)) {
        case 0:
          commands.push_back(Command('C', run));
          new_lines.insert(new_lines.end(), old_lines.begin() + static_cast<long>(at),
                           old_lines.begin() + static_cast<long>(at + run));
          at += run;
          break;
        case 1:
          commands.push_back(Command('D', run));
          at += run;
          break;
        default: {
          const int added = random.Below(4);
          commands.push_back(Command('A', added));
          for (int i = 0; i < added; ++i) {
            commands.push_back(random.Line());
            new_lines.push_back(commands.back());
          }
        }
      }
    }
    if (new_title) {
      std::string body;
      for (std::size_t i = 1; i < new_lines.size(); ++i)
        body += new_lines[i] + "\r\n";
      new_lines[0] =
          TitleWithCrc(";A Test Nodelist -- Day number " + std::to_string(round + 7), body);
      commands[2] = new_lines[0];
    }
    std::vector<std::string> diff_lines = {old_lines[0]};
    diff_lines.insert(diff_lines.end(), commands.begin(), commands.end());
    std::string diff = random.Text(diff_lines);
    if (random.Below(3) == 0 && !diff.empty()) {
      // Damage: one byte changed, dropped or doubled.
      const std::size_t at = static_cast<std::size_t>(random.Below(static_cast<int>(diff.size())));
      switch (random.Below(3)) {
        case 0:
          diff[at] = "AD1 \r\n9x"[random.Below(8)];
          break;
        case 1:
          diff.erase(at, 1);
          break;
        default:
          diff.insert(at, 1, diff[at]);
      }
    }

    std::string expected;
    const bool applies = testing::ReferenceApplyNodediff(list, diff, &expected);
    applied += applies ? 1 : 0;
    const std::int64_t piece = 1 + (small_pieces ? random.Below(7) : random.Below(70000));
    const std::int64_t capacity = 1 + random.Below(random.Below(2) == 0 ? 3 : 100000);
    SCOPED_TRACE("list " + Printable(list.substr(0, 300)) + "\ndiff " +
                 Printable(diff.substr(0, 300)));
    const auto read = Applier(list, diff, piece);
    const Output output = ReadAll(*read, capacity);
    ASSERT_EQ(output.complete, applies);
    if (applies) {
      ASSERT_EQ(output.bytes, expected);
    }
    EXPECT_TRUE(read->Close());
    const auto tried = Applier(list, diff, piece);
    ASSERT_EQ(Try(*tried),
              applies ? NodediffSource::Verdict::kApplies : NodediffSource::Verdict::kDoesNotApply);
    if (applies) {
      EXPECT_EQ(tried->NewFirstLine().Head().ToString(),
                expected.substr(0, std::min<std::size_t>(255, expected.find("\r\n"))));
      // Where the diff's own lines tell the new first line, it is the one the diff makes.
      MemorySource diff_text(diff, piece);
      LineFingerprint old_first_line;
      old_first_line.Add(old_lines[0]);
      LineFingerprint told;
      if (ReadNewFirstLine(diff_text, old_first_line, &told)) {
        ++told_first_lines;
        EXPECT_EQ(told, tried->NewFirstLine());
      }
    }
  }
  // Most whole diffs apply, most damaged ones do not: both sides are exercised.
  EXPECT_GT(applied, kRounds / 3);
  EXPECT_LT(applied, kRounds * 9 / 10);
  EXPECT_GT(told_first_lines, applied / 2);
}

// A list of three lines and a new list whose title carries the right CRC.
const std::string kOld = ";old list : 11111\r\nline 1\r\nline 2\r\n";
const std::string kBody = "line 1\r\nadded\r\n";
const std::string kTitle = TitleWithCrc(";new list", kBody);
const std::string kGood =
    ";old list : 11111\r\nD1\r\nA1\r\n" + kTitle + "\r\nC1\r\nD1\r\nA1\r\nadded\r\n";

TEST(NodediffSourceTest, EveryFormOfADiffThatDoesNotApply) {
  struct Row {
    const char* name;
    std::string diff;
    bool applies;
  };
  const auto with = [](const std::string& from, const std::string& to) {
    std::string diff = kGood;
    diff.replace(diff.find(from), from.size(), to);
    return diff;
  };
  const Row rows[] = {
      {"the good diff", kGood, true},
      {"with LF and lone CR line breaks", with("\r\nC1\r\n", "\nC1\r"), true},
      {"ending in a SUB without a last line break", kGood.substr(0, kGood.size() - 2) + "\x1a",
       true},
      {"a count with leading zeros", with("C1\r\n", "C0001\r\n"), true},
      {"an empty A and C", with("C1\r\n", "A0\r\nC0\r\nC1\r\n"), true},
      {"a bad letter", with("C1\r\n", "X1\r\n"), false},
      {"a letter in lower case", with("C1\r\n", "c1\r\n"), false},
      {"a trailing blank", with("C1\r\n", "C1 \r\n"), false},
      {"a leading blank", with("C1\r\n", " C1\r\n"), false},
      {"a missing number", with("D1\r\nA1\r\nadded", "D\r\nD1\r\nA1\r\nadded"), false},
      {"a sign", with("C1\r\n", "C+1\r\n"), false},
      {"an empty line among the commands", with("C1\r\n", "\r\nC1\r\n"), false},
      {"an A past the end of the diff", with("A1\r\nadded", "A2\r\nadded"), false},
      {"a C past the end of the list", with("C1\r\nD1", "C2\r\nD1"), false},
      {"a D past the end of the list", with("C1\r\nD1", "C1\r\nD2"), false},
      {"a count too large for any number", with("C1\r\nD1", "C1\r\nD18446744073709551617"), false},
      {"lines of the list left over", with("C1\r\nD1\r\n", "C1\r\n"), false},
      {"a bad CRC", with("added", "addeD"), false},
      {"a new first line that carries no CRC", with(kTitle, ";new list"), false},
      {"a SUB inside an A block",
       with("\r\nadded",
            "\r\n\x1a"
            "added"),
       false},
      {"no commands at all", ";old list : 11111\r\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string expected;
    ASSERT_EQ(testing::ReferenceApplyNodediff(kOld, row.diff, &expected), row.applies);
    const auto read = Applier(kOld, row.diff);
    const Output output = ReadAll(*read, 1 << 16);
    EXPECT_EQ(output.complete, row.applies);
    if (row.applies) {
      EXPECT_EQ(output.bytes, expected);
    }
    EXPECT_EQ(Try(*Applier(kOld, row.diff)), row.applies ? NodediffSource::Verdict::kApplies
                                                         : NodediffSource::Verdict::kDoesNotApply);
  }
}

// A text that cannot be read to its end is told from a diff that does not apply: the old
// list's failure first, then the diff's; a damaged diff whose failure comes after the fault
// still counts as one that cannot be read, and so does a list failing after it.
TEST(NodediffSourceTest, TextsThatCannotBeReadToTheirEnd) {
  const std::string bad =
      kGood.substr(0, kGood.find("C1")) + "X1\r\n" + kGood.substr(kGood.find("C1"));
  struct Row {
    const char* name;
    std::string diff;
    std::int64_t list_fails_from, diff_fails_from;
    bool list_close_fails, diff_close_fails;
    NodediffSource::Verdict verdict;
  };
  using V = NodediffSource::Verdict;
  const auto end = static_cast<std::int64_t>(kOld.size());
  const Row rows[] = {
      {"list fails", kGood, 20, -1, false, false, V::kListUnreadable},
      {"list fails at its very end", kGood, end, -1, false, false, V::kListUnreadable},
      {"list fails to close", kGood, -1, -1, true, false, V::kListUnreadable},
      {"diff fails", kGood, -1, 30, false, false, V::kDiffUnreadable},
      {"diff fails to close", kGood, -1, -1, false, true, V::kDiffUnreadable},
      {"damaged diff failing after its fault", bad, -1, static_cast<std::int64_t>(bad.size()),
       false, false, V::kDiffUnreadable},
      {"both fail", kGood, 20, 30, false, false, V::kListUnreadable},
      {"damaged diff, list failing at its end", bad, end, -1, false, false, V::kListUnreadable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NodediffSource source(
        std::make_unique<MemorySource>(kOld, 1 << 20, row.list_fails_from, row.list_close_fails),
        std::make_unique<MemorySource>(row.diff, 1 << 20, row.diff_fails_from,
                                       row.diff_close_fails));
    EXPECT_EQ(Try(source), row.verdict);
  }
}

}  // namespace
}  // namespace vantrope
