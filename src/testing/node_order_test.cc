/*
 * Checks the reference order from the bottom up: how an address splits into parts, how two parts
 * compare, and which difference between two nodes decides. The first two tests run tables of rows
 * and name the failing row in their message; the last one uses single cases.
 */
#include "testing/node_order.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrope {
namespace {

TEST(SplitAddressTest, Table) {
  struct Row {
    std::string address, zone, net, node, point;
  };
  const std::string long_net(30, '7');
  // In the last rows 25 bytes count after the colon: "2/", 22 threes and "." use them all, so the
  // point is empty, while 20 threes leave two bytes for "45".
  const Row rows[] = {
      {"2:250/100", "2", "250", "100", ""},
      {"2:250/100.7", "2", "250", "100", "7"},
      {"2:2/0", "2", "2", "0", ""},
      {".7", ".7", "", "", ""},
      {"250/100", "250/100", "", "", ""},
      {"2:250", "2", "250", "", ""},
      {"2:", "2", "", "", ""},
      {":/.", "", "", "", ""},
      {"2:250/100.7.8", "2", "250", "100", "7.8"},
      {"2:250/1/2", "2", "250", "1/2", ""},
      {"2:3:4/5", "2", "3:4", "5", ""},
      {"2:250.1/5", "2", "250.1", "5", ""},
      // Zone: the first 25 bytes before the colon.
      {std::string(30, '1') + ":2/3", std::string(25, '1'), "2", "3", ""},
      // Net, node and point come from the first 25 bytes after the first colon.
      {"1:" + long_net + "/5", "1", std::string(25, '7'), "", ""},
      {"1:" + std::string(23, '2') + "/567.8", "1", std::string(23, '2'), "5", ""},
      {"1:2/" + std::string(22, '3') + ".45", "1", "2", std::string(22, '3'), ""},
      {"1:2/" + std::string(20, '3') + ".456", "1", "2", std::string(20, '3'), "45"},
      {"1:2/3." + std::string(30, '4'), "1", "2", "3", std::string(21, '4')},
  };
  for (const Row& row : rows) {
    const AddressParts parts = SplitAddress(Str255::FromView(row.address));
    EXPECT_EQ(parts.zone.View(), row.zone) << row.address;
    EXPECT_EQ(parts.net.View(), row.net) << row.address;
    EXPECT_EQ(parts.node.View(), row.node) << row.address;
    EXPECT_EQ(parts.point.View(), row.point) << row.address;
  }
}

TEST(CompareComponentTest, NumbersWhereBothAreNumbersTextsOtherwise) {
  struct Row {
    const char* x;
    const char* y;
    int expected;
  };
  // "$10" is read as hexadecimal, and a leading blank or "+" is accepted, but "7 " and "" are no
  // numbers and compare as texts. So "10" comes before "1a", and "1a" before "9".
  const Row rows[] = {
      {"99", "100", -1}, {"100", "99", 1}, {"007", "7", 0},  {" 7", "7", 0},
      {"+7", "7", 0},    {"$10", "16", 0}, {"-1", "0", -1},  {"", "0", -1},
      {"", "", 0},       {"1a", "9", -1},  {"10", "1a", -1}, {"9", "10", -1},
      {"a", "B", 1},     {"7 ", "7", 1},   {"", " 7", -1},   {"2147483648", "1", 1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CompareComponent(row.x, row.y), row.expected) << row.x << " vs " << row.y;
    // Swapping the sides must flip the sign; 0 stays 0.
    EXPECT_EQ(CompareComponent(row.y, row.x), -row.expected) << row.y << " vs " << row.x;
  }
}

TEST(CompareNodesTest, DomainFirstThenAddressParts) {
  // The addresses alone would give 1, so -1 shows that the domain decides, with "F" before "f".
  EXPECT_EQ(CompareNodes("FidoNet", "2:250/100", "fidonet", "1:1/1"), -1);
  EXPECT_EQ(CompareNodes("", "9:9/9", "a", "1:1/1"), -1);
  EXPECT_EQ(CompareNodes("fidonet", "2:250/100", "fidonet", "2:250/0100"), 0);
  // An empty point is no number; as a text it comes before "1".
  EXPECT_EQ(CompareNodes("fidonet", "2:250/100", "fidonet", "2:250/100.1"), -1);
  EXPECT_EQ(CompareNodes("fidonet", "2:251/1", "fidonet", "2:250/100.1"), 1);
  // The two addresses differ only in their last byte, beyond the 25 that "2/" and 23 ones fill.
  const std::string tail(30, '1');
  EXPECT_EQ(CompareNodes("d", Str255::FromView("1:2/" + tail + "5"), "d",
                         Str255::FromView("1:2/" + tail + "6")),
            0);
}

}  // namespace
}  // namespace vantrope
