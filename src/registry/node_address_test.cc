/*
 * Tests the key and the text of a NodeAddress: against fixed rows, with every 16-bit value in
 * every part, and against the order CompareNodes gives the texts. The last test draws its
 * addresses through RandomPart. The registry sorts by key alone, so its order rests on that
 * agreement.
 */
#include "registry/node_address.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/node_order.h"

namespace vantrope {
namespace {

TEST(NodeAddressTest, KeysAndTexts) {
  // One group of four hexadecimal digits per part: 5020 is 139C and 1234 is 04D2.
  const struct {
    NodeAddress address;
    std::uint64_t key;
    const char* text;
  } rows[] = {
      {{2, 5020, 1234, 0}, 0x0002'139C'04D2'0000u, "2:5020/1234"},
      {{2, 5020, 1234, 5}, 0x0002'139C'04D2'0005u, "2:5020/1234.5"},
      {{0, 0, 0, 0}, 0, "0:0/0"},
      {{65535, 65535, 65535, 65535}, ~std::uint64_t{0}, "65535:65535/65535.65535"},
      {{10, 100, 1000, 10000}, 0x000A'0064'03E8'2710u, "10:100/1000.10000"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.address.Key(), row.key) << row.text;
    EXPECT_EQ(AddressText(row.address).View(), row.text);
    const NodeAddress back = NodeAddress::FromKey(row.key);
    EXPECT_EQ(back.Key(), row.key) << row.text;
  }
}

TEST(NodeAddressTest, EveryNumberInEveryPart) {
  // An int counts here because a 16-bit counter would wrap from 65535 to 0 and never end the loop.
  for (int number = 0; number <= 65535; ++number) {
    const auto part = static_cast<std::uint16_t>(number);
    const std::string digits = std::to_string(number);
    ASSERT_EQ(AddressText({part, 1, 2, 0}).View(), digits + ":1/2");
    ASSERT_EQ(AddressText({1, part, 2, 0}).View(), "1:" + digits + "/2");
    ASSERT_EQ(AddressText({1, 2, part, 0}).View(), "1:2/" + digits);
    // Point 0 gives the text of a node, without a "." part.
    if (number != 0) {
      ASSERT_EQ(AddressText({1, 2, 3, part}).View(), "1:2/3." + digits);
    }
  }
}

// About one draw in three takes an edge, where the count of digits changes or the range ends; the
// rest stay below 300, so that parts often repeat and later ones decide. A point of 0 would make a
// node, so it becomes 1.
int RandomPart(std::mt19937& random, bool point) {
  static const int kEdges[] = {0, 1, 9, 10, 99, 100, 65534, 65535};
  const int value = random() % 3 == 0 ? kEdges[random() % 8] : static_cast<int>(random() % 300);
  return point && value == 0 ? 1 : value;
}

// The keys order the addresses as CompareNodes orders their texts.
TEST(NodeAddressTest, KeysCompareAsCompareNodes) {
  std::mt19937 random(11);
  std::vector<NodeAddress> addresses;
  while (addresses.size() < 700) {
    NodeAddress address;
    address.zone = static_cast<std::uint16_t>(RandomPart(random, false));
    address.net = static_cast<std::uint16_t>(RandomPart(random, false));
    address.node = static_cast<std::uint16_t>(RandomPart(random, false));
    if (random() % 2) address.point = static_cast<std::uint16_t>(RandomPart(random, true));
    addresses.push_back(address);
  }
  for (const NodeAddress& a : addresses) {
    const Str255 text_a = AddressText(a);
    for (const NodeAddress& b : addresses) {
      const Str255 text_b = AddressText(b);
      // Gives -1, 0 or 1; the difference of two 64-bit keys need not fit in an int.
      ASSERT_EQ((a.Key() > b.Key()) - (a.Key() < b.Key()), CompareNodes("d", text_a, "d", text_b))
          << "\"" << text_a.View() << "\" vs \"" << text_b.View() << "\"";
    }
  }
}

}  // namespace
}  // namespace vantrope
