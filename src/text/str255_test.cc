#include "text/str255.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrope {
namespace {

TEST(Str255Test, ConcatenationKeepsTheFirst255Bytes) {
  const Str255 a = Str255::FromView(std::string(200, 'a'));
  const Str255 b = Str255::FromView(std::string(100, 'b'));
  EXPECT_EQ((a + b).View(), std::string(200, 'a') + std::string(55, 'b'));
}

}  // namespace
}  // namespace vantrope
