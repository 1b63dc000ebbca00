#include "registry/node_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "registry/node_order.h"

namespace vantrope {
namespace {

// Each held entry as "domain|address|host", in registry order.
std::vector<std::string> Held(const NodeRegistry& registry) {
  std::vector<std::string> held;
  registry.Walk([&](const NodeEntry& entry) {
    held.push_back(std::string(entry.Domain.View()) + "|" + std::string(entry.Address.View()) +
                   "|" + std::string(entry.Hostname.View()));
  });
  return held;
}

class NodeRegistryTest : public ::testing::Test {
 protected:
  void Offer(const std::string& address, const std::string& domain = "fidonet",
             const std::string& host = "h") {
    registry_.OfferNode(Str255::FromView(address), Str255::FromView(domain),
                        Str255::FromView(host));
  }
  std::vector<std::string> Addresses() const {
    std::vector<std::string> addresses;
    registry_.Walk([&](const NodeEntry& entry) { addresses.emplace_back(entry.Address.View()); });
    return addresses;
  }

  ExcludeList excludes_;
  NodeRegistry registry_{excludes_};
};

TEST_F(NodeRegistryTest, FirstOfferWinsWithItsHost) {
  Offer("2:250/100", "fidonet", "first.example");
  Offer("2:250/100", "fidonet", "second.example");
  Offer("2:250/0100", "fidonet", "third.example");
  Offer("2:250/+100", "fidonet", "fourth.example");
  registry_.AddToTotalNodes(4);
  EXPECT_EQ(Held(registry_), (std::vector<std::string>{"fidonet|2:250/100|first.example"}));
  EXPECT_EQ(registry_.EntryCount(), 1);
  EXPECT_EQ(registry_.TotalNodes(), 4);
  EXPECT_EQ(registry_.ExcludedNodes(), 0);
}

TEST_F(NodeRegistryTest, DomainsInByteOrderEmptyFirst) {
  Offer("2:250/100", "fidonet", "a");
  Offer("2:250/100", "FidoNet", "b");
  Offer("2:250/100", "", "c");
  Offer("1:1/1", "fidonet", "d");
  Offer("2:250/100", "fidonet", "e");
  EXPECT_EQ(Held(registry_), (std::vector<std::string>{"|2:250/100|c", "FidoNet|2:250/100|b",
                                                       "fidonet|1:1/1|d", "fidonet|2:250/100|a"}));
}

TEST_F(NodeRegistryTest, SameOrderFromEveryOfferOrder) {
  const std::vector<std::string> sorted = {"1:1/1",       "2:250/99",     "2:250/100",
                                           "2:250/100.2", "2:250/100.10", "2:251/1"};
  std::vector<std::string> offers = sorted;
  do {
    ExcludeList excludes;
    NodeRegistry registry(excludes);
    for (const std::string& address : offers)
      registry.OfferNode(Str255::FromView(address), "d", "h");
    std::vector<std::string> held;
    registry.Walk([&](const NodeEntry& entry) { held.emplace_back(entry.Address.View()); });
    ASSERT_EQ(held, sorted) << "first offer " << offers.front();
  } while (std::next_permutation(offers.begin(), offers.end()));
}

TEST_F(NodeRegistryTest, PointOfferedBeforeItsBossStaysBehindIt) {
  Offer("2:250/100.1");
  Offer("2:250/100");
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"2:250/100", "2:250/100.1"}));
}

TEST_F(NodeRegistryTest, DifferencesBeyondTheCutAreDuplicates) {
  const std::string head = "2:250/" + std::string(21, '1');  // 25 bytes after the colon
  Offer(head + "2", "fidonet", "first");
  Offer(head + "3", "fidonet", "second");
  EXPECT_EQ(Held(registry_), (std::vector<std::string>{"fidonet|" + head + "2|first"}));
}

TEST_F(NodeRegistryTest, NoOffersHoldNothing) {
  int actions = 0;
  registry_.Walk([&](const NodeEntry&) { ++actions; });
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(registry_.EntryCount(), 0);
}

TEST_F(NodeRegistryTest, ReleaseFreesEntriesAndKeepsTheCounters) {
  excludes_.Append("3:*");
  Offer("2:250/100");
  Offer("3:1/1");
  registry_.AddToTotalNodes(2);
  registry_.Release();
  EXPECT_EQ(registry_.EntryCount(), 0);
  EXPECT_TRUE(Held(registry_).empty());
  EXPECT_EQ(registry_.TotalNodes(), 2);
  EXPECT_EQ(registry_.ExcludedNodes(), 1);
}

TEST(NodeRegistryExclusionTest, Table) {
  struct Row {
    std::vector<const char*> patterns;
    std::vector<const char*> excluded;
    std::vector<const char*> kept;
  };
  const Row rows[] = {
      {{"2:250/100"}, {"2:250/100"}, {"2:250/100.1", "2:250/1000", "2:250/0100"}},
      {{"2:250/100.*"}, {"2:250/100.1", "2:250/100.10"}, {"2:250/100", "2:250/1000.1"}},
      {{"2:250/*"}, {"2:250/100", "2:250/100.1", "2:250/1000"}, {"2:2501/1", "1:250/100"}},
      {{}, {}, {"2:250/100"}},
      {{""}, {}, {"2:250/100", "1:1/1"}},
      {{"", "1:1/1", "*.*"}, {"1:1/1", "2:250/100.7"}, {"2:250/100"}},
      {{"a*"}, {"a:1/1"}, {"A:1/1"}},
  };
  for (const Row& row : rows) {
    ExcludeList excludes;
    for (const char* pattern : row.patterns)
      excludes.Append(pattern);
    NodeRegistry registry(excludes);
    std::string label;
    for (const char* pattern : row.patterns)
      label += std::string("\"") + pattern + "\" ";
    for (const char* address : row.excluded) {
      // In every domain.
      registry.OfferNode(address, "fidonet", "h");
      registry.OfferNode(address, "othernet", "h");
    }
    EXPECT_EQ(registry.EntryCount(), 0) << label;
    EXPECT_EQ(registry.ExcludedNodes(), static_cast<std::int32_t>(2 * row.excluded.size()))
        << label;
    for (const char* address : row.kept)
      registry.OfferNode(address, "fidonet", "h");
    EXPECT_EQ(registry.EntryCount(), static_cast<std::int32_t>(row.kept.size())) << label;
    EXPECT_EQ(registry.ExcludedNodes(), static_cast<std::int32_t>(2 * row.excluded.size()))
        << label;
  }
}

TEST_F(NodeRegistryTest, EachExcludedOfferCountsAndIsNeverADuplicate) {
  excludes_.Append("2:250/100");
  excludes_.Append("2:250/*");  // also matches: still one count per offer
  for (int i = 0; i < 3; ++i)
    Offer("2:250/100");
  EXPECT_EQ(registry_.ExcludedNodes(), 3);
  EXPECT_EQ(registry_.EntryCount(), 0);
}

TEST_F(NodeRegistryTest, PatternsAddedAfterCreationCount) {
  Offer("2:250/100");
  excludes_.Append("2:250/101");
  Offer("2:250/101");
  EXPECT_EQ(registry_.ExcludedNodes(), 1);
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"2:250/100"}));
}

// The registry's search written literally over a plain vector with the reference order.
class ModelRegistry {
 public:
  void Offer(const std::string& address, const std::string& domain, const std::string& host) {
    int low = 0;
    int high = static_cast<int>(entries_.size()) - 1;
    bool found = false;
    while (low <= high) {
      const int mid = (low + high) / 2;
      const int c = CompareNodes(Str255::FromView(entries_[mid].domain),
                                 Str255::FromView(entries_[mid].address), Str255::FromView(domain),
                                 Str255::FromView(address));
      if (c < 0) {
        low = mid + 1;
      } else {
        high = mid - 1;
        if (c == 0) {
          found = true;
          low = mid;
        }
      }
    }
    if (!found) entries_.insert(entries_.begin() + low, Entry{address, domain, host});
  }
  std::vector<std::string> Held() const {
    std::vector<std::string> held;
    for (const Entry& entry : entries_) {
      held.push_back(entry.domain + "|" + entry.address + "|" + entry.host);
    }
    return held;
  }

 private:
  struct Entry {
    std::string address, domain, host;
  };
  std::vector<Entry> entries_;
};

TEST_F(NodeRegistryTest, NumbersAndTextsMixedKeepTheOrderTheSearchesGave) {
  // 9 < 10 as numbers, 10 < 1a and 1a < 9 as texts: the order is not transitive, and the
  // last offer misses the equal "9" held elsewhere.
  for (const char* node : {"9", "1a", "10", "09"})
    Offer(std::string("1:1/") + node);
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"1:1/09", "1:1/10", "1:1/1a", "1:1/9"}));
}

TEST(NodeRegistryModelTest, PlacesEveryOfferWhereTheSpecifiedSearchDoes) {
  const std::vector<std::string> parts = {"9", "10", "1a", "09", " 9", "+9", "$9",
                                          "",  "a",  "B",  "0",  "-1", "1 ", "100"};
  const std::vector<std::string> domains = {"", "fidonet", "FidoNet"};
  std::mt19937 random(5);
  const auto part = [&] { return parts[random() % parts.size()]; };
  for (int round = 0; round < 300; ++round) {
    ExcludeList excludes;
    NodeRegistry registry(excludes);
    ModelRegistry model;
    const int offers = round == 0 ? 6000 : 80;
    for (int i = 0; i < offers; ++i) {
      std::string address = part() + ":" + part() + "/" + part();
      if (random() % 2) address += "." + part();
      if (round == 0) address += std::to_string(random() % 50);  // more distinct entries
      const std::string& domain = domains[random() % domains.size()];
      const std::string host = "host" + std::to_string(i);
      registry.OfferNode(Str255::FromView(address), Str255::FromView(domain),
                         Str255::FromView(host));
      model.Offer(address, domain, host);
    }
    ASSERT_EQ(Held(registry), model.Held()) << "round " << round;
  }
}

// Writes what the process prints from here on into a file.
void RedirectStandardOutput(const std::string& path) {
  if (std::freopen(path.c_str(), "wb", stdout) == nullptr) std::_Exit(3);
}

TEST(NodeRegistryDeathTest, InsertionBeyondTheLastEntryEndsTheRun) {
  const std::string output =
      (std::filesystem::temp_directory_path() /
       ("vantrope_too_many_" + std::to_string(std::random_device()()) + ".txt"))
          .string();
  EXPECT_EXIT(
      {
        RedirectStandardOutput(output);
        ExcludeList excludes;
        excludes.Append("9:9/9");
        NodeRegistry registry(excludes);
        char address[32];
        for (std::int32_t i = 0; i < NodeRegistry::kMaximumEntries; ++i) {
          std::snprintf(address, sizeof address, "1:%d/%d", i >> 12, i & 4095);
          registry.OfferNode(address, "d", "h");
        }
        // A full registry still drops duplicates and counts exclusions.
        registry.OfferNode("1:0/0", "d", "h");
        registry.OfferNode("9:9/9", "d", "h");
        if (registry.EntryCount() != NodeRegistry::kMaximumEntries ||
            registry.ExcludedNodes() != 1) {
          std::_Exit(1);
        }
        registry.OfferNode("2:1/1", "d", "h");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(4), "");
  std::ifstream file(output, std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  file.close();
  std::filesystem::remove(output);
  EXPECT_EQ(printed, "! too many nodes\r\n");
}

}  // namespace
}  // namespace vantrope
