/*
 * Checks WildcardMatch against hand-written answers and against ReferenceMatch, a simple recursive
 * matcher that is slow but easy to verify by reading. The two are compared on all short pairs over
 * a tiny alphabet and then on seeded random pairs. The long inputs at the end have their answers
 * written out, since trying every split could take exponential time there.
 */
#include "text/wildcard_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vantrope {
namespace {

// Text comes first and pattern second, as in WildcardMatch. Both go through Str255, so the tests
// keep them within 255 bytes.
bool Matches(const std::string& text, const std::string& pattern) {
  return WildcardMatch(Str255::FromView(text), Str255::FromView(pattern));
}

// Plain anchored matching by trying every split, the definition the matcher must meet.
bool ReferenceMatch(const std::string& text, std::size_t t, const std::string& pattern,
                    std::size_t p) {
  // A used-up pattern matches only if the text is used up too, which anchors the match at the end.
  if (p == pattern.size()) return t == text.size();
  if (pattern[p] == '*') {
    // The bound includes text.size(), so "*" may take nothing or all that is left; with "<" the
    // pattern "x*" would not match "x".
    for (std::size_t skip = t; skip <= text.size(); ++skip) {
      if (ReferenceMatch(text, skip, pattern, p + 1)) return true;
    }
    return false;
  }
  // Has to come after the "*" branch, which can still succeed at the end of the text, and before
  // the byte tests, where "?" would otherwise step past the end.
  if (t == text.size()) return false;
  if (pattern[p] != '?' && pattern[p] != text[t]) return false;
  return ReferenceMatch(text, t + 1, pattern, p + 1);
}

bool ReferenceMatch(const std::string& text, const std::string& pattern) {
  return ReferenceMatch(text, 0, pattern, 0);
}

TEST(WildcardMatchTest, Table) {
  struct Row {
    const char* text;
    const char* pattern;
    bool expected;
  };
  // In "abcbc" against "a*bc" the first "bc" leaves text over, so the "*" has to absorb it and
  // match the final "bc" instead.
  const Row rows[] = {
      {"2:250/100", "2:250/*", true},
      {"2:250/100.7", "2:250/*", true},
      {"2:250/1000", "2:250/*", true},
      {"2:2501/1", "2:250/*", false},
      {"2:250/100.7", "2:250/*.?", true},
      {"2:250/100.77", "2:250/*.?", false},
      {"2:250/100.7", "*.*", true},
      {"2:250/100", "*.*", false},
      {"2:250/100", "2:250/10?", true},
      {"2:250/109", "2:250/10?", true},
      {"2:250/10", "2:250/10?", false},
      {"2:250/1000", "2:250/10?", false},
      {"2:250/100", "?:*", true},
      {"21:1/1", "?:*", false},
      {"x", "*", true},
      {"x", "**?", true},
      {"xy", "**?", true},
      {"A1", "a*", false},
      {"a1", "a*", true},
      {"2:250/100", "2:250/101", false},  // the fixed end differs
      {"2:250/100", "*1", false},
      {"", "", true},
      {"x", "", false},
      {"", "*", true},
      {"", "?", false},
      {"abc", "a*b*c", true},
      {"abcbc", "a*bc", true},
      {"abcb", "a*bc", false},
      {"aXbYc", "a*b*c*", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ppx", false},
      {".:/", ".:/", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Matches(row.text, row.pattern), row.expected)
        << "text \"" << row.text << "\", pattern \"" << row.pattern << "\"";
  }
}

TEST(WildcardMatchTest, AgreesWithPlainMatchingOnEveryShortPair) {
  // Every pattern of up to 5 bytes over a, b, * and ? against every text of up to 5 bytes
  // over a and b.
  const auto all_words = [](const std::string& alphabet, std::size_t max_length) {
    // Starting from the empty word puts the empty text and the empty pattern among the pairs. The
    // results are 1+2+4+8+16+32 = 63 texts and 1+4+16+64+256+1024 = 1365 patterns.
    std::vector<std::string> words{""};
    for (std::size_t begin = 0, length = 1; length <= max_length; ++length) {
      // The words from begin to end are those of the previous length. The end is fixed before the
      // inner loop appends to the same vector, which would otherwise chase its own growth forever.
      const std::size_t end = words.size();
      for (std::size_t i = begin; i < end; ++i) {
        for (char c : alphabet)
          words.push_back(words[i] + c);
      }
      begin = end;
    }
    return words;
  };
  const std::vector<std::string> texts = all_words("ab", 5);
  const std::vector<std::string> patterns = all_words("ab*?", 5);
  for (const std::string& pattern : patterns) {
    for (const std::string& text : texts) {
      ASSERT_EQ(Matches(text, pattern), ReferenceMatch(text, pattern))
          << "text \"" << text << "\", pattern \"" << pattern << "\"";
    }
  }
}

TEST(WildcardMatchTest, AgreesWithPlainMatchingOnRandomPairs) {
  // The fixed seed, with plain remainders instead of a library distribution, gives the same pairs
  // on every run, so a failure can be repeated.
  std::mt19937 random(20240601);
  const std::string text_bytes = "12:/.";
  const std::string pattern_bytes = "12:/.*?";
  for (int round = 0; round < 200000; ++round) {
    std::string text(random() % 14, ' ');
    for (char& c : text)
      c = text_bytes[random() % text_bytes.size()];
    std::string pattern(random() % 10, ' ');
    for (char& c : pattern)
      c = pattern_bytes[random() % pattern_bytes.size()];
    // Half of the patterns are taken from the text, so that matches are common.
    if (round % 2 == 0 && !text.empty()) {
      // Each byte then becomes a wildcard with a chance of one in three. Either kind can stand for
      // the byte it replaces, so these patterns all match their text.
      pattern = text;
      for (char& c : pattern) {
        if (random() % 3 == 0) c = random() % 2 ? '*' : '?';
      }
    }
    ASSERT_EQ(Matches(text, pattern), ReferenceMatch(text, pattern))
        << "text \"" << text << "\", pattern \"" << pattern << "\"";
  }
}

TEST(WildcardMatchTest, ManyStarsAndLongTextsStillGiveTheRightAnswer) {
  // A matcher that retries every earlier "*" takes exponential time on these.
  EXPECT_FALSE(Matches("2:2/" + std::string(60, '1'), "*1*1*1*1*?x?"));
  // Here the "x" is next to last, so "?x?" fits the final "1x1" and the earlier stars take the
  // rest.
  EXPECT_TRUE(Matches("2:2/" + std::string(60, '1') + "x1", "*1*1*1*1*?x?"));
  std::string stars_then_b;
  for (int i = 0; i < 50; ++i)
    stars_then_b += "*a";
  EXPECT_FALSE(Matches(std::string(200, 'a'), stars_then_b + "*b"));
  // 127 times "*a" plus a last "*" makes 255 bytes, a full Str255. It needs at least 127 letters
  // "a", so 255 of them match and 126 are one too few.
  std::string many_stars;
  for (int i = 0; i < 127; ++i)
    many_stars += "*a";
  many_stars += "*";
  EXPECT_TRUE(Matches(std::string(255, 'a'), many_stars));
  EXPECT_FALSE(Matches(std::string(126, 'a'), many_stars));

  // With the text at full length, one "?" too few or a different last byte must still be noticed.
  const std::string all_a(255, 'a');
  EXPECT_TRUE(Matches(all_a, std::string(255, '?')));
  EXPECT_FALSE(Matches(all_a, std::string(254, '?')));
  EXPECT_TRUE(Matches(all_a, "a*"));
  EXPECT_FALSE(Matches(all_a, "*b*"));
  EXPECT_TRUE(Matches(all_a, all_a));
  EXPECT_FALSE(Matches(all_a, std::string(254, 'a') + "b"));
}

}  // namespace
}  // namespace vantrope
