// The list a chain of nodediffs that applied makes, read in one pass over the list and each
// diff side by side: the diffs' commands, composed, say which lines of the list and which
// lines the diffs add follow each other, so that no line goes through the lists between.
// Only the commands are held, never a list or a diff.
#ifndef VANTROPE_NODEDIFF_CHAIN_TEXT_H_
#define VANTROPE_NODEDIFF_CHAIN_TEXT_H_

#include <memory>
#include <vector>

#include "archive/list_file_source.h"
#include "io/byte_source.h"

namespace vantrope {

// The text the diffs, applied in turn to the list, make; each diff must have applied to
// the list the ones before it made. The files must outlive the text. Null when a diff's
// commands cannot be read again as they were. Its Read gives -1 where a text cannot be
// read, or the new list turns out not to carry the CRC that was checked.
std::unique_ptr<ByteSource> ReadChainText(const ListFile& list,
                                          const std::vector<const ListFile*>& diffs);

}  // namespace vantrope

#endif  // VANTROPE_NODEDIFF_CHAIN_TEXT_H_
