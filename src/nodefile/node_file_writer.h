// The node file writer: one line per registry entry, in registry order, made from the
// FORMAT template with its placeholders replaced (node_line_template.h), each line ended
// by CR LF.
#ifndef VANTROPE_NODEFILE_NODE_FILE_WRITER_H_
#define VANTROPE_NODEFILE_NODE_FILE_WRITER_H_

#include "config/configuration.h"
#include "io/console.h"
#include "registry/node_registry.h"
#include "text/str255.h"

namespace vantrope {

// Writes every entry to NODEFILE (empty: standard output), which is replaced whole: a run
// that fails or is stopped part way leaves the old file as it was (LineWriter::
// CreateReplacing). False, after printing "! cannot write to " and the quoted name, when
// the file may not be written or cannot be created, or a write, the flush, the close or
// the replacement fails (write failures on standard output are not reported).
bool NodeFileWriter(const Settings& settings, const NodeRegistry& registry, Console& console);

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_NODE_FILE_WRITER_H_
