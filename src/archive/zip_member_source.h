// ZipMemberSource: the bytes of one ZIP member, stored or deflated, unpacked with zlib a
// buffer at a time as the LineReader asks for them; the member is never held whole. Damage
// found on the way (an inflate error, data that ends early or runs past the member's
// size, a CRC-32 that does not match, more than the unpacking limit) is a read failure.
// Checked against the members zip_test_support.h builds by zip_member_source_test.cc and
// on any bytes by fuzz/archive_reader_fuzz.cc; measured against the list as text by
// bench/zip_bench.sh.
#ifndef VANTROPE_ARCHIVE_ZIP_MEMBER_SOURCE_H_
#define VANTROPE_ARCHIVE_ZIP_MEMBER_SOURCE_H_

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "archive/random_access_input.h"
#include "archive/zip_archive.h"
#include "io/byte_source.h"

namespace vantrope {

class ZipMemberSource final : public ByteSource {
 public:
  // The most bytes one member may unpack to: a bound for a hostile archive, and far
  // above any real list.
  static constexpr std::uint64_t kMaximumUnpackedBytes = std::uint64_t{1} << 30;
  static constexpr std::int64_t kInputBufferSize = 64 * 1024;

  // member as FindListMember gave it for input, which the source owns and closes.
  ZipMemberSource(std::unique_ptr<RandomAccessInput> input, const ZipMember& member,
                  std::uint64_t maximum_unpacked_bytes = kMaximumUnpackedBytes);
  ~ZipMemberSource() override;
  ZipMemberSource(const ZipMemberSource&) = delete;
  ZipMemberSource& operator=(const ZipMemberSource&) = delete;

  // 0 only once the whole member has been delivered with a matching CRC-32.
  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override;
  // Unpacks what the reader left unread (a list ends at its SUB byte, which need not be
  // the member's end) so that the CRC-32 and the limits are checked over the whole
  // member: false when that finds the member damaged, or closing the archive fails.
  // The destructor releases without that check.
  bool Close() override;

 private:
  std::int64_t ReadMore(unsigned char* buffer, std::int64_t capacity);
  bool CheckRest();
  bool Release();
  std::int64_t ReadStored(unsigned char* buffer, std::int64_t capacity);
  std::int64_t ReadDeflated(unsigned char* buffer, std::int64_t capacity);
  bool FillInput();
  bool CheckComplete() const;
  std::int64_t Deliver(const unsigned char* buffer, std::int64_t count);

  std::unique_ptr<RandomAccessInput> input_;
  ZipMember member_;
  std::uint64_t limit_;          // bytes to deliver at most: the member's size or the bound
  std::uint64_t delivered_ = 0;  // unpacked bytes handed out so far
  std::uint64_t consumed_ = 0;   // packed bytes read from the archive so far
  unsigned long crc32_ = 0;
  z_stream stream_{};
  bool stream_started_ = false;
  bool stream_ended_ = false;
  bool damaged_ = false;          // inflate found the data damaged
  std::int64_t last_result_ = 1;  // 0 or -1 once Read has returned one of them
  std::unique_ptr<unsigned char[]> input_buffer_;
};

}  // namespace vantrope

#endif  // VANTROPE_ARCHIVE_ZIP_MEMBER_SOURCE_H_
