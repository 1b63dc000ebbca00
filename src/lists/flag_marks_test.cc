#include "lists/flag_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using testing::Printable;

// Whether text occurs more than once in flags, counting overlapping occurrences.
bool OccursTwice(std::string_view flags, std::string_view text) {
  const std::size_t first = flags.find(text);
  return first != std::string_view::npos && flags.find(text, first + 1) != std::string_view::npos;
}

// Every mark must be what a plain search of the flags gives.
void ExpectMarksOfPlainSearches(const std::string& flags) {
  const FlagMarks marks(flags);
  const std::string_view view(flags);
  EXPECT_EQ(marks.FirstIbnMention(), view.find("IBN")) << Printable(flags);
  EXPECT_EQ(marks.FirstIbnFlag(), view.find("IBN:")) << Printable(flags);
  EXPECT_EQ(marks.FirstInaFlag(), view.find("INA:")) << Printable(flags);
  EXPECT_EQ(marks.FirstIpFlag(), view.find("IP:")) << Printable(flags);
  EXPECT_EQ(marks.MayHaveFurtherHosts(), OccursTwice(view, "IBN") || OccursTwice(view, "INA:"))
      << Printable(flags);
}

TEST(FlagMarksTest, MarksAreThoseOfPlainSearches) {
  const std::vector<std::string> cases = {
      "",
      "I",
      "IB",
      "IBN",
      "IBN:",
      "INA",
      "INA:",
      "IP",
      "IP:",
      "CM,XA,V34,INA:bbs1.n1034.example.org",
      "CM,IBN,INA:host.example.org",
      "CM,INA:host.example.org,IBN:8080",
      "IBN:a.example,IBN:b.example",
      "INA:a.example,INA:b.example,IBN",
      "XIBN,IBN:24555",           // a mention inside another flag comes first
      "IIBN:x,IIINA:y,IIIIIP:z",  // runs of "I" before each
      "IBNIBN",
      "INA:INA:",
      "IBM,INB,IPX,IP,IBN",
      "CM,IP:192.0.2.1,IBN:[2001:db8::1]:24554",
      std::string(7, 'I') + "BN",    // the mention across the first word's end
      std::string(15, ',') + "IBN",  // the mention in the last bytes, after full words
      std::string(6, 'x') + "IBN:" + std::string(6, 'x') + "INA:h" + std::string(9, 'y'),
      std::string(253, 'a') + "IB",  // cut before the mention ends
      std::string("IBN\0INA:", 8),
  };
  for (const std::string& flags : cases)
    ExpectMarksOfPlainSearches(flags);
}

TEST(FlagMarksTest, EveryPlaceOfEachTextInEveryLength) {
  // Each text at every place of flags of every length up to 24, with a second copy of it
  // at every later place: words and the bytes after the last full word alike.
  for (const std::string text : {"IBN", "IBN:", "INA:", "IP:"}) {
    for (std::size_t length = text.size(); length <= 24; ++length) {
      for (std::size_t at = 0; at + text.size() <= length; ++at) {
        std::string flags(length, '.');
        flags.replace(at, text.size(), text);
        ExpectMarksOfPlainSearches(flags);
        for (std::size_t again = at + text.size(); again + text.size() <= length; ++again) {
          std::string twice = flags;
          twice.replace(again, text.size(), text);
          ExpectMarksOfPlainSearches(twice);
        }
      }
    }
  }
}

TEST(FlagMarksTest, AnIbnAnywhereInALineIsSeen) {
  // "IBN" at every place of lines up to 100 bytes (the blocks from the end, the first one
  // that overlaps the one after it, and lines too short for a block), beside texts that
  // come close to it; the answer must be that of a plain search.
  for (std::size_t length = 0; length <= 100; ++length) {
    const std::string blank(length, ',');
    EXPECT_FALSE(MayMentionIbn(blank)) << length;
    for (const std::string text : {"IBN", "IB", "BN", "IBM", "I BN", "ibn", "IIBBNN"}) {
      for (std::size_t at = 0; at + text.size() <= length; ++at) {
        std::string line = blank;
        line.replace(at, text.size(), text);
        EXPECT_EQ(MayMentionIbn(line), line.find("IBN") != std::string::npos) << Printable(line);
      }
    }
  }
  EXPECT_TRUE(MayMentionIbn(std::string(250, 'x') + "IBN"));
  EXPECT_TRUE(MayMentionIbn("IBN" + std::string(250, 'x')));
  EXPECT_FALSE(MayMentionIbn(std::string(253, 'I') + "BB"));
}

}  // namespace
}  // namespace vantrope
