#include "registry/owned_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;
using testing::Repeat;

TEST(OwnedTextTest, ACopyOfTheBytesAtItsOwnLength) {
  TextArena arena;
  const std::vector<std::string> texts = {"", "a", "2:250/100", "a\0b\xFF"s, Repeat('x', 255)};
  std::vector<OwnedText> owned;
  owned.reserve(texts.size());
  for (const std::string& text : texts)
    owned.push_back(MakeOwnedText(arena, Str255::FromView(text)));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(Printable(texts[i]));
    // A length byte and the bytes, the next text right after them.
    if (i + 1 < texts.size()) {
      EXPECT_EQ(owned[i + 1].Block(), owned[i].Block() + texts[i].size() + 1);
    }
    EXPECT_NE(owned[i].Block(), nullptr);  // an empty text is still a present text
    EXPECT_EQ(owned[i].Length(), static_cast<int>(texts[i].size()));
    EXPECT_EQ(owned[i].View(), texts[i]);
    EXPECT_EQ(owned[i].ToStr255().View(), texts[i]);
  }
  EXPECT_EQ(OwnedText().Length(), 0);
  EXPECT_EQ(OwnedText().View(), "");
}

TEST(OwnedTextTest, TextsStayInPlaceWhileTheArenaGrows) {
  TextArena arena;
  std::vector<OwnedText> owned;
  owned.reserve(20000);
  // About 2.5 blocks of texts of every length.
  for (int i = 0; i < 20000; ++i) {
    owned.push_back(MakeOwnedText(arena, Str255::FromView(Repeat(char('a' + i % 26), i % 256))));
  }
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(owned[i].View(), Repeat(char('a' + i % 26), i % 256)) << "text " << i;
  }
}

TEST(OwnedTextTest, TextsAddedAcrossBlocksAndAdoptedBlocksStayInPlace) {
  TextArena arena;
  std::vector<const unsigned char*> added;
  // 256 bytes each: more than two blocks, each ending in room that no text fits.
  for (int i = 0; i < 10000; ++i) {
    std::string text = std::to_string(i);
    text.resize(255, static_cast<char>('a' + i % 26));
    added.push_back(arena.AddText(text));
  }
  added.push_back(arena.AddText(""));
  // A block made elsewhere: texts one after another, kept as they are.
  const std::string made = "\x03one\x00\x05three"s;
  TextBlock block(new unsigned char[made.size()]);
  std::copy(made.begin(), made.end(), block.get());
  const unsigned char* adopted = block.get();
  arena.Adopt(std::move(block));
  added.push_back(arena.AddText("after"));  // in the arena's own block, as before
  for (int i = 0; i < 10000; ++i) {
    const std::string_view text = OwnedText(added[static_cast<std::size_t>(i)]).View();
    ASSERT_EQ(text.size(), 255u) << i;
    ASSERT_EQ(text.substr(0, std::to_string(i).size()), std::to_string(i)) << i;
    ASSERT_EQ(text.back(), 'a' + i % 26) << i;
  }
  EXPECT_EQ(OwnedText(added[10000]).View(), "");
  EXPECT_EQ(OwnedText(added[10001]).View(), "after");
  EXPECT_EQ(added[10001], added[10000] + 1);
  EXPECT_EQ(OwnedText(adopted).View(), "one");
  EXPECT_EQ(OwnedText(adopted + 4).View(), "");
  EXPECT_EQ(OwnedText(adopted + 5).View(), "three");
}

}  // namespace
}  // namespace vantrope
