// The node file's lines made on several threads: the registry's entries, taken in ranges,
// are formatted into a ring of bounded buffers while the calling thread hands the full
// ones on in order, so that a large registry's lines cost a fraction of the time on one
// thread and the file is never held whole. Byte for byte the lines of one thread.
// Checked against one thread by node_line_pieces_test.cc; measured by
// bench/targets_bench.sh.
#ifndef VANTROPE_NODEFILE_NODE_LINE_PIECES_H_
#define VANTROPE_NODEFILE_NODE_LINE_PIECES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "nodefile/node_line_template.h"
#include "registry/node_registry.h"

namespace vantrope {

struct PieceLayout {
  int formatters = 1;  // threads that format, besides the calling one
  // Entries per piece: a buffer of this many longest lines (257 bytes with CR LF).
  std::int32_t entries_per_piece = 4096;
};

// Every entry's line with CR LF, in walking order, handed on piece by piece. The
// registry must be in order (NodeRegistry::PutInOrder) and take no offer meanwhile.
class NodeLinePieces {
 public:
  // Takes the ring's memory: a run that runs out of it ends here.
  NodeLinePieces(const NodeRegistry& registry, const NodeLineTemplate& line_template,
                 const PieceLayout& layout);
  ~NodeLinePieces();
  NodeLinePieces(const NodeLinePieces&) = delete;
  NodeLinePieces& operator=(const NodeLinePieces&) = delete;

  // Starts the formatting threads and hands each piece to write on the calling thread, in
  // order; the first false from write stops it, and is the result. Where no thread can be
  // started, the calling thread formats too. Once per object.
  bool WriteAll(const std::function<bool(const unsigned char* bytes, std::size_t count)>& write);

 private:
  class Ring;
  std::unique_ptr<Ring> ring_;
};

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_NODE_LINE_PIECES_H_
