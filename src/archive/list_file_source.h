// Opens a list file as a ByteSource of its text, as the list readers see it: a plain
// file as it is, a ZIP archive through its list member (unpacked as it is read, ahead on a
// thread of its own), any other archive kind refused.
#ifndef VANTROPE_ARCHIVE_LIST_FILE_SOURCE_H_
#define VANTROPE_ARCHIVE_LIST_FILE_SOURCE_H_

#include <memory>

#include "io/byte_source.h"
#include "text/str255.h"

namespace vantrope {

enum class ListOpening {
  kOpened,        // *source gives the list's text
  kCannotOpen,    // the file cannot be opened
  kCannotUnpack,  // an archive that cannot be read as a list
};

// The list a list reader reads once, from its first byte to its last: the empty path is
// standard input (never an archive). The first bytes are read in sequence, so that FIFOs
// and devices are read as they are.
ListOpening OpenListInput(const Str255& path, std::unique_ptr<ByteSource>* source);

// For a list that may be opened more than once: the empty path (standard input, which
// cannot be read twice) cannot be opened, and the first bytes are read where they lie.
ListOpening OpenListFileSource(const Str255& path, std::unique_ptr<ByteSource>* source);

}  // namespace vantrope

#endif  // VANTROPE_ARCHIVE_LIST_FILE_SOURCE_H_
