#include "registry/carried_hosts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;
using testing::Repeat;

// Pairs of every length that matters, each read back where it was written, in the arena
// and appended one after another, the next pair starting right after the last.
TEST(CarriedHostsTest, EachPairIsReadBackAsWritten) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"", ""},
      {"host.example", ""},
      {"", "further.example"},
      {"a.example", "b.example;c.example:24555"},
      {"a\0b\xFF"s, ";"},
      {Repeat('h', 255), Repeat('f', 255)},
  };
  TextArena arena;
  std::vector<unsigned char> bytes;
  std::vector<std::uint32_t> offsets;
  for (const auto& [host, further] : pairs) {
    SCOPED_TRACE(Printable(host) + " " + Printable(further));
    const CarriedHosts kept = CarriedHosts::At(KeepCarriedHosts(arena, host, further));
    EXPECT_EQ(kept.host.View(), host);
    EXPECT_EQ(kept.further.View(), further);
    EXPECT_EQ(kept.Size(), host.size() + further.size() + 2);
    offsets.push_back(AppendCarriedHosts(bytes, host, further));
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(offsets[i], at);
    const CarriedHosts read = CarriedHosts::At(bytes.data() + at);
    EXPECT_EQ(read.host.View(), pairs[i].first);
    EXPECT_EQ(read.further.View(), pairs[i].second);
    at += read.Size();
  }
  EXPECT_EQ(at, bytes.size());
}

}  // namespace
}  // namespace vantrope
