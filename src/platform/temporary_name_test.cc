/*
 * Checks that TemporaryName and IsTemporaryNameOf agree on what a temporary file's name looks
 * like. The first two tests fix the name made from a whole path and the room it needs; the third
 * gives the recogniser a table of names, then one that TemporaryName has just made. The maker
 * takes a path with its folders, the recogniser the name after them.
 */
#include "platform/temporary_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrope::platform {
namespace {

TEST(TemporaryNameTest, TheTargetsPathWithTheRunsPartAfterIt) {
  // 250 bytes fit in a name alone but not with the 11 of ".4711-0.tmp" after them: 255 - 11 leaves
  // 244.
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
  // Room for 20 bytes: "nodes.inc.1-2.tmp" takes 17 and its zero byte, while
  // "nodes.inc.4711-0.tmp" is 20 long and fails for want of room for the zero byte.
  char out[20];
  EXPECT_TRUE(TemporaryName("nodes.inc", "/", 1, 2, out, sizeof out));
  EXPECT_STREQ(out, "nodes.inc.1-2.tmp");
  EXPECT_FALSE(TemporaryName("nodes.inc", "/", 4711, 0, out, sizeof out));
}

TEST(TemporaryNameTest, TheTemporaryFilesOfATargetAreKnownByTheirName) {
  const std::string long_name(250, 'n');
  const struct {
    std::string target_name;
    std::string entry;
    bool expected;
    unsigned long process;
  } rows[] = {
      {"nodes.inc", "nodes.inc.4711-0.tmp", true, 4711},
      {"nodes.inc", "nodes.inc.1-17.tmp", true, 1},
      {"nodes.inc", "nodes.inc", false, 0},
      {"nodes.inc", "nodes.inc.tmp", false, 0},
      {"nodes.inc", "nodes.inc.4711.tmp", false, 0},
      {"nodes.inc", "nodes.inc.-0.tmp", false, 0},
      {"nodes.inc", "nodes.inc.47x1-0.tmp", false, 0},
      {"nodes.inc", "other.inc.4711-0.tmp", false, 0},
      {"nodes.inc", "nodes.inc.old.4711-0.tmp", false, 0},  // another file's
      {"nodes", "nodes.inc.4711-0.tmp", false, 0},
      // A long name is cut as TemporaryName cuts it.
      {long_name, long_name.substr(0, 244) + ".4711-0.tmp", true, 4711},
      {long_name, long_name.substr(0, 243) + ".4711-0.tmp", false, 0},
  };
  for (const auto& row : rows) {
    unsigned long process = 0;
    EXPECT_EQ(IsTemporaryNameOf(row.target_name.c_str(), row.entry.c_str(), &process), row.expected)
        << row.entry;
    // A refused name has no process number to compare.
    if (row.expected) {
      EXPECT_EQ(process, row.process) << row.entry;
    }
  }
  // Whatever TemporaryName makes is known again.
  char made[1024];
  ASSERT_TRUE(TemporaryName(("dir/" + long_name).c_str(), "/", 99, 3, made, sizeof made));
  unsigned long process = 0;
  // made + 4 steps over "dir/". The shorter ".99-3.tmp" takes 9 bytes, so 246 bytes of the long
  // name are kept here, not 244.
  EXPECT_TRUE(IsTemporaryNameOf(long_name.c_str(), made + 4, &process));
  EXPECT_EQ(process, 99u);
}

}  // namespace
}  // namespace vantrope::platform
