// The word tricks against plain byte loops: every byte value at every place of a word,
// over backgrounds that provoke carries and borrows, and copies of every short length.
#include "text/byte_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using testing::Repeat;

// The word whose byte at place p (0 first in memory) is bytes[p].
std::uint64_t WordOf(const unsigned char (&bytes)[8]) {
  return LoadWord(bytes);
}

// The high bit of the byte at each place that holds, as ZeroBytes marks them.
template <typename Test>
std::uint64_t MarksWhere(const unsigned char (&bytes)[8], Test holds) {
  unsigned char marks[8] = {};
  for (int place = 0; place < 8; ++place)
    marks[place] = holds(bytes[place]) ? 0x80 : 0;
  return LoadWord(marks);
}

// Backgrounds a byte under test sits in: bytes next to the bounds, all zero, all high.
constexpr unsigned char kBackgrounds[] = {0x00, 0x01, 0x1A, 0x1B, 0x2C, 0x7F, 0x80, 0xFF};

TEST(ByteScanTest, ZeroBytesMarksExactlyTheZeroBytes) {
  for (const unsigned char background : kBackgrounds) {
    for (int place = 0; place < 8; ++place) {
      for (int value = 0; value < 256; ++value) {
        unsigned char bytes[8];
        for (unsigned char& byte : bytes)
          byte = background;
        bytes[place] = static_cast<unsigned char>(value);
        const std::uint64_t word = WordOf(bytes);
        ASSERT_EQ(ZeroBytes(word), MarksWhere(bytes, [](unsigned char b) { return b == 0; }))
            << "background " << int{background} << ", byte " << value << " at " << place;
        ASSERT_EQ(ZeroBytes(word ^ EveryByte(',')),
                  MarksWhere(bytes, [](unsigned char b) { return b == ','; }))
            << "background " << int{background} << ", byte " << value << " at " << place;
      }
    }
  }
}

TEST(ByteScanTest, BytesBelowFirstExactFindsTheFirstByteBelowTheBound) {
  if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "big-endian";
  for (const unsigned char bound : {1, 27, 128}) {
    for (const unsigned char background : kBackgrounds) {
      for (int place = 0; place < 8; ++place) {
        for (int value = 0; value < 256; ++value) {
          unsigned char bytes[8];
          for (unsigned char& byte : bytes)
            byte = background;
          bytes[place] = static_cast<unsigned char>(value);
          int first = 8;
          for (int at = 7; at >= 0; --at) {
            if (bytes[at] < bound) first = at;
          }
          const std::uint64_t marks = BytesBelowFirstExact(WordOf(bytes), bound);
          SCOPED_TRACE("bound " + std::to_string(bound) + ", background " +
                       std::to_string(background) + ", byte " + std::to_string(value) + " at " +
                       std::to_string(place));
          if (first == 8) {
            ASSERT_EQ(marks, 0u);
          } else {
            ASSERT_NE(marks, 0u);
            ASSERT_EQ(FirstMarkedByte(marks), first);
          }
        }
      }
    }
  }
}

TEST(ByteScanTest, CopyFewBytesCopiesEveryLengthAndNothingAround) {
  std::string source;
  for (int i = 0; i < 300; ++i)
    source += static_cast<char>(i * 37 + 11);
  for (std::size_t count = 0; count <= 256; ++count) {
    std::string destination(count + 16, '\xEE');
    CopyFewBytes(destination.data() + 8, source.data() + 3, count);
    EXPECT_EQ(destination, Repeat('\xEE', 8) + source.substr(3, count) + Repeat('\xEE', 8))
        << "count " << count;
  }
}

}  // namespace
}  // namespace vantrope
