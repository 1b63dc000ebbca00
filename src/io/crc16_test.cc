#include "io/crc16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "testing/nodediff_reference.h"

namespace vantrope {
namespace {

std::uint16_t Crc(const std::string& bytes) {
  return UpdateCrc16(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The definition, one bit at a time.
std::uint16_t BitByBit(const std::string& bytes) {
  return testing::PlainCrc16(bytes);
}

TEST(Crc16Test, KnownValues) {
  EXPECT_EQ(Crc(""), 0x0000);
  EXPECT_EQ(Crc("123456789"), 0x31C3);  // the check value of CRC-16/XMODEM
  EXPECT_EQ(Crc("A"), 0x58E5);
  EXPECT_EQ(Crc(std::string(1, '\0')), 0x0000);
  EXPECT_EQ(Crc("\r\n"), 0xD716);
}

// Every length around the eight-byte runs of the tables and the 16- and 64-byte blocks of
// the folding, every byte value, and the text fed in two pieces split anywhere: the same
// as the definition.
TEST(Crc16Test, AgreesWithTheDefinitionInAnyPieces) {
  std::mt19937 random(20250627);
  for (std::size_t length = 0; length <= 300; ++length) {
    std::string bytes(length, '\0');
    for (char& c : bytes)
      c = static_cast<char>(random() & 0xFF);
    const std::uint16_t expected = BitByBit(bytes);
    ASSERT_EQ(Crc(bytes), expected) << "length " << length;
    for (std::size_t split = 0; split <= length; ++split) {
      const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
      const std::uint16_t head = UpdateCrc16(0, data, split);
      ASSERT_EQ(UpdateCrc16(head, data + split, length - split), expected)
          << "length " << length << " split at " << split;
    }
  }
}

TEST(Crc16Test, AgreesWithTheDefinitionOverLongTexts) {
  std::mt19937 random(17);
  for (const std::size_t length : {65536u, 100003u}) {
    std::string bytes(length, '\0');
    for (char& c : bytes)
      c = static_cast<char>(random() & 0xFF);
    EXPECT_EQ(Crc(bytes), BitByBit(bytes)) << "length " << length;
  }
  EXPECT_EQ(Crc(std::string(100000, '\xFF')), BitByBit(std::string(100000, '\xFF')));
}

// Two stretches whose CRCs are taken apart and joined give the CRC of the whole, for
// second stretches of every length around the powers of two the shift is made of, up to
// long ones, and a first stretch of any CRC (also 0 and an empty one).
TEST(Crc16Test, CombinedStretchesGiveTheCrcOfTheWhole) {
  std::mt19937 random(4242);
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 70; ++length)
    lengths.push_back(length);
  for (const std::size_t length : {127u, 128u, 129u, 255u, 256u, 4095u, 65537u, 300001u})
    lengths.push_back(length);
  for (const std::size_t first_length : {0u, 1u, 9u, 200u}) {
    for (const std::size_t length : lengths) {
      std::string bytes(first_length + length, '\0');
      for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
      const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
      const std::uint16_t first = UpdateCrc16(0, data, first_length);
      const std::uint16_t second = UpdateCrc16(0, data + first_length, length);
      ASSERT_EQ(CombineCrc16(first, second, length), BitByBit(bytes))
          << first_length << " then " << length << " bytes";
    }
  }
  // Zero bytes after a text shift its CRC and add nothing; nothing after it leaves it.
  EXPECT_EQ(CombineCrc16(0x31C3, 0, 0), 0x31C3);
  EXPECT_EQ(CombineCrc16(Crc("123456789"), 0, 3),
            Crc(std::string("123456789") + '\0' + '\0' + '\0'));
}

// Pieces of every size up to well past what is gathered at once, taken in any mix: the CRC
// of the whole, also when asked for part way, and after a start again from a value.
TEST(Crc16Test, GatheredPiecesGiveTheCrcOfTheWhole) {
  std::mt19937 random(4711);
  std::string bytes(200000, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random() & 0xFF);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (const std::size_t most : {1u, 40u, 300u, 2100u, 6000u}) {
    GatheredCrc16 gathered(0x1234);
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t count = std::min<std::size_t>(random() % (most + 1), bytes.size() - at);
      gathered.Add(data + at, count);
      at += count;
      if (random() % 50 == 0) {
        ASSERT_EQ(gathered.Value(), UpdateCrc16(0x1234, data, at)) << most << " at " << at;
      }
    }
    EXPECT_EQ(gathered.Value(), UpdateCrc16(0x1234, data, bytes.size())) << most;
    gathered.Reset(0x31C3);
    gathered.Add(data, 10);
    EXPECT_EQ(gathered.Value(), UpdateCrc16(0x31C3, data, 10));
  }
}

}  // namespace
}  // namespace vantrope
