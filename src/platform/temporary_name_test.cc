#include "platform/temporary_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrope::platform {
namespace {

TEST(TemporaryNameTest, TheTargetsPathWithTheRunsPartAfterIt) {
  const std::string long_name(250, 'n');
  const struct {
    std::string target;
    const char* separators;
    std::string expected;
  } rows[] = {
      {"nodes.inc", "/", "nodes.inc.4711-0.tmp"},
      {"/etc/binkd/nodes.inc", "/", "/etc/binkd/nodes.inc.4711-0.tmp"},
      {"C:\\fido\\nodes.inc", "\\/:", "C:\\fido\\nodes.inc.4711-0.tmp"},
      {"C:nodes.inc", "\\/:", "C:nodes.inc.4711-0.tmp"},
      // A name is cut so that with the part after it, it keeps to 255 bytes; the folders
      // before it are never cut.
      {"dir/" + long_name, "/", "dir/" + long_name.substr(0, 244) + ".4711-0.tmp"},  // 255 bytes
      {std::string(300, 'd') + "/x", "/", std::string(300, 'd') + "/x.4711-0.tmp"},
  };
  for (const auto& row : rows) {
    char out[1024];
    ASSERT_TRUE(TemporaryName(row.target.c_str(), row.separators, 4711, 0, out, sizeof out))
        << row.target;
    EXPECT_EQ(out, row.expected) << row.target;
  }
}

TEST(TemporaryNameTest, FailsWhereTheNameDoesNotFit) {
  char out[20];
  EXPECT_TRUE(TemporaryName("nodes.inc", "/", 1, 2, out, sizeof out));
  EXPECT_STREQ(out, "nodes.inc.1-2.tmp");
  EXPECT_FALSE(TemporaryName("nodes.inc", "/", 4711, 0, out, sizeof out));
}

}  // namespace
}  // namespace vantrope::platform
