/*
 * Tests which address texts MakeNodeKey accepts and what keys it makes of them. The table covers
 * single texts; the second test draws addresses with RandomPart and checks that their keys compare
 * as CompareNodes does on the same texts. The drawn texts must all be in plain form, as a refused
 * one ends the test.
 */
#include "registry/node_key.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/node_order.h"

namespace vantrope {
namespace {

TEST(NodeKeyTest, AddressesInTheReadersFormHaveKeysOthersNone) {
  // 99999 has five digits and is refused for passing 65535; 4294967297, which is 2^32 + 1 and
  // would wrap to 1 in 32 bits, is refused at its sixth digit. The lengths given in the last two
  // rows keep the zero byte in the text, where it is refused like any other stray byte.
  const struct {
    std::string address;
    bool has_key;
    std::uint64_t key;
  } rows[] = {
      {"2:5020/1234", true, 0x0002'139C'04D2'0000u},
      {"2:5020/1234.5", true, 0x0002'139C'04D2'0005u},
      {"0:0/0", true, 0},
      {"65535:65535/65535.65535", true, ~std::uint64_t{0}},
      {"65536:1/1", false, 0},
      {"1:1/99999", false, 0},
      {"1:1/4294967297", false, 0},
      {"1:1/1.0", false, 0},
      {"1:1/01", false, 0},
      {"00:1/1", false, 0},
      {"1:1/1.007", false, 0},
      {"1:1/+1", false, 0},
      {"1:1/ 1", false, 0},
      {"1:1/1 ", false, 0},
      {"1:1/$1F", false, 0},
      {"1:1/1a", false, 0},
      {"1:1/", false, 0},
      {"1:/1", false, 0},
      {":1/1", false, 0},
      {"1:1/1.", false, 0},
      {".7", false, 0},
      {"1:1", false, 0},
      {"1/1", false, 0},
      {"", false, 0},
      {"1:1/1.2.3", false, 0},
      {"1:1/1/2", false, 0},
      {"1:1:1/1", false, 0},
      {std::string("1:1/1\0", 6), false, 0},
      {std::string("1:1/1.2\0", 8), false, 0},
  };
  for (const auto& row : rows) {
    std::uint64_t key = 0;
    EXPECT_EQ(MakeNodeKey(Str255::FromView(row.address), &key), row.has_key) << row.address;
    // MakeNodeKey writes no key for a text it refuses.
    if (row.has_key) {
      EXPECT_EQ(key, row.key) << row.address;
    }
  }
}

std::string RandomPart(std::mt19937& random, bool point) {
  static const int kEdges[] = {0, 1, 9, 10, 99, 100, 65534, 65535};
  const int value = random() % 3 == 0 ? kEdges[random() % 8] : static_cast<int>(random() % 300);
  // to_string gives no leading zeros, and a point of 0 becomes 1 because MakeNodeKey refuses ".0".
  return std::to_string(point && value == 0 ? 1 : value);
}

// The keys order the addresses the readers make as CompareNodes orders them.
TEST(NodeKeyTest, KeysCompareAsCompareNodes) {
  std::mt19937 random(11);
  std::vector<std::string> addresses;
  while (addresses.size() < 700) {
    std::string address = RandomPart(random, false) + ":" + RandomPart(random, false) + "/" +
                          RandomPart(random, false);
    // Appended piece by piece: g++ 12 at -O2 sees a false overlap (-Wrestrict) in
    // "." + std::string.
    if (random() % 2) address.append(".").append(RandomPart(random, true));
    addresses.push_back(address);
  }
  // Each pair is met in both orders and each address with itself, so equal keys must compare as 0.
  for (const std::string& a : addresses) {
    std::uint64_t key_a = 0;
    ASSERT_TRUE(MakeNodeKey(Str255::FromView(a), &key_a)) << a;
    for (const std::string& b : addresses) {
      std::uint64_t key_b = 0;
      ASSERT_TRUE(MakeNodeKey(Str255::FromView(b), &key_b)) << b;
      ASSERT_EQ((key_a > key_b) - (key_a < key_b),
                CompareNodes("d", Str255::FromView(a), "d", Str255::FromView(b)))
          << "\"" << a << "\" vs \"" << b << "\"";
    }
  }
}

}  // namespace
}  // namespace vantrope
