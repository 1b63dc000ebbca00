// Opens a list file as a ByteSource of its text, as the list readers see it: a plain
// file as it is, a ZIP archive through its list member (unpacked as it is read, ahead on a
// thread of its own), any other archive kind refused. Read once, or (ListFile) as many
// times as a nodediff chain needs, through one handle.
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

// A list or nodediff file opened once and read from its first byte as often as its reader
// needs, always through the handle it was opened with, so that every pass reads the file
// that was opened, whatever happens to its name meanwhile (a tosser removing or replacing
// it): a plain file as its text, a ZIP archive through its list member.
class ListFile {
 public:
  ~ListFile();
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;

  // The empty path (standard input, which cannot be read twice) cannot be opened. The
  // first bytes are read where they lie.
  static ListOpening Open(const Str255& path, std::unique_ptr<ListFile>* file);

  // A new pass over the text from its first byte; a ZIP member is unpacked ahead on a
  // thread of its own. It must not outlive the file; its Close leaves the file open.
  std::unique_ptr<ByteSource> Read() const;

 private:
  struct Held;
  explicit ListFile(std::unique_ptr<Held> held);

  std::unique_ptr<Held> held_;
};

}  // namespace vantrope

#endif  // VANTROPE_ARCHIVE_LIST_FILE_SOURCE_H_
