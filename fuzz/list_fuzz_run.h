// One fuzz run of a list reader: the input's first bytes choose the settings, the domain,
// the default zone, the FORMAT, an exclusion pattern and whether the list starts just
// before a buffer boundary; the rest is the list file. The reader and the node file writer
// run on it, and the run aborts when a property breaks: the node file holds only plain
// addresses and safe host texts in lines of at most 255 bytes, the console shows exactly the
// progress line and, where a plain reference finds that the CRC of the first line differs,
// the bad-CRC line, and the offers match those of a plain reference reader.
#ifndef VANTROPE_FUZZ_LIST_FUZZ_RUN_H_
#define VANTROPE_FUZZ_LIST_FUZZ_RUN_H_

#include <cstddef>
#include <cstdint>

namespace vantrope::fuzz {

enum class ListKindUnderTest { kNodelist, kPointlist };

// Bytes of the input taken as settings before the list itself begins:
//   0  switches: bit 0 ADDRESSINSYSTEM, 1 ADDRESSINSYSTEMPNT, 2 ADDRESSINPHONE,
//      3 ADDRESSINIPFLAG, 4 USEASTERISKS, 5 USEASTERISKSPNT; bit 6: the CRC that the
//      padding line below carries is one off the list's
//   1  domain, 2 default zone, 3 FORMAT, 4 exclusion pattern: each picks from a table
//   5  from 224 up: the list starts (value - 224) * 8 bytes before the line file's buffer
//      boundary, behind a comment line that fills the buffer and carries the CRC of the
//      list after it
inline constexpr std::size_t kListSettingsBytes = 6;

void RunListFuzz(ListKindUnderTest kind, const std::uint8_t* data, std::size_t size);

}  // namespace vantrope::fuzz

#endif  // VANTROPE_FUZZ_LIST_FUZZ_RUN_H_
