#include "io/carried_crc.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;

TEST(CarriedCrcTest, FirstLines) {
  const struct {
    std::string line;
    int crc;  // -1: the line carries none
  } cases[] = {
      {";A FidoNet Nodelist for Friday, June 27, 2025 -- Day number 178 : 60953", 60953},
      {";A Moscow Pointlist for Friday, April 11, 2008 -- Day number 102 : 09219", 9219},
      {";:00000", 0},
      {";:65535", 65535},
      {";A x : 12345   ", 12345},        // blanks at the end too
      {";A 10:30 list : 12345", 12345},  // the last colon counts
      {";S Nodelist : 12345", 12345},
      {";A x : 65536", -1},  // above 65535
      {";A x : 99999", -1},
      {";A x : 1234", -1},  // four digits
      {";A x : 123456", -1},
      {";A x : 012345", -1},
      {";A x : 12 45", -1},
      {";A x : 1234x", -1},
      {";A x : +1234", -1},
      {";A x :\t12345", -1},  // a tab is no blank
      {";A x : 12345\t", -1},
      {";A x : 12345\r", -1},
      {";A x : 12345 : x", -1},  // the text after the last colon
      {";A x 12345", -1},        // no colon
      {"A x : 12345", -1},       // no ";" at the start
      {" ;A x : 12345", -1},
      {"", -1},
      {";", -1},
      {";A x : 1\0"
       "345"s,
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Printable(c.line));
    std::uint16_t crc = 7;
    EXPECT_EQ(ReadCarriedCrc(c.line, &crc), c.crc >= 0);
    EXPECT_EQ(crc, c.crc >= 0 ? c.crc : 7);
  }
}

}  // namespace
}  // namespace vantrope
