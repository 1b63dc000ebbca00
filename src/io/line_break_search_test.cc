#include "io/line_break_search.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrope {
namespace {

const unsigned char* PlainCopyEnd(const unsigned char* next, const unsigned char* limit) {
  while (next < limit && *next != kCarriageReturn && *next != kLineFeed && *next != kEndOfFile)
    ++next;
  return next;
}

// The search against a plain loop.
void ExpectEndOfPlainSearch(const std::vector<unsigned char>& bytes, std::size_t from) {
  const unsigned char* const next = bytes.data() + from;
  const unsigned char* const limit = bytes.data() + bytes.size();
  const unsigned char* const expected = PlainCopyEnd(next, limit);
  EXPECT_EQ(FindCopyEnd(next, limit) - next, expected - next) << bytes.size() << " " << from;
}

TEST(LineBreakSearchTest, TheFirstLineEndIsFound) {
  // Ranges of every length up to past six blocks of sixteen bytes, each with one byte at
  // every place: the three line ends, and low or high bytes that end nothing. LFs lie in
  // front of the range, where a search that looked back would see them.
  constexpr std::size_t kInFront = 40;
  const unsigned char placed[] = {kCarriageReturn, kLineFeed, kEndOfFile, 0, 9, 25, 27, 0x80, 0xFF};
  for (std::size_t length = 0; length <= 100; ++length) {
    std::vector<unsigned char> bytes(kInFront, kLineFeed);
    bytes.resize(kInFront + length, 'x');
    ExpectEndOfPlainSearch(bytes, kInFront);
    for (const unsigned char byte : placed) {
      for (std::size_t at = kInFront; at < bytes.size(); ++at) {
        std::vector<unsigned char> line = bytes;
        line[at] = byte;
        ExpectEndOfPlainSearch(line, kInFront);
        // A second end after it must not win.
        if (at + 1 < line.size()) {
          line[line.size() - 1] = kLineFeed;
          ExpectEndOfPlainSearch(line, kInFront);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantrope
