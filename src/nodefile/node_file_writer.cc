#include "nodefile/node_file_writer.h"

#include <memory>

#include "io/console_message.h"
#include "io/line_writer.h"
#include "nodefile/node_line_pieces.h"
#include "nodefile/node_line_template.h"
#include "platform/platform.h"

namespace vantrope {
namespace {

// Below this many entries the lines are made on one thread: starting threads would cost
// more than it saves (the published lists give some thousands).
constexpr std::int32_t kEntriesForThreads = 16384;

}  // namespace

bool NodeFileWriter(const Settings& settings, const NodeRegistry& registry, Console& console) {
  // Everything the lines need is made before the file is: a run that runs out of memory
  // ends before anything is created.
  const NodeLineTemplate line_template(settings.FORMAT);
  registry.PutInOrder();
  const int threads = platform::CurrentPlatform().ParsingThreads();
  std::unique_ptr<NodeLinePieces> pieces;
  if (threads > 1 && registry.EntryCount() >= kEntriesForThreads) {
    PieceLayout layout;
    layout.formatters = threads - 1;
    pieces = std::make_unique<NodeLinePieces>(registry, line_template, layout);
  }
  LineWriter node_file;
  bool ok = node_file.CreateReplacing(settings.NODEFILE);
  if (ok && pieces) {
    // The formatting threads fill pieces that go to the file straight from where they are.
    pieces->WriteAll([&node_file](const unsigned char* bytes, std::size_t count) {
      node_file.WriteLines(bytes, static_cast<long>(count));
      return !node_file.WriteFailed();
    });
  } else if (ok) {
    // Each line is built straight in the file's buffer.
    registry.Walk([&](const NodeEntry& entry) {
      unsigned char* const room = node_file.LineRoom(Str255::kCapacity);
      if (room != nullptr) node_file.EndLineInRoom(line_template.FormatInto(entry, room));
    });
  }
  pieces.reset();  // its threads read the registry
  if (ok) {
    // Lines that never reached the file are a failed run, not a silent loss; on standard
    // output there is nobody left to tell.
    const bool to_standard_output = settings.NODEFILE.Empty();
    ok = node_file.Close() || to_standard_output;
  }
  if (!ok) {
    WriteQuotedLine(console, "! cannot write to ", settings.NODEFILE, MessageLength::kCutAt255);
  }
  return ok;
}

}  // namespace vantrope
