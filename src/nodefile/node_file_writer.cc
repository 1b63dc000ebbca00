#include "nodefile/node_file_writer.h"

#include "io/console_message.h"
#include "io/line_writer.h"
#include "nodefile/node_line_template.h"

namespace vantrope {

bool NodeFileWriter(const Settings& settings, const NodeRegistry& registry, Console& console) {
  // Everything the lines need is made before the file is: a run that runs out of memory
  // ends before anything is created.
  const NodeLineTemplate line_template(settings.FORMAT);
  LineWriter node_file;
  bool ok = node_file.CreateReplacing(settings.NODEFILE);
  if (ok) {
    // Each line is built straight in the file's buffer.
    registry.Walk([&](const NodeEntry& entry) {
      unsigned char* const room = node_file.LineRoom(Str255::kCapacity);
      if (room != nullptr) node_file.EndLineInRoom(line_template.FormatInto(entry, room));
    });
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
