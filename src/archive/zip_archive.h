// The directory side of a ZIP archive: finds the member that holds the list (the largest
// file member by uncompressed size, the first of equal ones; names ending in "/" are
// folders) and where its data lies. Every field is checked against the file's size and
// against the other records before anything is read through it; an archive that cannot
// be read safely is refused, never guessed at.
// Checked against the archives zip_test_support.h builds by zip_archive_test.cc and on
// any bytes by fuzz/archive_reader_fuzz.cc; measured by bench/zip_bench.sh.
#ifndef VANTROPE_ARCHIVE_ZIP_ARCHIVE_H_
#define VANTROPE_ARCHIVE_ZIP_ARCHIVE_H_

#include <cstdint>

#include "archive/random_access_input.h"

namespace vantrope {

struct ZipMember {
  static constexpr std::uint16_t kStored = 0;
  static constexpr std::uint16_t kDeflated = 8;

  std::uint16_t method = kStored;
  std::uint32_t crc32 = 0;  // of the uncompressed data
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t data_offset = 0;  // first byte of the member's data in the archive
};

// Fills member with the list member, its sizes and CRC-32 as the central directory gives
// them. False when the archive has no file member; when the member is packed by another
// method than stored or deflated, is encrypted or needs ZIP64; or when the central
// directory or the member's local header is missing or damaged.
bool FindListMember(RandomAccessInput& input, ZipMember* member);

}  // namespace vantrope

#endif  // VANTROPE_ARCHIVE_ZIP_ARCHIVE_H_
