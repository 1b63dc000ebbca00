// Opens a list file as a ByteSource of its text, as the list readers see it: a plain
// file as it is, a ZIP archive through its list member (unpacked as it is read, ahead on a
// thread of its own), any other archive kind refused. For readers that work on byte
// sources and may open a file more than once (nodediffs and the lists they update).
#ifndef VANTROPE_ARCHIVE_LIST_FILE_SOURCE_H_
#define VANTROPE_ARCHIVE_LIST_FILE_SOURCE_H_

#include <memory>

#include "io/byte_source.h"
#include "text/str255.h"

namespace vantrope {

enum class ListOpening {
  kOpened,        // *source gives the list's text
  kCannotOpen,    // the file cannot be opened (or path is empty: standard input is never
                  // opened here, as it cannot be read twice)
  kCannotUnpack,  // an archive that cannot be read as a list
};

ListOpening OpenListFileSource(const Str255& path, std::unique_ptr<ByteSource>* source);

}  // namespace vantrope

#endif  // VANTROPE_ARCHIVE_LIST_FILE_SOURCE_H_
