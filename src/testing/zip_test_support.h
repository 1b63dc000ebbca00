// Test support for the ZIP reader: builds small archives in memory, field by field, so a
// test can damage any one of them, and reads them through an in-memory RandomAccessInput
// that notes every read outside its bytes. Used by the unit tests and the fuzz target.
#ifndef VANTROPE_TESTING_ZIP_TEST_SUPPORT_H_
#define VANTROPE_TESTING_ZIP_TEST_SUPPORT_H_

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "archive/random_access_input.h"
#include "archive/zip_archive.h"

namespace vantrope::zip_test {

// What happened to a MemoryInput, readable after the input itself was handed over.
struct InputLog {
  int out_of_range_reads = 0;
  bool closed = false;
};

class MemoryInput final : public RandomAccessInput {
 public:
  MemoryInput(std::string bytes, InputLog* log) : bytes_(std::move(bytes)), log_(log) {}
  // The first read_count reads succeed, every later one fails.
  void FailReadsAfter(int read_count) { failing_after_ = read_count; }

  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* buffer, std::int64_t count) override {
    if (count < 0 || offset > bytes_.size() ||
        static_cast<std::uint64_t>(count) > bytes_.size() - offset) {
      ++log_->out_of_range_reads;
      return false;
    }
    if (failing_after_ >= 0 && reads_ >= failing_after_) return false;
    ++reads_;
    std::memcpy(buffer, bytes_.data() + offset, static_cast<std::size_t>(count));
    return true;
  }
  bool Close() override {
    log_->closed = true;
    return true;
  }

 private:
  std::string bytes_;
  InputLog* log_;
  int reads_ = 0;
  int failing_after_ = -1;
};

// Field offsets inside the three records, for tests that damage one field.
namespace local {
constexpr std::size_t kFlags = 6, kMethod = 8, kCrc = 14, kCompressedSize = 18,
                      kUncompressedSize = 22, kNameLength = 26, kExtraLength = 28, kSize = 30;
}
namespace central {
constexpr std::size_t kFlags = 8, kMethod = 10, kCrc = 16, kCompressedSize = 20,
                      kUncompressedSize = 24, kNameLength = 28, kExtraLength = 30,
                      kLocalOffset = 42, kSize = 46;
}
namespace end {
constexpr std::size_t kDisk = 4, kDirectoryDisk = 6, kEntriesOnDisk = 8, kEntries = 10,
                      kDirectorySize = 12, kDirectoryOffset = 16, kCommentLength = 20, kSize = 22;
}

inline void Put16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

inline void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

inline std::string Le16(std::uint32_t value) {
  std::string bytes(2, '\0');
  Put16(bytes, 0, value);
  return bytes;
}

inline std::string Le32(std::uint32_t value) {
  std::string bytes(4, '\0');
  Put32(bytes, 0, value);
  return bytes;
}

// Raw deflate data (no zlib header), as a ZIP member holds it.
inline std::string Deflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

inline std::uint32_t Crc32(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// One extra field item: id, size, data.
inline std::string ExtraItem(std::uint16_t id, const std::string& data) {
  return Le16(id) + Le16(static_cast<std::uint32_t>(data.size())) + data;
}

constexpr std::uint16_t kDataDescriptorFlag = 0x0008;

struct MemberLayout {
  MemberLayout(std::string member_name, std::string member_data,
               std::uint16_t member_method = ZipMember::kDeflated, std::uint16_t member_flags = 0)
      : name(std::move(member_name)),
        data(std::move(member_data)),
        method(member_method),
        flags(member_flags) {}

  std::string name;
  std::string data;  // unpacked
  std::uint16_t method;
  // With kDataDescriptorFlag the local header holds zero sizes and CRC, and a data
  // descriptor follows the data, as streaming writers do it.
  std::uint16_t flags;
  std::string local_extra;
  std::string central_extra;
  // Packed data to store instead of the method's own (for damaged members).
  const std::string* packed_override = nullptr;
};

struct BuiltZip {
  std::string bytes;
  std::vector<std::size_t> local_headers;    // where each member's local header begins
  std::vector<std::size_t> data_offsets;     // where each member's data begins
  std::vector<std::size_t> central_entries;  // where each member's central entry begins
  std::size_t end_record = 0;
};

inline BuiltZip BuildZip(const std::vector<MemberLayout>& members,
                         const std::string& comment = "") {
  BuiltZip zip;
  std::string directory;
  for (const MemberLayout& member : members) {
    const std::string packed = member.packed_override != nullptr       ? *member.packed_override
                               : member.method == ZipMember::kDeflated ? Deflate(member.data)
                                                                       : member.data;
    const std::uint32_t crc = Crc32(member.data);
    const bool descriptor = (member.flags & kDataDescriptorFlag) != 0;
    const std::string sizes_and_crc = Le32(crc) + Le32(static_cast<std::uint32_t>(packed.size())) +
                                      Le32(static_cast<std::uint32_t>(member.data.size()));
    zip.local_headers.push_back(zip.bytes.size());
    zip.bytes += Le32(0x04034b50) + Le16(20) + Le16(member.flags) + Le16(member.method) + Le16(0) +
                 Le16(0x5821) + (descriptor ? std::string(12, '\0') : sizes_and_crc) +
                 Le16(static_cast<std::uint32_t>(member.name.size())) +
                 Le16(static_cast<std::uint32_t>(member.local_extra.size())) + member.name +
                 member.local_extra;
    zip.data_offsets.push_back(zip.bytes.size());
    zip.bytes += packed;
    if (descriptor) zip.bytes += Le32(0x08074b50) + sizes_and_crc;
    zip.central_entries.push_back(directory.size());
    directory += Le32(0x02014b50) + Le16(0x031E) + Le16(20) + Le16(member.flags) +
                 Le16(member.method) + Le16(0) + Le16(0x5821) + sizes_and_crc +
                 Le16(static_cast<std::uint32_t>(member.name.size())) +
                 Le16(static_cast<std::uint32_t>(member.central_extra.size())) + Le16(0) + Le16(0) +
                 Le16(0) + Le32(0) + Le32(static_cast<std::uint32_t>(zip.local_headers.back())) +
                 member.name + member.central_extra;
  }
  const std::size_t directory_offset = zip.bytes.size();
  for (std::size_t& entry : zip.central_entries)
    entry += directory_offset;
  zip.bytes += directory;
  zip.end_record = zip.bytes.size();
  const std::uint32_t count = static_cast<std::uint32_t>(members.size());
  zip.bytes += Le32(0x06054b50) + Le16(0) + Le16(0) + Le16(count) + Le16(count) +
               Le32(static_cast<std::uint32_t>(directory.size())) +
               Le32(static_cast<std::uint32_t>(directory_offset)) +
               Le16(static_cast<std::uint32_t>(comment.size())) + comment;
  return zip;
}

}  // namespace vantrope::zip_test

#endif  // VANTROPE_TESTING_ZIP_TEST_SUPPORT_H_
