// Which files a list's NODEDIFF lines name, and in which order they are tried: every
// match of a pattern, newest first, ties to the path sorting last; fixed names with their
// own timestamps; a path found twice once; the list's own file never; no path past 255
// bytes.
#include "nodediff/nodediff_candidates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_platform.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using platform::FakePlatform;
using platform::LocalTime;
using testing::Repeat;

LocalTime Day(int day, int second = 0) {
  return {2026, 1, day, 12, 0, second};
}

std::vector<std::string> Paths(const std::vector<std::string>& names,
                               const std::string& nodelist_path, const std::string& list_path) {
  std::vector<Str255> configured;
  configured.reserve(names.size());
  for (const std::string& name : names)
    configured.push_back(Str255::FromView(name));
  std::vector<std::string> paths;
  for (const NodediffCandidate& candidate : FindNodediffCandidates(
           configured, Str255::FromView(nodelist_path), Str255::FromView(list_path)))
    paths.push_back(candidate.path.ToString());
  return paths;
}

TEST(NodediffCandidatesTest, EveryMatchNewestFirstEachOnceWithoutTheListItself) {
  FakePlatform fake;
  fake.AddFile("lists/nodelist.100", "", Day(1));
  fake.AddFile("lists/nodediff.d07", "", Day(8));
  fake.AddFile("lists/NODEDIFF.D14", "", Day(15));
  fake.AddFile("lists/nodediff.a", "", Day(3, 0));
  fake.AddFile("lists/nodediff.b", "", Day(3, 1));  // the same two-second step as .a
  fake.AddFolder("lists/nodediff.dir");
  fake.AddFile("lists/fixed.diff", "", Day(20));
  const platform::ScopedPlatformOverride use_fake(fake);

  EXPECT_EQ(Paths({"nodediff.*"}, "lists/", "lists/nodelist.100"),
            (std::vector<std::string>{"lists/NODEDIFF.D14", "lists/nodediff.d07",
                                      "lists/nodediff.b", "lists/nodediff.a"}));
  // Pooled lines, a file found twice, a fixed name with its own time, missing fixed names
  // and folders left out, the list itself never among them.
  EXPECT_EQ(
      Paths({"nodediff.d07", "*", "fixed.diff", "missing", "nodediff.dir", ""}, "lists/",
            "lists/nodelist.100"),
      (std::vector<std::string>{"lists/fixed.diff", "lists/NODEDIFF.D14", "lists/nodediff.d07",
                                "lists/nodediff.b", "lists/nodediff.a"}));
  EXPECT_EQ(Paths({"missing.*"}, "lists/", "lists/nodelist.100"), std::vector<std::string>{});
}

TEST(NodediffCandidatesTest, NoPathIsCutToFit255Bytes) {
  // With this folder, "nodediff.999" gives a path of 255 bytes and "nodediff.9999" 256.
  const std::string deep = Repeat('d', 120) + "/" + Repeat('e', 121) + "/";
  FakePlatform fake;
  fake.AddFile(deep + "nodediff.999", "", Day(1));
  fake.AddFile(deep + "nodediff.9999", "", Day(2));
  const platform::ScopedPlatformOverride use_fake(fake);
  EXPECT_EQ(Paths({"nodediff.*"}, deep, ""), std::vector<std::string>{deep + "nodediff.999"});
  EXPECT_EQ(Paths({"nodediff.999", "nodediff.9999"}, deep, ""),
            std::vector<std::string>{deep + "nodediff.999"});
}

}  // namespace
}  // namespace vantrope
