#include "registry/node_key.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "registry/node_order.h"
#include "text/parse_integer.h"

namespace vantrope {
namespace {

// Address parts that numbers and texts disagree on: blanks, signs, base prefixes,
// overflows, zero bytes, letters, empty parts and parts long enough to be cut.
const std::vector<std::string>& TrickyParts() {
  static const std::vector<std::string> parts = {"",
                                                 "0",
                                                 "00",
                                                 "7",
                                                 "007",
                                                 "9",
                                                 "10",
                                                 "100",
                                                 "1a",
                                                 "a",
                                                 "A",
                                                 " 7",
                                                 "\t7",
                                                 "  ",
                                                 "+7",
                                                 "-7",
                                                 "+",
                                                 "-",
                                                 "$",
                                                 "$A",
                                                 "$a",
                                                 "$FFFFFFFF",
                                                 "0x10",
                                                 "x10",
                                                 "X1F",
                                                 "%101",
                                                 "&17",
                                                 "7 ",
                                                 "12345678",
                                                 "123456789",
                                                 "999999999",
                                                 "1000000000",
                                                 "2147483647",
                                                 "2147483648",
                                                 "-2147483648",
                                                 "-2147483649",
                                                 "4294967295",
                                                 std::string("\0", 1),
                                                 std::string("0\0", 2),
                                                 std::string("7\0x", 3),
                                                 "\xff",
                                                 "1\xff",
                                                 std::string(24, '1'),
                                                 std::string(26, '2'),
                                                 std::string(30, '0') + "5"};
  return parts;
}

std::string RandomAddress(std::mt19937& random) {
  const std::vector<std::string>& parts = TrickyParts();
  const auto part = [&] { return parts[random() % parts.size()]; };
  if (random() % 8 == 0) {
    // Any mix of separators and digits.
    const std::string bytes = ":/.0123456789a +$";
    std::string address(random() % 40, ' ');
    for (char& c : address) {
      c = bytes[random() % bytes.size()];
    }
    return address;
  }
  std::string address = part();
  const auto add = [&](char separator) {
    address.push_back(separator);
    address.append(part());
  };
  if (random() % 10 != 0) add(':');
  if (random() % 10 != 0) add('/');
  if (random() % 2 != 0) add('.');
  if (random() % 10 == 0) add(":/."[random() % 3]);
  return address.substr(0, 255);
}

int KeyCompare(const std::string& a, const std::string& b) {
  const Str255 text_a = Str255::FromView(a);
  const Str255 text_b = Str255::FromView(b);
  return CompareNodeKeys(text_a.Bytes(), MakeNodeKey(text_a), text_b.Bytes(), MakeNodeKey(text_b));
}

TEST(NodeKeyTest, PartsAreThoseOfSplitAddressReadOnce) {
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    const Str255 address = Str255::FromView(RandomAddress(random));
    const AddressParts expected = SplitAddress(address);
    const Str255* expected_parts[] = {&expected.zone, &expected.net, &expected.node,
                                      &expected.point};
    const NodeKey key = MakeNodeKey(address);
    for (int part = 0; part < NodeKey::kParts; ++part) {
      const std::string_view text(
          reinterpret_cast<const char*>(address.Bytes()) + key.offsets[part], key.Length(part));
      ASSERT_EQ(text, expected_parts[part]->View()) << address.ToString() << " part " << part;
      const ParsedInteger parsed = ParseInteger(*expected_parts[part]);
      ASSERT_EQ(key.IsNumber(part), parsed.Ok()) << address.ToString() << " part " << part;
      if (parsed.Ok()) {
        ASSERT_EQ(key.values[part], parsed.value) << address.ToString();
      }
    }
  }
}

TEST(NodeKeyTest, ComparesExactlyAsCompareNodes) {
  std::mt19937 random(11);
  std::vector<std::string> addresses = {"2:250/100", "2:250/0100", "2:250/100.0", "2:250/100.",
                                        "2:250/",    "2:250",      "2:",          "2",
                                        "",          ".7",         ":/.",         "1:1/1"};
  while (addresses.size() < 700)
    addresses.push_back(RandomAddress(random));
  for (const std::string& a : addresses) {
    for (const std::string& b : addresses) {
      ASSERT_EQ(KeyCompare(a, b), CompareNodes("d", Str255::FromView(a), "d", Str255::FromView(b)))
          << "\"" << a << "\" vs \"" << b << "\"";
    }
  }
}

TEST(NodeKeyTest, OrderKeysCompareAsTheAddresses) {
  std::mt19937 random(13);
  const std::vector<std::string> parts = {"",    "0",     "7",     "007",   " 7",  "+7",
                                          "$A",  "65533", "65534", "-1",    "1a",  "99",
                                          "100", "1000",  "32767", "00000", "\t12"};
  std::vector<std::string> addresses;
  for (int i = 0; i < 600; ++i) {
    std::string address = parts[random() % parts.size()];
    address.append(":").append(parts[random() % parts.size()]);
    address.append("/").append(parts[random() % parts.size()]);
    if (random() % 2) address.append(".").append(parts[random() % parts.size()]);
    addresses.push_back(address);
  }
  int ordered = 0;
  for (const std::string& a : addresses) {
    const std::uint64_t key_a = OrderKey(MakeNodeKey(Str255::FromView(a)));
    if (key_a == kNoOrderKey) continue;
    ++ordered;
    for (const std::string& b : addresses) {
      const std::uint64_t key_b = OrderKey(MakeNodeKey(Str255::FromView(b)));
      if (key_b == kNoOrderKey) continue;
      ASSERT_EQ((key_a > key_b) - (key_a < key_b), KeyCompare(a, b))
          << "\"" << a << "\" vs \"" << b << "\"";
    }
  }
  EXPECT_GT(ordered, 100);  // the table above is not all refused
}

TEST(NodeKeyTest, OnlySmallNumbersAndEmptyPartsHaveAnOrderKey) {
  const struct {
    const char* address;
    bool ordered;
  } rows[] = {
      {"2:5020/1234.5", true},
      {"2:5020/1234", true},
      {"65533:65533/65533.65533", true},
      {":/.", true},
      {"", true},
      {" 2:+5020/$10", true},
      {"65534:1/1", false},
      {"-1:1/1", false},
      {"2:250/1a", false},
      {".7", false},
      {"250/100", false},
      {"2:250/100 ", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(OrderKey(MakeNodeKey(row.address)) != kNoOrderKey, row.ordered) << row.address;
  }
  EXPECT_EQ(OrderKey(MakeNodeKey("2:5020/1234.5")), 0x0003'139D'04D3'0006u);
}

TEST(NodeKeyTest, DifferencesBeyondTheCutAreEqual) {
  const std::string head = "2:250/" + std::string(21, '1');  // 25 bytes after the colon
  EXPECT_EQ(KeyCompare(head + "1", head + "2"), 0);
  EXPECT_EQ(KeyCompare(std::string(25, '3') + "4:1/1", std::string(25, '3') + "5:1/1"), 0);
  EXPECT_EQ(KeyCompare(std::string(25, '3') + "4:1/1", std::string(25, '3') + "5:1/2"), -1);
}

}  // namespace
}  // namespace vantrope
