#include "nodefile/node_line_pieces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/node_order.h"

namespace vantrope {
namespace {

// Every placeholder, the hosts twice, so that the cut of the hosts to the line's room shows.
const Str255 kFormat = "%address%@%domain% %hostname% [%hosts%] %ADDRESS% %hosts%";

// Nodes of three domains (one the prefix of another), offered mixed and with duplicates;
// one in nine has further hosts, some long enough to be cut.
void OfferMany(NodeRegistry& registry, int count, unsigned seed) {
  const char* const domains[] = {"fidonet", "fido", "othernet"};
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) {
    // Built by appending: g++ 12 at -O3 sees a false overlap in "text" + std::string.
    std::string address = std::to_string(1 + random() % 4);
    address.append(":").append(std::to_string(random() % 300));
    address.append("/").append(std::to_string(random() % 500));
    if (random() % 4 == 0) address.append(".").append(std::to_string(random() % 9));
    std::string host = "h";
    host.append(std::to_string(random() % 100000)).append(".example.org");
    std::string further;
    if (random() % 9 == 0) {
      for (unsigned more = 1 + random() % 6; more > 0; --more) {
        if (!further.empty()) further.append(";");
        further.append(10 + random() % 30, 'f');
      }
    }
    registry.OfferNode(TestAddress(address), domains[random() % 3], Str255::FromView(host),
                       Str255::FromView(further));
  }
}

// The lines as the node file writer makes them on one thread.
std::string OneThread(const NodeRegistry& registry, const NodeLineTemplate& line_template) {
  std::string text;
  registry.Walk([&](const NodeEntry& entry) {
    unsigned char line[Str255::kCapacity];
    text.append(reinterpret_cast<const char*>(line),
                static_cast<std::size_t>(line_template.FormatInto(entry, line)));
    text += "\r\n";
  });
  return text;
}

std::string InPieces(const NodeRegistry& registry, const NodeLineTemplate& line_template,
                     const PieceLayout& layout, int* writes = nullptr) {
  std::string text;
  int count = 0;
  NodeLinePieces pieces(registry, line_template, layout);
  EXPECT_TRUE(pieces.WriteAll([&](const unsigned char* bytes, std::size_t length) {
    text.append(reinterpret_cast<const char*>(bytes), length);
    ++count;
    return true;
  }));
  if (writes != nullptr) *writes = count;
  return text;
}

TEST(NodeLinePiecesTest, BytesOfOneThreadOnAnyLayout) {
  NodeRegistry registry{ExcludeList{}};
  OfferMany(registry, 30000, 7);
  const NodeLineTemplate line_template(kFormat);
  registry.PutInOrder();
  const std::string expected = OneThread(registry, line_template);
  ASSERT_GT(registry.EntryCount(), 20000);
  struct Layout {
    int formatters;
    std::int32_t entries_per_piece;
  };
  // Pieces of one entry, of a few (which end inside a domain and span the next), a whole
  // registry in one, and the calling thread alone.
  const Layout layouts[] = {{0, 1000}, {1, 1}, {3, 1}, {3, 7}, {7, 333}, {14, 4096}, {2, 40000}};
  for (const Layout& layout : layouts) {
    int writes = 0;
    EXPECT_EQ(
        InPieces(registry, line_template, {layout.formatters, layout.entries_per_piece}, &writes),
        expected)
        << layout.formatters << " threads, " << layout.entries_per_piece << " per piece";
    EXPECT_EQ(writes,
              (registry.EntryCount() + layout.entries_per_piece - 1) / layout.entries_per_piece);
  }

  // Offers after the first walk: the order is made again.
  OfferMany(registry, 5000, 8);
  registry.PutInOrder();
  EXPECT_EQ(InPieces(registry, line_template, {3, 5}), OneThread(registry, line_template));
}

TEST(NodeLinePiecesTest, FailedWriteStopsTheRun) {
  NodeRegistry registry{ExcludeList{}};
  OfferMany(registry, 3000, 9);
  registry.PutInOrder();
  const NodeLineTemplate line_template(kFormat);
  for (const int formatters : {0, 1, 4}) {
    NodeLinePieces pieces(registry, line_template, {formatters, 3});
    int writes = 0;
    EXPECT_FALSE(pieces.WriteAll([&](const unsigned char*, std::size_t) { return ++writes < 3; }));
    EXPECT_EQ(writes, 3) << formatters << " threads";
  }
}

TEST(NodeLinePiecesTest, EmptyRegistryWritesNothing) {
  NodeRegistry registry{ExcludeList{}};
  registry.PutInOrder();
  int writes = 0;
  EXPECT_EQ(InPieces(registry, NodeLineTemplate(kFormat), {3, 10}, &writes), "");
  EXPECT_EQ(writes, 0);
}

}  // namespace
}  // namespace vantrope
