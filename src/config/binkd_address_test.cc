#include "config/binkd_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrope {
namespace {

// The parts a word gives as "zone net node point domain", "-" for a part not given;
// empty for a word that is passed over.
std::string Parsed(const std::string& word) {
  BinkdAddressWord parts;
  if (!ParseBinkdAddress(word, &parts)) return "";
  const auto shown = [](const std::optional<std::uint16_t>& part) {
    return part ? std::to_string(*part) : std::string("-");
  };
  std::string text = shown(parts.zone) + " " + shown(parts.net) + " " + shown(parts.node) + " " +
                     std::to_string(parts.point);
  if (!parts.domain.empty()) text += " " + parts.domain;
  return text;
}

TEST(BinkdAddressTest, EveryFormAndWhatIsPassedOver) {
  const std::string domain32(32, 'd');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2:5020/1", "2 5020 1 0"},
      {"2:5020/1.7", "2 5020 1 7"},
      {"2:5020/1.0", "2 5020 1 0"},  // point 0 is the node itself
      {"2:5020/1@fidonet", "2 5020 1 0 fidonet"},
      {"21:1/100.2@fsxNet", "21 1 100 2 fsxNet"},
      {"002:05020/0001", "2 5020 1 0"},
      {"65535:65535/65535.65535", "65535 65535 65535 65535"},
      {"5020/1", "- 5020 1 0"},
      {"5020/1.7", "- 5020 1 7"},
      {"1", "- - 1 0"},
      {"1.7", "- - 1 7"},
      {"/1", "- - 1 0"},
      {".7", "- - - 7"},
      // A domain only after a zone, and one binkd reads.
      {"5020/1@fidonet", ""},
      {"1@fidonet", ""},
      {"2:5020/1@", ""},
      {"2:5020/1@9net", ""},
      {"2:5020/1@fido net", ""},
      {"2:5020/1@" + domain32, "2 5020 1 0 " + domain32},
      {"2:5020/1@" + domain32 + "d", ""},
      // No FidoNet number, or parts missing or left over.
      {"2:5020/65536", ""},
      {"2:5020/+1", ""},
      {"2:5020/-1", ""},
      {"2:/1", ""},
      {"2:5020", ""},
      {"2:5020/", ""},
      {"2:5020/1.", ""},
      {"2:5020/1x", ""},
      {"/1.7", ""},
      {"2:5020/1.2.3", ""},
      {"", ""},
      {"-", ""},
      {"fidonet", ""},
  };
  for (const auto& [word, parts] : cases) {
    EXPECT_EQ(Parsed(word), parts) << word;
  }
}

TEST(BinkdAddressTest, DomainNamesBinkdReads) {
  for (const char* name : {"fidonet", "f", "fsx.net", "a-b_c.9", "FidoNet"}) {
    EXPECT_TRUE(IsBinkdDomainName(name)) << name;
  }
  for (const char* name :
       {"", "9net", "-net", ".net", "fido net", "fido@net", "fido%net", "fidonet\xE9", "_net"}) {
    EXPECT_FALSE(IsBinkdDomainName(name)) << name;
  }
  EXPECT_TRUE(SameBinkdDomain("FidoNet", "fIDOnET"));
  EXPECT_FALSE(SameBinkdDomain("fidonet", "fidonet2"));
  EXPECT_FALSE(SameBinkdDomain("fidon\xC9t", "fidon\xE9t"));  // only ASCII letters fold
}

}  // namespace
}  // namespace vantrope
