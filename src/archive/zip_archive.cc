#include "archive/zip_archive.h"

#include <algorithm>
#include <vector>

namespace vantrope {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;    // "PK" 3 4
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;  // "PK" 1 2
constexpr std::uint32_t kEndRecordSignature = 0x06054b50;      // "PK" 5 6
constexpr long kLocalHeaderSize = 30;
constexpr long kCentralHeaderSize = 46;
constexpr long kEndRecordSize = 22;
constexpr long kMaximumCommentSize = 65535;
// A 32-bit size or offset with all bits set says the true value is in a ZIP64 field.
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
// Bit 0: encrypted; bit 6: strong encryption (which sets bit 0 as well).
constexpr std::uint16_t kEncryptionFlags = 0x0041;

std::uint16_t Get16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t Get32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

struct EndRecord {
  std::uint64_t position = 0;
  std::uint16_t disk = 0;
  std::uint16_t directory_disk = 0;
  std::uint16_t entries_on_disk = 0;
  std::uint16_t entries = 0;
  std::uint32_t directory_size = 0;
  std::uint32_t directory_offset = 0;
};

// The end-of-central-directory record: the last one whose comment fits in the file,
// searched within the record's size plus the longest comment from the end.
bool FindEndRecord(RandomAccessInput& input, EndRecord* record) {
  const std::uint64_t file_size = input.Size();
  if (file_size < kEndRecordSize) return false;
  const long tail_size =
      static_cast<long>(std::min<std::uint64_t>(file_size, kEndRecordSize + kMaximumCommentSize));
  const std::uint64_t tail_start = file_size - static_cast<std::uint64_t>(tail_size);
  std::vector<unsigned char> tail(static_cast<std::size_t>(tail_size));
  if (!input.ReadAt(tail_start, tail.data(), tail_size)) return false;
  for (long at = tail_size - kEndRecordSize; at >= 0; --at) {
    const unsigned char* bytes = tail.data() + at;
    if (Get32(bytes) != kEndRecordSignature) continue;
    if (at + kEndRecordSize + Get16(bytes + 20) > tail_size) continue;
    record->position = tail_start + static_cast<std::uint64_t>(at);
    record->disk = Get16(bytes + 4);
    record->directory_disk = Get16(bytes + 6);
    record->entries_on_disk = Get16(bytes + 8);
    record->entries = Get16(bytes + 10);
    record->directory_size = Get32(bytes + 12);
    record->directory_offset = Get32(bytes + 16);
    return true;
  }
  return false;
}

struct CentralEntry {
  std::uint64_t position = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t uncompressed_size = 0;
  std::uint16_t name_length = 0;
  std::uint16_t extra_length = 0;
  std::uint16_t comment_length = 0;
  std::uint32_t local_offset = 0;

  std::uint64_t NameOffset() const { return position + kCentralHeaderSize; }
  std::uint64_t ExtraOffset() const { return NameOffset() + name_length; }
  std::uint64_t End() const { return ExtraOffset() + extra_length + comment_length; }
};

// The entry at position, which must lie with its name, extra field and comment before
// directory_end.
bool ReadCentralEntry(RandomAccessInput& input, std::uint64_t position, std::uint64_t directory_end,
                      CentralEntry* entry) {
  if (position > directory_end || directory_end - position < kCentralHeaderSize) return false;
  unsigned char bytes[kCentralHeaderSize];
  if (!input.ReadAt(position, bytes, kCentralHeaderSize)) return false;
  if (Get32(bytes) != kCentralHeaderSignature) return false;
  entry->position = position;
  entry->flags = Get16(bytes + 8);
  entry->method = Get16(bytes + 10);
  entry->crc32 = Get32(bytes + 16);
  entry->compressed_size = Get32(bytes + 20);
  entry->uncompressed_size = Get32(bytes + 24);
  entry->name_length = Get16(bytes + 28);
  entry->extra_length = Get16(bytes + 30);
  entry->comment_length = Get16(bytes + 32);
  entry->local_offset = Get32(bytes + 42);
  return entry->End() <= directory_end;
}

bool IsFolder(RandomAccessInput& input, const CentralEntry& entry, bool* folder) {
  *folder = false;
  if (entry.name_length == 0) return true;
  unsigned char last = 0;
  if (!input.ReadAt(entry.NameOffset() + entry.name_length - 1, &last, 1)) return false;
  *folder = last == '/';
  return true;
}

// Looks through an extra field (a run of items: 16-bit id, 16-bit size, data) for the
// ZIP64 item. False when an item runs past the field's end. Bytes too few to hold an
// item header at the end are padding some writers leave; they declare nothing.
bool ScanExtraField(RandomAccessInput& input, std::uint64_t offset, std::uint16_t length,
                    bool* has_zip64) {
  *has_zip64 = false;
  if (length == 0) return true;
  std::vector<unsigned char> field(length);
  if (!input.ReadAt(offset, field.data(), length)) return false;
  long at = 0;
  while (length - at >= 4) {
    const std::uint16_t id = Get16(field.data() + at);
    const long size = Get16(field.data() + at + 2);
    if (size > length - at - 4) return false;
    if (id == kZip64ExtraId) *has_zip64 = true;
    at += 4 + size;
  }
  return true;
}

bool IsReadableMember(RandomAccessInput& input, const CentralEntry& entry) {
  if ((entry.flags & kEncryptionFlags) != 0) return false;
  if (entry.method != ZipMember::kStored && entry.method != ZipMember::kDeflated) return false;
  if (entry.compressed_size == kZip64Marker || entry.uncompressed_size == kZip64Marker ||
      entry.local_offset == kZip64Marker) {
    return false;
  }
  if (entry.method == ZipMember::kStored && entry.compressed_size != entry.uncompressed_size) {
    return false;
  }
  bool has_zip64 = false;
  return ScanExtraField(input, entry.ExtraOffset(), entry.extra_length, &has_zip64) && !has_zip64;
}

// Checks the member's local header against its central entry and finds where its data
// begins. The sizes and CRC stay those of the central directory: a member written with a
// data descriptor has zeros in its local header.
bool ReadLocalHeader(RandomAccessInput& input, const CentralEntry& entry,
                     std::uint64_t directory_offset, std::uint64_t* data_offset) {
  const std::uint64_t position = entry.local_offset;
  if (position > directory_offset || directory_offset - position < kLocalHeaderSize) return false;
  unsigned char bytes[kLocalHeaderSize];
  if (!input.ReadAt(position, bytes, kLocalHeaderSize)) return false;
  if (Get32(bytes) != kLocalHeaderSignature) return false;
  const std::uint16_t flags = Get16(bytes + 6);
  const std::uint16_t method = Get16(bytes + 8);
  if ((flags & kEncryptionFlags) != 0 || method != entry.method) return false;
  if (Get32(bytes + 18) == kZip64Marker || Get32(bytes + 22) == kZip64Marker) return false;
  const std::uint16_t name_length = Get16(bytes + 26);
  const std::uint16_t extra_length = Get16(bytes + 28);
  const std::uint64_t extra_offset = position + kLocalHeaderSize + name_length;
  const std::uint64_t data_start = extra_offset + extra_length;
  if (data_start > directory_offset || directory_offset - data_start < entry.compressed_size) {
    return false;
  }
  bool has_zip64 = false;
  if (!ScanExtraField(input, extra_offset, extra_length, &has_zip64) || has_zip64) return false;
  *data_offset = data_start;
  return true;
}

}  // namespace

bool FindListMember(RandomAccessInput& input, ZipMember* member) {
  EndRecord end;
  if (!FindEndRecord(input, &end)) return false;
  // One disk only, and no ZIP64 directory.
  if (end.disk != 0 || end.directory_disk != 0 || end.entries_on_disk != end.entries) return false;
  if (end.directory_offset == kZip64Marker || end.directory_size == kZip64Marker) return false;
  const std::uint64_t directory_offset = end.directory_offset;
  const std::uint64_t directory_end = directory_offset + end.directory_size;
  if (directory_end > end.position) return false;

  bool found = false;
  CentralEntry best;
  std::uint64_t position = directory_offset;
  for (int index = 0; index < end.entries; ++index) {
    CentralEntry entry;
    if (!ReadCentralEntry(input, position, directory_end, &entry)) return false;
    position = entry.End();
    bool folder = false;
    if (!IsFolder(input, entry, &folder)) return false;
    if (folder) continue;
    if (!found || entry.uncompressed_size > best.uncompressed_size) {
      best = entry;
      found = true;
    }
  }
  // The entries fill the directory exactly; anything else means a damaged record.
  if (position != directory_end || !found) return false;
  if (!IsReadableMember(input, best)) return false;
  std::uint64_t data_offset = 0;
  if (!ReadLocalHeader(input, best, directory_offset, &data_offset)) return false;

  member->method = best.method;
  member->crc32 = best.crc32;
  member->compressed_size = best.compressed_size;
  member->uncompressed_size = best.uncompressed_size;
  member->data_offset = data_offset;
  return true;
}

}  // namespace vantrope
