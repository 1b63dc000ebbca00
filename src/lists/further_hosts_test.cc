#include "lists/further_hosts.h"

#include <gtest/gtest.h>

#include <string>

#include "lists/host_extractor.h"
#include "lists/list_line.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using testing::Printable;

constexpr int kFlagsField = 7;
const std::string kLeftOut = "(left out)";

// Every host of a node line as "%hosts%" shows them: the first, then the further ones.
std::string AllHosts(const std::string& flags, const std::string& phone, bool asterisk,
                     bool last_flag_cut = false) {
  HostSources sources;
  sources.phone = true;
  sources.asterisk = asterisk;
  const HostExtractor extractor(sources);
  const std::string text = ",1,Test_System,Nowhere,Test_Sysop," + phone + ",300," + flags;
  const ListLine line(text);
  Str255 host;
  if (!extractor.Extract(line, &host)) return kLeftOut;
  const Str255 further = FurtherHosts(line.FieldsFrom(kFlagsField), host.View(), last_flag_cut);
  return std::string(host.View()) + (further.Empty() ? "" : ";") + std::string(further.View());
}

TEST(FurtherHostsTest, EveryHostOfTheFlags) {
  const struct {
    std::string flags;
    std::string phone;
    bool asterisk;
    std::string hosts;
  } rows[] = {
      {"CM,IBN:a.example,IBN:b.example", "-", false, "a.example;b.example"},
      {"INA:a.example,INA:b.example,IBN", "-", false, "a.example;b.example"},
      // The port of an IBN flag without a host goes with every INA host.
      {"IBN:24554,INA:a.example,INA:b.example", "-", false, "a.example:24554;b.example:24554"},
      {"IBN,IBN:24555,INA:a.example,INA:b.example", "-", false,
       "a.example:24555;a.example;b.example;b.example:24555"},
      // INA hosts serve only an IBN flag without a host.
      {"IBN:a.example,INA:b.example", "-", false, "a.example"},
      {"IBN:a.example,IBN,INA:b.example", "-", false, "a.example;b.example"},
      {"IBN:[2001:db8::1]:24554,IBN:[2001:db8::2],IBN:b.example:24555", "-", false,
       "[2001:db8::1]:24554;[2001:db8::2];b.example:24555"},
      {"IBN:a.example,IBN:a.example,INA:a.example,IBN,IBN:b.example,INA:b.example", "-", false,
       "a.example;b.example"},
      // Unusable further values are passed over, never taken in part.
      {"IBN:a.example,IBN:bad,IBN:b.example:0,IBN:-c.example,IBN:c_d.example,IBN:,"
       "IBN:e.example:65536,IBN:e.example: 1,INA:f.example:80, IBN:g.example,IBN:h;i.example,"
       "IBN: 80,INA:j.example",
       "-", false, "a.example"},
      {"IBN:a.example,ibn:b.example,IBN:c.example;d.example,IBN:e.example\t", "-", false,
       "a.example"},
      // The first "IBN:" may stand inside another flag; further ones begin a flag.
      {"XIBN:a.example,IBN:b.example", "-", false, "a.example;b.example"},
      {"XIBN:24554,IBN,INA:a.example", "-", false, "a.example:24554;a.example"},
      {"IBN,XINA:a.example,INA:b.example", "-", false, "a.example;b.example"},
      // The phone and "*" serve only as the first host.
      {"IBN,IBN", "000-192-0-2-1", false, "192.0.2.1"},
      {"IBN,IBN:24554", "000-192-0-2-1", false, "192.0.2.1:24554"},
      {"IBN:24554,IBN:24555", "-", true, "*:24554"},
      // Whether the node is taken stays as it was.
      {"IBN:bbs,IBN:b.example", "-", false, kLeftOut},
      {"IBN:a.example:0,IBN:b.example", "-", false, kLeftOut},
      {"IBN,INA:a.example,IBN:b.example:0", "-", false, kLeftOut},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(AllHosts(row.flags, row.phone, row.asterisk), row.hosts)
        << "flags " << Printable(row.flags);
  }
}

TEST(FurtherHostsTest, TheLastFlagOfACutLineGivesNoFurtherHost) {
  EXPECT_EQ(AllHosts("IBN:a.example,IBN:b.example,IBN:c.exam", "-", false, true),
            "a.example;b.example");
  EXPECT_EQ(AllHosts("IBN,INA:a.example,INA:b.exam", "-", false, true), "a.example");
  // The first host is taken as always, even from the last flag.
  EXPECT_EQ(AllHosts("CM,IBN:a.exam", "-", false, true), "a.exam");
}

TEST(FurtherHostsTest, WholeHostsFromTheFrontWithin255Bytes) {
  // Ten ports for each of ten INA hosts: more than 255 bytes of hosts.
  std::string flags = "IBN";
  for (int port = 1; port <= 10; ++port)
    flags += ",IBN:" + std::to_string(port);
  for (char name = 'a'; name < 'a' + 10; ++name)
    flags += ",INA:" + std::string(1, name) + ".example";
  const Str255 further = FurtherHosts(flags, "a.example", false);
  std::string expected;
  bool full = false;
  for (int port = 0; port <= 10 && !full; ++port) {
    for (char name = 'a'; name < 'a' + 10 && !full; ++name) {
      if (port == 0 && name == 'a') continue;  // the first host
      std::string host(1, name);
      host.append(".example");
      if (port != 0) host.append(":").append(std::to_string(port));
      const std::string next = expected + (expected.empty() ? "" : ";") + host;
      full = next.size() > 255;
      if (!full) expected = next;
    }
  }
  EXPECT_TRUE(full);
  EXPECT_EQ(further.View(), expected);
}

}  // namespace
}  // namespace vantrope
