// The frame both list readers share: resolve the configured name, open the file, show
// the progress line, hand every line to the reader's own line handling, count the nodes
// offered, check the CRC the first line carries, close and finish the progress line with
// that count. (The run's totals are the registry's: it counts every offer itself.)
#ifndef VANTROPE_LISTS_LIST_FRAME_H_
#define VANTROPE_LISTS_LIST_FRAME_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "io/console.h"
#include "registry/node_address.h"
#include "registry/node_registry.h"
#include "text/str255.h"

namespace vantrope {

// How a list's lines are spread over threads (see line_pipeline.h).
struct ParsingPlan {
  // The most threads parsing at once; 1: the calling thread reads and parses alone.
  int threads = 1;
  // Lines read and parsed on the calling thread alone before other threads start: most
  // lists are shorter, and cost no thread start.
  std::size_t lines_before_threads = 16384;
  // The bytes of list text handed to a parsing thread at once, 256 KiB as measured best
  // (tests make them tiny, so that chunks are cut at every kind of line).
  std::size_t chunk_bytes = 256 * 1024;
};

// What a reader works with besides its own arguments.
struct ListContext {
  const Settings& settings;
  NodeRegistry& registry;
  Console& console;
  // The NODEDIFF names of the list being read; none when null.
  const std::vector<Str255>* nodediffs = nullptr;
  ParsingPlan parsing = {};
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
// them take) that the lines of a chunk have set themselves, read from the chunk's first
// line on: what its lines' offers need from the lines above the chunk.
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

// The offers of a chunk's lines, made ready on a parsing thread; in list order, those made
// while the chunk had set nothing first, then those while all but the zone, then the rest.
struct PreparedOffers {
  NodeBatch batch;                   // their keys hold 0 in the parts that come from above
  std::size_t offers_while[3] = {};  // their counts by ChunkContext::Set
  ChunkContext end;                  // what the chunk's lines have set when it ends

  // For ApplyPrepared: the offers from to to - 1 take above (the key bits of the parts in
  // force above the chunk) where the address in force is valid; where not, they are no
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

// A reader's handling of its lines, in two steps. Parse looks at one line alone and may
// run on any thread, on many lines at once, so it touches nothing shared. Apply runs on
// the thread that reads the list, line after line in list order, with what Parse made of
// each; it returns true when it offered a node.
// A reader that prepares offers lets the parsing threads go further: Prepare follows the
// lines of a chunk from its first on and makes their offers, which ApplyPrepared then
// completes with the address in force above the chunk and makes, instead of Apply.
class LineHandler {
 public:
  virtual ~LineHandler() = default;
  // line_cut: the line was longer than 255 bytes and cut. hosts is filled in only where
  // parsed->has_host becomes true.
  virtual void Parse(std::string_view line, bool line_cut, ParsedLine* parsed,
                     LineHosts* hosts) const = 0;
  // hosts are the ones Parse gave, when parsed.has_host.
  virtual bool Apply(const ParsedLine& parsed, const LineHosts& hosts) = 0;

  virtual bool PreparesOffers() const { return false; }
  // On any thread, for each line of a chunk in turn, with what Parse made of it: updates
  // context, and true when the line offers a node, at address (the parts context has not
  // set 0), when what comes from above allows.
  virtual bool Prepare(const ParsedLine& /*parsed*/, ChunkContext* /*context*/,
                       NodeAddress* /*address*/) const {
    return false;
  }
  // On the reading thread, for each chunk in list order: makes the offers that the address
  // in force allows, takes prepared.end into it; the number of offers made.
  virtual std::int32_t ApplyPrepared(PreparedOffers& /*prepared*/) { return 0; }
};

// The console texts that tell the two kinds of list apart.
struct ListKind {
  const char* progress_text;       // "* parsing nodelist  : "
  const char* cannot_open_text;    // "? cannot open nodelist: "
  const char* cannot_unpack_text;  // "? cannot unpack nodelist: "
  const char* bad_crc_text;        // "? bad CRC in nodelist: "
};

extern const ListKind kNodelistKind;
extern const ListKind kPointlistKind;

// Reads one list, every line through handler.
// A list packed in a ZIP archive is read through its list member; an archive that cannot
// be unpacked (another kind, a damaged one, one on standard input) is refused instead
// of being read as text. When the first line carries a CRC, the rest of the list is checked
// against it in the same pass; a list that differs keeps its nodes and draws a warning
// after its progress line (none when it could not be read to its end). The nodediffs of
// context, if any, are applied first (nodediff_chain.h), and the list read is the result;
// the progress line still shows the list's own path.
// False when the list could not be found, opened or unpacked (its warning printed); true
// once its progress line is shown, also when it holds no line or breaks off part-way.
bool ReadList(const ListKind& kind, const Str255& file_name, ListContext& context,
              LineHandler& handler);

}  // namespace vantrope

#endif  // VANTROPE_LISTS_LIST_FRAME_H_
