#include "config/binkd_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;

struct WordsCase {
  std::string line;
  std::vector<std::string> words;
};

std::string Joined(const std::vector<std::string>& words) {
  std::string shown;
  for (const std::string& word : words)
    shown += Printable(word) + " ";
  return shown;
}

TEST(BinkdWordsTest, SplitsAsBinkdDoes) {
  const std::vector<WordsCase> cases = {
      // Separators: blanks, tabs, CRs; the LF ends the line.
      {"node 2:1/1 host\n", {"node", "2:1/1", "host"}},
      {"  \tnode\t\t2:1/1 \r\n", {"node", "2:1/1"}},
      {"node\r2:1/1\n", {"node", "2:1/1"}},
      {"", {}},
      {"   \n", {}},
      // A comment is a word that begins with "#"; one inside a word is kept.
      {"# all of it\n", {}},
      {"node 2:1/1 #host pass\n", {"node", "2:1/1"}},
      {"node 2:1/1 ho#st\n", {"node", "2:1/1", "ho#st"}},
      {"node 2:1/1 \"#host\"\n", {"node", "2:1/1", "#host"}},
      // Quotes: blanks inside belong to the word, the quotes go, a quote may stand inside.
      {"sysname \"my  bbs\" x\n", {"sysname", "my  bbs", "x"}},
      {"a\"b c\"d e\n", {"ab cd", "e"}},
      {"a \"\" b\n", {"a", "", "b"}},
      // A CR ends a word even inside quotes; the open quote goes on into the next word.
      {"a \"b\rc d\"\n", {"a", "b", "c d"}},
      // A "#" that begins a word is a comment even there, as binkd has it.
      {"a \"b\r#c d\"\n", {"a", "b"}},
      // An unclosed quote takes the rest of the line up to its LF.
      {"a \"b c\n", {"a", "b c"}},
      // Escapes.
      {"a\\ b c\n", {"a b", "c"}},
      {"\\\"q\\\" \\\\\n", {"\"q\"", "\\"}},
      {"\\a\\b\\f\\n\\r\\t\\E\\z\n", {"\a\b\f\n\r\t\033z"}},
      {"x\\101y \\x41\\x4a2 \\X7e\n", {"xAy", "A\xA2", "~"}},  // hex runs on
      // Octal takes an 8 or 9 as a digit too, and stops at a letter.
      {"\\1019 \\18a\n",
       {"\x11",
        "\x10"
        "a"}},
      {"\\x141 a\n", {"A", "a"}},    // the value keeps its low byte
      {"ab\\0cd e\n", {"ab", "e"}},  // a zero byte ends the word, as a C string
      {"ab\\", {"ab"}},              // a backslash at the very end
      {"ab\\\n", {"ab\n"}},          // escapes the LF itself
      // Environment variables: names in upper case, the closing byte taken with them.
      {"include %HOME%/b.cfg\n", {"include", "/home/sysop/b.cfg"}},
      {"include %home%/b.cfg\n", {"include", "/home/sysop/b.cfg"}},
      {"a%UNSET%b\n", {"ab"}},
      {"100%% x\n", {"100%", "x"}},
      {"%HOME x\n", {"/home/sysopx"}},  // a blank closes the name and goes with it
      {"a%HOME\n", {"a/home/sysop"}},
      {"\"%SPACED%\" %SPACED%\n", {"a b", "a b"}},  // a value's blanks stay in the word
  };
  const EnvironmentLookup lookup = [](const std::string& name) -> std::string {
    if (name == "HOME") return "/home/sysop";
    if (name == "SPACED") return "a b";
    return "";
  };
  for (const WordsCase& c : cases) {
    EXPECT_EQ(Joined(SplitBinkdWords(c.line, lookup)), Joined(c.words)) << Printable(c.line);
  }
}

}  // namespace
}  // namespace vantrope
