// LineHandler: what a list reader is to the path every list's lines take. The reader's one
// set of rules, in two steps: Prepare follows a batch of lines from its first on and makes
// their offers, on whichever thread prepares that batch; ApplyPrepared then completes them
// with the address in force above the batch and makes them, batch after batch in list
// order. Also the shapes both steps hand on.
#ifndef VANTROPE_LISTS_LINE_HANDLER_H_
#define VANTROPE_LISTS_LINE_HANDLER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "registry/node_address.h"
#include "registry/node_registry.h"
#include "text/str255.h"

namespace vantrope {

// How a list's batches are spread over threads (see line_pipeline.h).
struct ParsingPlan {
  // The most threads preparing batches at once; 1: the calling thread does all of it.
  int threads = 1;
  // The bytes of list text in one batch (tests make them tiny, so that batches are cut at
  // every kind of line).
  std::size_t chunk_bytes = 256 * 1024;
};

// What a reader finds in one line by itself, before the lines above it are known (its
// host, where it has one, is kept beside it).
struct ParsedLine {
  enum class Kind : std::uint8_t {
    kPassedOver,  // offers nothing and changes nothing
    kZone,        // a Zone line: its number in numbers.net
    kNet,         // a Region or Host line: its number in numbers.net
    kBoss,        // a Boss line: its address in numbers
    kMember,      // a node (numbers.node) or a point (numbers.point)
  };
  Kind kind = Kind::kPassedOver;
  bool number_is_valid = false;  // the line's own number or address is one
  bool has_host = false;
  NodeAddress numbers;
};

// The hosts Parse finds in a line: the first, and the further ones joined by ";" (empty for
// most lines).
struct LineHosts {
  Str255 host;
  Str255 further;
};

// The parts of the address in force (the zone, net and node that the member lines after
// them take) that the lines of a batch have set themselves, read from the batch's first
// line on: what its lines' offers need from the lines above the batch.
struct ChunkContext {
  enum Set : std::uint8_t {
    kNothing,     // all comes from above
    kAllButZone,  // a nodelist's Region or Host line: the zone still comes from above
    kAll,         // a nodelist's Zone line, a pointlist's Boss line
  };
  Set set = kNothing;
  NodeAddress address;      // the parts set, the others 0
  bool zone_valid = false;  // once set, whether the zone is a number
  bool net_valid = false;   // the same for the net (for a pointlist: the whole boss address)
};

// The offers of a batch's lines, made ready by Prepare; in list order, those made while
// the batch had set nothing first, then those while all but the zone, then the rest.
struct PreparedOffers {
  NodeBatch batch;                   // their keys hold 0 in the parts that come from above
  std::size_t offers_while[3] = {};  // their counts by ChunkContext::Set
  ChunkContext end;                  // what the batch's lines have set when it ends

  // For ApplyPrepared: the offers from to to - 1 take above (the key bits of the parts in
  // force above the batch) where the address in force is valid; where not, they are no
  // offers, and *first (the first offer made) moves past them.
  void Complete(std::size_t from, std::size_t to, bool valid, std::uint64_t above,
                std::size_t* first) {
    if (!valid) {
      *first = to;
      return;
    }
    for (std::size_t i = from; i < to; ++i)
      batch.records[i].AddKeyBits(above);
  }
};

class LineHandler {
 public:
  virtual ~LineHandler() = default;
  // Looks at one line alone, on any thread, touching nothing shared. line_cut: the line
  // was longer than 255 bytes and cut. hosts is filled in only where parsed->has_host
  // becomes true.
  virtual void Parse(std::string_view line, bool line_cut, ParsedLine* parsed,
                     LineHosts* hosts) const = 0;
  // On any thread, for each line of a batch in turn, with what Parse made of it: updates
  // context, and true when the line offers a node, at address (the parts context has not
  // set 0), when what comes from above allows.
  virtual bool Prepare(const ParsedLine& parsed, ChunkContext* context,
                       NodeAddress* address) const = 0;
  // On the calling thread, for each batch in list order: makes the offers that the address
  // in force allows, takes prepared.end into it; the number of offers made.
  virtual std::int32_t ApplyPrepared(PreparedOffers& prepared) = 0;
};

}  // namespace vantrope

#endif  // VANTROPE_LISTS_LINE_HANDLER_H_
