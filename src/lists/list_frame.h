// The frame both list readers share: resolve the configured name, open the file, show
// the progress line, hand every line to the reader's own line handling, count the nodes
// offered, check the CRC the first line carries, close and finish the progress line with
// that count. (The run's totals are the registry's: it counts every offer itself.)
#ifndef VANTROPE_LISTS_LIST_FRAME_H_
#define VANTROPE_LISTS_LIST_FRAME_H_

#include <vector>

#include "config/configuration.h"
#include "io/console.h"
#include "lists/line_handler.h"
#include "registry/node_registry.h"
#include "text/str255.h"

namespace vantrope {

// What a reader works with besides its own arguments.
struct ListContext {
  const Settings& settings;
  NodeRegistry& registry;
  Console& console;
  // The NODEDIFF names of the list being read; none when null.
  const std::vector<Str255>* nodediffs = nullptr;
  ParsingPlan parsing = {};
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
