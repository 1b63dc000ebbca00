/*
 * Exercises the registry through its public calls: the tests offer nodes, walk what is held and
 * mostly compare it as joined strings. The expected contents come from literal lists, from a plain
 * model with a binary search, or from a separate sort of the nodes offered. The rules checked
 * throughout are that the first offer of a node wins, that entries come in order of domain and
 * then address, and that excluded and duplicate offers are counted apart. Batches must give what
 * single offers give, and the scale and death tests go up to kMaximumEntries, where Take begins to
 * search before it takes.
 */
#include "registry/node_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "registry/carried_hosts.h"
#include "testing/node_order.h"
#include "text/fatal_error.h"

namespace vantrope {
namespace {

// Each held entry as "domain|address|host", in registry order.
std::vector<std::string> Held(const NodeRegistry& registry) {
  std::vector<std::string> held;
  registry.Walk([&](const NodeEntry& entry) {
    // The texts are copied into strings here because WalkRange formats the addresses into one
    // local buffer, which the next entry overwrites.
    held.push_back(std::string(entry.Domain.View()) + "|" + std::string(entry.Address.View()) +
                   "|" + std::string(entry.Hostname.View()));
  });
  return held;
}

class NodeRegistryTest : public ::testing::Test {
 protected:
  void Offer(const std::string& address, const std::string& domain = "fidonet",
             const std::string& host = "h") {
    registry_.OfferNode(TestAddress(address), Str255::FromView(domain), Str255::FromView(host));
  }
  std::vector<std::string> Addresses() const {
    std::vector<std::string> addresses;
    registry_.Walk([&](const NodeEntry& entry) { addresses.emplace_back(entry.Address.View()); });
    return addresses;
  }

  NodeRegistry registry_{ExcludeList{}};
};

TEST_F(NodeRegistryTest, FirstOfferWinsWithItsHost) {
  Offer("2:250/100", "fidonet", "first.example");
  // Both offers are appended as records; the second goes only when Compact sorts them, keeping
  // equal keys in offer order, and std::unique leaves the first.
  Offer("2:250/100", "fidonet", "second.example");
  EXPECT_EQ(Held(registry_), (std::vector<std::string>{"fidonet|2:250/100|first.example"}));
  EXPECT_EQ(registry_.EntryCount(), 1);
  EXPECT_EQ(registry_.Totals().total_nodes, 2);
  EXPECT_EQ(registry_.Totals().excluded_nodes, 0);
  // 2 offers less 0 excluded less 1 held.
  EXPECT_EQ(registry_.Totals().DuplicateNodes(registry_.EntryCount()), 1);
}

TEST_F(NodeRegistryTest, FurtherHostsGoWithTheOfferKept) {
  registry_.OfferNode(TestAddress("2:250/1"), "fidonet", "a.example", "b.example;c.example");
  // The hosts of a dropped offer are not merged into the entry kept: 2:250/1 stays without
  // x.example and y.example.
  registry_.OfferNode(TestAddress("2:250/1"), "fidonet", "x.example", "y.example");
  registry_.OfferNode(TestAddress("2:250/2"), "fidonet", "one.example");
  registry_.OfferNode(TestAddress("2:250/3"), "fidonet", "p.example");
  registry_.OfferNode(TestAddress("2:250/3"), "fidonet", "q.example", "r.example");
  std::vector<std::string> held;
  registry_.Walk([&](const NodeEntry& entry) {
    held.push_back(std::string(entry.Address.View()) + "|" + std::string(entry.Hostname.View()) +
                   "|" + std::string(entry.FurtherHosts.View()));
  });
  EXPECT_EQ(held, (std::vector<std::string>{"2:250/1|a.example|b.example;c.example",
                                            "2:250/2|one.example|", "2:250/3|p.example|"}));
}

TEST_F(NodeRegistryTest, DomainsInByteOrderEmptyFirst) {
  Offer("2:250/100", "fidonet", "a");
  Offer("2:250/100", "FidoNet", "b");
  Offer("2:250/100", "", "c");
  Offer("1:1/1", "fidonet", "d");
  Offer("2:250/100", "fidonet", "e");
  // Domains are compared as exact bytes, so FidoNet and fidonet are two domains: F (70) sorts
  // before f (102), and the empty text, a prefix of both, comes first.
  EXPECT_EQ(Held(registry_), (std::vector<std::string>{"|2:250/100|c", "FidoNet|2:250/100|b",
                                                       "fidonet|1:1/1|d", "fidonet|2:250/100|a"}));
}

TEST_F(NodeRegistryTest, SameOrderFromEveryOfferOrder) {
  // Each part is compared as a number: as plain text, 2:250/100 would come before 2:250/99, and
  // point 10 before point 2.
  const std::vector<std::string> sorted = {"1:1/1",       "2:250/99",     "2:250/100",
                                           "2:250/100.2", "2:250/100.10", "2:251/1"};
  std::vector<std::string> offers = sorted;
  do {
    ExcludeList excludes;
    NodeRegistry registry(excludes);
    for (const std::string& address : offers)
      registry.OfferNode(TestAddress(address), "d", "h");
    std::vector<std::string> held;
    registry.Walk([&](const NodeEntry& entry) { held.emplace_back(entry.Address.View()); });
    ASSERT_EQ(held, sorted) << "first offer " << offers.front();
  } while (std::next_permutation(offers.begin(), offers.end()));
}

TEST_F(NodeRegistryTest, PointOfferedBeforeItsBossStaysBehindIt) {
  Offer("2:250/100.1");
  Offer("2:250/100");
  // A node has 0 in the low sixteen bits of its key, so 2:250/100 sorts before 2:250/100.1 even
  // when offered later.
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"2:250/100", "2:250/100.1"}));
}

TEST_F(NodeRegistryTest, AddressesAreWrittenInPlainDecimal) {
  // The longest address text, 23 bytes, which fills the room of kMaximumAddressLength exactly.
  registry_.OfferNode(NodeAddress{65535, 65535, 65535, 65535}, "d", "h");
  registry_.OfferNode(NodeAddress{0, 0, 0, 0}, "d", "h");
  registry_.OfferNode(NodeAddress{2, 5020, 52, 0}, "d", "h");
  registry_.OfferNode(NodeAddress{2, 5020, 52, 10}, "d", "h");
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"0:0/0", "2:5020/52", "2:5020/52.10",
                                                   "65535:65535/65535.65535"}));
}

TEST_F(NodeRegistryTest, OffersAfterAWalkStillMeetTheNodesHeld) {
  for (int node = 2000; node > 0; --node)
    Offer("2:250/" + std::to_string(node), "fidonet", "first");
  ASSERT_EQ(registry_.EntryCount(), 2000);
  ASSERT_EQ(Addresses().front(), "2:250/1");
  // The 2000 nodes are sorted by now, and this offer goes into a later part. Compact passes the
  // sorted records as the first run, so of two equal keys the one already held is kept.
  Offer("2:250/1500", "fidonet", "second");
  Offer("2:250/0", "fidonet", "new");
  const std::vector<std::string> held = Held(registry_);
  ASSERT_EQ(held.size(), 2001u);
  EXPECT_EQ(held[0], "fidonet|2:250/0|new");
  // Before, node n stood at index n - 1; with 2:250/0 in front, each index is the node's own
  // number.
  EXPECT_EQ(held[1500], "fidonet|2:250/1500|first");
}

TEST_F(NodeRegistryTest, RangesByNumberAreSlicesOfTheWalk) {
  Offer("2:250/2", "fidonet", "a");
  Offer("2:250/1", "fidonet", "b");
  Offer("1:1/1", "", "c");
  Offer("3:3/3", "fido", "d");
  Offer("3:3/2", "fido", "e");
  // The walk gives 1:1/1 of the empty domain, then 3:3/2 and 3:3/3 of fido, then 2:250/1 and
  // 2:250/2 of fidonet, so the domains begin at entries 0, 1 and 3.
  const std::vector<std::string> all = Held(registry_);
  ASSERT_EQ(all.size(), 5u);
  const auto range = [&](std::int32_t first, std::int32_t end) {
    std::vector<std::string> held;
    registry_.WalkRange(first, end, [&](const NodeEntry& entry) {
      held.push_back(std::string(entry.Domain.View()) + "|" + std::string(entry.Address.View()) +
                     "|" + std::string(entry.Hostname.View()));
    });
    return held;
  };
  // Within a domain, across the ends of domains, empty, and past the last entry.
  const std::pair<std::int32_t, std::int32_t> ranges[] = {{0, 5}, {0, 1}, {1, 3}, {2, 4},
                                                          {4, 5}, {3, 3}, {3, 9}, {5, 9}};
  for (const auto& [first, end] : ranges) {
    // The expected end is cut to 5 because the walk stops at the last entry: {3, 9} gives entries
    // 3 and 4, and {5, 9} gives none.
    const auto last = static_cast<std::size_t>(std::min(end, 5));
    EXPECT_EQ(range(first, end),
              std::vector<std::string>(all.begin() + first, all.begin() + static_cast<long>(last)))
        << first << " to " << end;
  }
  // An offer after a walk puts the entries in order again.
  Offer("2:250/0", "fidonet", "f");
  // The new node sorts first in fidonet, whose entries still begin at number 3.
  EXPECT_EQ(range(3, 4), std::vector<std::string>{"fidonet|2:250/0|f"});
}

TEST_F(NodeRegistryTest, NoOffersHoldNothing) {
  int actions = 0;
  // Without domains walk_order is empty, and WalkRange must return before it steps back from the
  // beginning.
  registry_.Walk([&](const NodeEntry&) { ++actions; });
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(registry_.EntryCount(), 0);
}

TEST(NodeRegistryExclusionTest, Table) {
  struct Row {
    std::vector<const char*> patterns;
    std::vector<const char*> excluded;
    std::vector<const char*> kept;
  };
  // A pattern without wildcards has to equal the whole address text, so 2:250/100 refuses neither
  // its point 2:250/100.1 nor 2:250/1000. An empty pattern refuses nothing.
  const Row rows[] = {
      {{"2:250/100"}, {"2:250/100"}, {"2:250/100.1", "2:250/1000", "2:250/10"}},
      {{"2:250/100.*"}, {"2:250/100.1", "2:250/100.10"}, {"2:250/100", "2:250/1000.1"}},
      {{"2:250/*"}, {"2:250/100", "2:250/100.1", "2:250/1000"}, {"2:2501/1", "1:250/100"}},
      {{}, {}, {"2:250/100"}},
      {{""}, {}, {"2:250/100", "1:1/1"}},
      {{"", "1:1/1", "*.*"}, {"1:1/1", "2:250/100.7"}, {"2:250/100"}},
      // Patterns are used as written: one with a leading zero matches no address.
      {{"2:250/052"}, {}, {"2:250/52"}},
  };
  for (const Row& row : rows) {
    const ExcludeList excludes(row.patterns.begin(), row.patterns.end());
    NodeRegistry registry(excludes);
    std::string label;
    for (const char* pattern : row.patterns)
      label += std::string("\"") + pattern + "\" ";
    for (const char* address : row.excluded) {
      // In every domain.
      registry.OfferNode(TestAddress(address), "fidonet", "h");
      registry.OfferNode(TestAddress(address), "othernet", "h");
    }
    // Checked before the kept addresses are offered, so that the later count is theirs alone.
    EXPECT_EQ(registry.EntryCount(), 0) << label;
    EXPECT_EQ(registry.Totals().excluded_nodes, static_cast<std::int32_t>(2 * row.excluded.size()))
        << label;
    for (const char* address : row.kept)
      registry.OfferNode(TestAddress(address), "fidonet", "h");
    EXPECT_EQ(registry.EntryCount(), static_cast<std::int32_t>(row.kept.size())) << label;
    EXPECT_EQ(registry.Totals().excluded_nodes, static_cast<std::int32_t>(2 * row.excluded.size()))
        << label;
  }
}

TEST(NodeRegistryExclusionTest, EachExcludedOfferCountsAndIsNeverADuplicate) {
  // The second pattern also matches: still one count per offer.
  NodeRegistry registry(ExcludeList{"2:250/100", "2:250/*"});
  // IsExcluded returns at the first pattern that matches, which makes 3 exclusions here, not 6.
  for (int i = 0; i < 3; ++i)
    registry.OfferNode(TestAddress("2:250/100"), "fidonet", "h");
  registry.OfferNode(TestAddress("2:251/1"), "fidonet", "h");
  EXPECT_EQ(registry.EntryCount(), 1);
  EXPECT_EQ(registry.Totals().total_nodes, 4);
  EXPECT_EQ(registry.Totals().excluded_nodes, 3);
  // 4 offers less 3 excluded less 1 held. The exclusion test comes before a record is taken, so a
  // refused node offered again is not a duplicate.
  EXPECT_EQ(registry.Totals().DuplicateNodes(registry.EntryCount()), 0);
}

TEST(NodeRegistryExclusionTest, ThePatternsAreTakenWhenTheRegistryIsMade) {
  std::optional<ExcludeList> excludes(ExcludeList{"2:250/1*", "2:250/200"});
  NodeRegistry registry(*excludes);
  // Neither a change to the list nor its end reaches the registry.
  excludes->front() = "2:250/3*";
  excludes->push_back("2:250/4*");
  excludes.reset();
  for (const char* address : {"2:250/100", "2:250/200", "2:250/300", "2:250/400"})
    registry.OfferNode(TestAddress(address), "fidonet", "h");
  std::vector<std::string> held;
  registry.Walk([&](const NodeEntry& entry) { held.emplace_back(entry.Address.View()); });
  // Had the changed list been read, 2:250/100 would be held and 2:250/300 and 2:250/400 refused.
  EXPECT_EQ(held, (std::vector<std::string>{"2:250/300", "2:250/400"}));
  EXPECT_EQ(registry.Totals().excluded_nodes, 2);
}

TEST(RunTotalsTest, CountersWrapAroundLikeUnsigned32BitValues) {
  // The total and the excluded count, each one step from wrapping: 2147483647 goes to -2147483648,
  // and -1, all bits set, goes to 0.
  RunTotals totals{std::numeric_limits<std::int32_t>::max(), -1};
  totals.CountOffer();
  totals.CountExclusion();
  EXPECT_EQ(totals.total_nodes, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(totals.excluded_nodes, 0);
  // The subtraction wraps too: -2147483648 less 0 excluded less 1 held gives 2147483647.
  EXPECT_EQ(totals.DuplicateNodes(1), std::numeric_limits<std::int32_t>::max());
  totals.excluded_nodes = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(totals.DuplicateNodes(0), 0);
  EXPECT_EQ(totals.DuplicateNodes(-1), 1);
}

// The registry's contract in its plainest form: a binary search over the entries kept in
// the reference order (CompareNodes), a node already held not taken again.
class ModelRegistry {
 public:
  void Offer(const std::string& address, const std::string& domain, const std::string& host) {
    const Str255 offered_domain = Str255::FromView(domain);
    const Str255 offered_address = Str255::FromView(address);
    int low = 0;
    int high = static_cast<int>(order_.size()) - 1;
    bool found = false;
    while (low <= high) {
      const int mid = (low + high) / 2;
      const Entry& held = entries_[order_[mid]];
      const int c = CompareNodes(held.domain, held.address, offered_domain, offered_address);
      if (c < 0) {
        low = mid + 1;
      } else {
        high = mid - 1;
        if (c == 0) {
          found = true;
          // high is already mid - 1, so this ends the loop.
          low = mid;
        }
      }
    }
    if (found) return;
    entries_.push_back(Entry{offered_address, offered_domain, host});
    // With no equal entry found, low is the place of the first entry that sorts after the offer.
    // With nodes 1 and 3 held, an offer of node 2 ends with low at 1 and goes between them. Only
    // indices shift; entries_ must have the new entry first, as its index is size() - 1.
    order_.insert(order_.begin() + low, entries_.size() - 1);
  }
  std::vector<std::string> Held() const {
    std::vector<std::string> held;
    for (std::size_t index : order_) {
      const Entry& entry = entries_[index];
      held.push_back(entry.domain.ToString() + "|" + entry.address.ToString() + "|" + entry.host);
    }
    return held;
  }

 private:
  struct Entry {
    Str255 address, domain;
    std::string host;
  };
  std::vector<Entry> entries_;
  std::vector<std::size_t> order_;  // indices into entries_, in registry order
};

// Offers the same addresses to the registry and to the model and compares what they hold.
void ExpectSameAsModel(const std::vector<std::string>& addresses,
                       const std::vector<std::string>& domains, std::mt19937& random,
                       const std::string& label) {
  ExcludeList excludes;
  NodeRegistry registry(excludes);
  ModelRegistry model;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const std::string& domain = domains[random() % domains.size()];
    // The host carries the offer's number, so keeping a later duplicate in place of the first
    // shows up as a difference from the model.
    const std::string host = "host" + std::to_string(i);
    registry.OfferNode(TestAddress(addresses[i]), Str255::FromView(domain), Str255::FromView(host));
    model.Offer(addresses[i], domain, host);
  }
  // A failed ASSERT returns from this helper, so the long lists are not compared when their
  // lengths already differ.
  ASSERT_EQ(registry.EntryCount(), static_cast<std::int32_t>(model.Held().size())) << label;
  ASSERT_EQ(Held(registry), model.Held()) << label;
}

TEST(NodeRegistryModelTest, PlacesEveryOfferWhereTheLiteralSearchDoes) {
  // A fixed seed, with the numbers drawn in separate statements, gives the same offers on each
  // run, so a failure can be repeated.
  std::mt19937 random(5);
  const std::vector<std::string> domains = {"", "fidonet", "FidoNet", "amiganet"};
  // Addresses as the readers make them, many duplicates among them, in random order:
  // thousands of entries.
  const auto plain = [&] {
    std::string address = std::to_string(random() % 4);
    address.append(":").append(std::to_string(random() % 40));
    address.append("/").append(std::to_string(random() % 100));
    // Points start at 1, since 0 in a key means the node itself.
    if (random() % 3 == 0) address.append(".").append(std::to_string(1 + random() % 5));
    return address;
  };
  std::vector<std::string> addresses;
  addresses.reserve(8000);
  for (int i = 0; i < 8000; ++i)
    addresses.push_back(plain());
  ExpectSameAsModel(addresses, domains, random, "plain");
}

TEST(NodeRegistryScaleTest, ManyOffersInRandomOrderComeOutSortedWithTheirFirstHosts) {
  struct Node {
    int domain, zone, net, node, point;  // point 0: no point part
    auto Tuple() const { return std::tie(domain, zone, net, node, point); }
  };
  // Listed in byte order, so that comparing domain indices in Tuple gives the same order as the
  // registry's comparison of the names.
  const char* domains[] = {"amiganet", "fidonet", "fsxnet"};
  std::vector<Node> nodes;
  // 200 odd nets in each of 3 zones and 3 domains, with 34 nodes and 12 points each, make 82800
  // nodes. Offered twice, that is 55200 records for each domain, far above the 1024 of a first
  // part, so Compact has several runs to merge.
  for (int domain = 0; domain < 3; ++domain) {
    for (int zone : {1, 2, 21}) {
      for (int net = 1; net <= 400; net += 2) {
        for (int node = 0; node < 100; node += 3) {
          nodes.push_back({domain, zone, net, node, 0});
        }
        for (int point = 1; point <= 12; ++point) {
          // Node 9 is among the nodes made above, so its points must come out right after it and
          // before node 12.
          nodes.push_back({domain, zone, net, 9, point});
        }
      }
    }
  }
  std::mt19937 random(17);
  std::vector<std::size_t> offers(nodes.size());
  std::iota(offers.begin(), offers.end(), 0);
  // Every node twice, the second time with another host.
  const std::vector<std::size_t> once = offers;
  // The range comes from a separate copy because insert may not take it from the vector that it
  // grows.
  offers.insert(offers.end(), once.begin(), once.end());
  std::shuffle(offers.begin(), offers.end(), random);
  const auto address_of = [](const Node& node) {
    std::string address = std::to_string(node.zone);
    address.append(":").append(std::to_string(node.net));
    address.append("/").append(std::to_string(node.node));
    if (node.point != 0) address.append(".").append(std::to_string(node.point));
    return address;
  };

  ExcludeList excludes;
  NodeRegistry registry(excludes);
  std::vector<std::string> first_host(nodes.size());
  for (std::size_t i = 0; i < offers.size(); ++i) {
    const Node& node = nodes[offers[i]];
    std::string host = "h";
    host += std::to_string(i);
    // An empty text means that the node has not been offered yet, as each host has at least its h.
    // The first offer in the shuffled order sets the host expected, and the second leaves it.
    if (first_host[offers[i]].empty()) first_host[offers[i]] = host;
    registry.OfferNode(TestAddress(address_of(node)), domains[node.domain], Str255::FromView(host));
  }
  std::vector<std::size_t> sorted = once;
  std::sort(sorted.begin(), sorted.end(),
            [&](std::size_t a, std::size_t b) { return nodes[a].Tuple() < nodes[b].Tuple(); });
  std::vector<std::string> expected;
  expected.reserve(sorted.size());
  for (std::size_t index : sorted) {
    expected.push_back(std::string(domains[nodes[index].domain]) + "|" + address_of(nodes[index]) +
                       "|" + first_host[index]);
  }
  ASSERT_EQ(Held(registry), expected);
}

// Offers beyond the most entries, when duplicates leave room: the first offer of each
// node still wins, and the offers that find room are held.
TEST(NodeRegistryScaleTest, DuplicatesLeaveRoomBeyondTheMostEntries) {
  NodeRegistry registry(ExcludeList{});
  const std::int32_t half = NodeRegistry::kMaximumEntries / 2;
  for (int copy = 0; copy < 2; ++copy) {
    for (std::int32_t i = 0; i < half; ++i) {
      // The low 12 bits of i become the node and the rest the net, so different numbers give
      // different addresses: 4097 is 1:1/1.
      registry.OfferNode(NodeAddress{1, static_cast<std::uint16_t>(i >> 12),
                                     static_cast<std::uint16_t>(i & 4095), 0},
                         "d", copy == 0 ? "first" : "second");
    }
  }
  // The two passes have filled all 4194304 places, half of them with duplicates. This offer makes
  // Take compact the records to half and search from then on; it finds 1:0/0 held and drops the
  // offer.
  registry.OfferNode(TestAddress("1:0/0"), "d", "third");
  registry.OfferNode(TestAddress("2:1/1"), "d", "new");
  // 2:1/1 is not among the sorted records yet, so only the set of later keys can tell that it is
  // held.
  registry.OfferNode(TestAddress("2:1/1"), "d", "again");
  EXPECT_EQ(registry.EntryCount(), half + 1);
  // The whole second pass, and the offers named third and again.
  EXPECT_EQ(registry.Totals().DuplicateNodes(registry.EntryCount()), half + 2);
  std::int32_t firsts = 0;
  std::string last;
  registry.Walk([&](const NodeEntry& entry) {
    firsts += entry.Hostname.View() == "first";
    last = std::string(entry.Address.View()) + "|" + std::string(entry.Hostname.View());
  });
  EXPECT_EQ(firsts, half);
  EXPECT_EQ(last, "2:1/1|new");
}

// Offers made ready elsewhere, for OfferNodes: their texts in one block.
class OfferBatch {
 public:
  void Add(const NodeAddress& address, const std::string& host, const std::string& further = "") {
    keys_.push_back(address.Key());
    host_places_.push_back(AppendCarriedHosts(bytes_, host, further));
  }
  // Hands the batch to registry, whose texts then are the registry's.
  void OfferTo(NodeRegistry& registry, const Str255& domain) {
    NodeBatch batch;
    batch.texts.reset(new unsigned char[bytes_.size() + 1]);
    // The block is copied whole from its start, so the offsets noted while bytes_ was growing hold
    // in it unchanged.
    std::copy(bytes_.begin(), bytes_.end(), batch.texts.get());
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      batch.records.push_back(
          BatchRecord::Make(keys_[i], static_cast<std::uint32_t>(host_places_[i])));
    }
    registry.OfferNodes(domain, batch);
    // All three are cleared together: the offsets of the next batch count from the start of an
    // empty bytes_.
    keys_.clear();
    host_places_.clear();
    bytes_.clear();
  }

 private:
  std::vector<std::uint64_t> keys_;
  std::vector<std::size_t> host_places_;
  std::vector<unsigned char> bytes_;
};

// Each held entry with its further hosts, and the totals.
std::vector<std::string> HeldAndCounted(const NodeRegistry& registry) {
  std::vector<std::string> held;
  registry.Walk([&](const NodeEntry& entry) {
    held.push_back(std::string(entry.Domain.View()) + "|" + std::string(entry.Address.View()) +
                   "|" + std::string(entry.Hostname.View()) + "|" +
                   std::string(entry.FurtherHosts.View()));
  });
  // The counters go in as one more string, so a single comparison of vectors covers entries and
  // totals.
  held.push_back(std::to_string(registry.Totals().total_nodes) + " offers, " +
                 std::to_string(registry.Totals().excluded_nodes) + " excluded, " +
                 std::to_string(registry.EntryCount()) + " held");
  return held;
}

// Offers in batches of every size come out as the same offers made one by one: duplicates,
// exclusions, further hosts, two domains, and offers after a walk.
TEST(NodeRegistryBatchTest, BatchesHoldWhatSingleOffersHold) {
  struct Offered {
    const char* domain;
    const char* address;
    const char* host;
    const char* further;
  };
  const std::vector<Offered> offers = {
      {"fidonet", "2:250/1", "a.example", "b.example;c.example:24555"},
      {"fidonet", "2:250/3", "x.example", ""},
      {"fidonet", "2:250/1", "dup.example", "dup2.example"},
      {"fidonet", "2:251/1.5", "p.example", ""},
      {"othernet", "2:250/1", "o.example", ""},
      {"othernet", "1:1/1", "", ""},
      {"fidonet", "1:1/1", "z.example", "y.example"},
      {"fidonet", "2:250/3", "later.example", ""},
  };
  for (const ExcludeList& excludes :
       {ExcludeList{}, ExcludeList{"2:250/3"}, ExcludeList{"2:25?/*", "1:1/1"}}) {
    NodeRegistry single(excludes);
    for (const Offered& offer : offers) {
      single.OfferNode(TestAddress(offer.address), offer.domain, offer.host, offer.further);
    }
    // Without patterns this ends in 8 offers, 0 excluded, 6 held: the third and the last offer are
    // duplicates within fidonet.
    const std::vector<std::string> expected = HeldAndCounted(single);
    // The domains come in stretches of 4, 2 and 2 offers, so from size 4 up the batches end only
    // where the domain changes. With the pattern 2:250/3 and batches of one, a batch can lose its
    // only record, and OfferNodes then keeps nothing of it.
    for (std::size_t batch_size = 1; batch_size <= offers.size(); ++batch_size) {
      SCOPED_TRACE(std::to_string(excludes.size()) + " patterns, batches of " +
                   std::to_string(batch_size));
      NodeRegistry batched(excludes);
      OfferBatch batch;
      std::string domain;
      std::size_t in_batch = 0;
      for (std::size_t i = 0; i < offers.size(); ++i) {
        // A batch is of one domain; a walk between two batches puts the entries in order.
        if (in_batch == batch_size || (in_batch > 0 && domain != offers[i].domain)) {
          batch.OfferTo(batched, Str255::FromView(domain));
          in_batch = 0;
          // The domain changes at offer 4, so this point is reached for each batch size. The later
          // duplicate of 2:250/3 then meets records that are already sorted, not one waiting
          // beside it.
          if (i == 4) Held(batched);
        }
        domain = offers[i].domain;
        batch.Add(TestAddress(offers[i].address), offers[i].host, offers[i].further);
        ++in_batch;
      }
      batch.OfferTo(batched, Str255::FromView(domain));
      EXPECT_EQ(HeldAndCounted(batched), expected);
    }
  }
}

// A batch that does not fit below the most entries is taken offer by offer: the
// duplicates in it leave room, and the first offer of each node still wins.
TEST(NodeRegistryScaleTest, ABatchAcrossTheMostEntriesKeepsTheFirstOffers) {
  NodeRegistry registry(ExcludeList{});
  const std::int32_t most = NodeRegistry::kMaximumEntries;
  OfferBatch batch;
  for (std::int32_t i = 0; i < most - 1; ++i) {
    batch.Add(NodeAddress{1, static_cast<std::uint16_t>(i >> 12),
                          static_cast<std::uint16_t>(i & 4095), 0},
              "first");
    // Makes 63 full batches of 65536 offers; the 65535 left over go in after the loop. Each fits
    // below the limit and is kept whole.
    if (i % 65536 == 65535) batch.OfferTo(registry, "d");
  }
  batch.OfferTo(registry, "d");
  batch.Add(TestAddress("1:0/0"), "second");
  batch.Add(TestAddress("1:0/1"), "second");
  batch.Add(TestAddress("2:1/1"), "new", "further;hosts");
  batch.Add(TestAddress("2:1/1"), "again");
  // One place is left for four offers, so HasRoomFor fails and they are taken one by one. The
  // first fills the last place unchecked, though it is a duplicate. The second makes Take compact,
  // which frees that place again, and is then dropped as held. 2:1/1 takes the place, and its
  // repeat is dropped.
  batch.OfferTo(registry, "d");
  EXPECT_EQ(registry.EntryCount(), most);
  // 4194303 offers and 4 more, less 4194304 held.
  EXPECT_EQ(registry.Totals().DuplicateNodes(registry.EntryCount()), 3);
  std::int32_t firsts = 0;
  std::string last;
  registry.Walk([&](const NodeEntry& entry) {
    firsts += entry.Hostname.View() == "first";
    last = std::string(entry.Address.View()) + "|" + std::string(entry.Hostname.View()) + "|" +
           std::string(entry.FurtherHosts.View());
  });
  EXPECT_EQ(firsts, most - 1);
  EXPECT_EQ(last, "2:1/1|new|further;hosts");
}

TEST(NodeRegistryDeathTest, InsertionBeyondTheLastEntryIsAFatalError) {
  // The statement runs in a child process, so neither its fatal error handler nor its exit reaches
  // the other tests.
  EXPECT_EXIT(
      {
        // Exits with 42 only for the error the registry must raise.
        SetFatalErrorHandler(
            [](FatalError error) { std::_Exit(error == FatalError::kTooManyNodes ? 42 : 1); });
        NodeRegistry registry(ExcludeList{"9:9/9"});
        for (std::int32_t i = 0; i < NodeRegistry::kMaximumEntries; ++i) {
          // These are all different nodes and each finds room, so the registry is full without
          // having compacted yet; the duplicate offered after the loop starts that.
          registry.OfferNode(NodeAddress{1, static_cast<std::uint16_t>(i >> 12),
                                         static_cast<std::uint16_t>(i & 4095), 0},
                             "d", "h");
        }
        // A full registry still drops duplicates and counts exclusions.
        registry.OfferNode(TestAddress("1:0/0"), "d", "h");
        registry.OfferNode(TestAddress("9:9/9"), "d", "h");
        if (registry.EntryCount() != NodeRegistry::kMaximumEntries ||
            registry.Totals().excluded_nodes != 1) {
          // Only 42 passes the test: 1 reports wrong counts here, and 0 at the end means that the
          // node too many was taken.
          std::_Exit(1);
        }
        registry.OfferNode(TestAddress("2:1/1"), "d", "h");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(42), "");
}

TEST(NodeRegistryDeathTest, ABatchBeyondTheLastEntryIsAFatalErrorAtItsOffer) {
  // The first batch leaves one place. The second, of two offers, is taken one by one: 2:1/1 fills
  // the place and its repeat is found held. In the third batch the repeat of 2:1/1 is dropped
  // again, and 2:1/2 must end the run before 2:1/3 is reached.
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(
            [](FatalError error) { std::_Exit(error == FatalError::kTooManyNodes ? 42 : 1); });
        NodeRegistry registry(ExcludeList{});
        OfferBatch batch;
        for (std::int32_t i = 0; i < NodeRegistry::kMaximumEntries - 1; ++i) {
          // One node short of the limit, handed over as a single batch that still fits and is kept
          // as it is.
          batch.Add(NodeAddress{1, static_cast<std::uint16_t>(i >> 12),
                                static_cast<std::uint16_t>(i & 4095), 0},
                    "h");
        }
        batch.OfferTo(registry, "d");
        batch.Add(TestAddress("2:1/1"), "h");  // the last entry
        batch.Add(TestAddress("2:1/1"), "h");  // a duplicate
        batch.OfferTo(registry, "d");
        if (registry.EntryCount() != NodeRegistry::kMaximumEntries) std::_Exit(1);
        batch.Add(TestAddress("2:1/1"), "h");
        batch.Add(TestAddress("2:1/2"), "h");  // one too many
        batch.Add(TestAddress("2:1/3"), "h");
        batch.OfferTo(registry, "d");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace vantrope
