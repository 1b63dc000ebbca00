// NodeLineTemplate: the FORMAT template taken apart once into literal pieces and the
// places where the address, domain, host and hosts go, so that the node file writer builds
// each line in one pass instead of four search-and-replace passes over it. Every line is
// byte for byte the one FormatNodeLine gives; where one pass could differ (see the .cc),
// Format hands the entry to FormatNodeLine itself.
// Checked against the plain search-and-replace passes by node_line_template_test.cc;
// measured by bench/nodelist_bench.sh.
#ifndef VANTROPE_NODEFILE_NODE_LINE_TEMPLATE_H_
#define VANTROPE_NODEFILE_NODE_LINE_TEMPLATE_H_

#include <cstdint>
#include <vector>

#include "registry/node_registry.h"
#include "text/str255.h"

namespace vantrope {

// The line for one entry: the placeholders replaced in the order address, domain, host
// ("%hostname%"), each step cut at 255 bytes, then every host ("%hosts%"): the same text
// at each "%hosts%", with as many of the node's hosts as keep the line within 255 bytes.
Str255 FormatNodeLine(const Str255& format, const NodeEntry& entry);

// The entry's first host, then, joined by ";", as many of its further hosts, in order, as
// fit in room bytes; the first host also when it alone is longer.
Str255 HostsWithin(const NodeEntry& entry, int room);

class NodeLineTemplate {
 public:
  // Which value follows a piece of the template; kNoValue after the last piece.
  enum Value : std::int8_t { kAddress, kDomain, kHostname, kHosts, kNoValue };
  static constexpr int kSteps = kNoValue;

  explicit NodeLineTemplate(const Str255& format);

  // FormatNodeLine(format, entry).
  Str255 Format(const NodeEntry& entry) const;
  // The same line written to out, which has room for Str255::kCapacity bytes; its length.
  int FormatInto(const NodeEntry& entry, unsigned char* out) const;

  // False when the template itself always takes FormatNodeLine's passes (for tests).
  bool BuildsInOnePass() const { return one_pass_; }

 private:
  struct Piece {
    std::uint8_t start;   // in literals_
    std::uint8_t length;  // literal bytes of the piece
    Value value;          // the value inserted after them
  };

  Str255 format_;
  bool one_pass_ = true;
  Str255 literals_;  // every piece's literal bytes, one after another
  std::vector<Piece> pieces_;
  // Per step (address, domain, host, hosts): the literal bytes left after it, and how
  // often its value is inserted.
  int literal_length_after_[kSteps] = {0, 0, 0, 0};
  int value_count_[kSteps] = {0, 0, 0, 0};
};

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_NODE_LINE_TEMPLATE_H_
