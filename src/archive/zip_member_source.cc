#include "archive/zip_member_source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace vantrope {
namespace {

// zlib's memory comes through operator new, so that running out of it ends the run as
// it does anywhere else in the program.
voidpf Allocate(voidpf, uInt items, uInt size) {
  if (size != 0 && items > SIZE_MAX / size) return Z_NULL;
  return ::operator new (std::size_t{items} * size, std::nothrow);
}

void Free(voidpf, voidpf address) {
  ::operator delete(address);
}

}  // namespace

ZipMemberSource::ZipMemberSource(std::unique_ptr<RandomAccessInput> input, const ZipMember& member,
                                 std::uint64_t maximum_unpacked_bytes)
    : input_(std::move(input)),
      member_(member),
      limit_(std::min(member.uncompressed_size, maximum_unpacked_bytes)) {
  if (member_.method == ZipMember::kDeflated) {
    stream_.zalloc = Allocate;
    stream_.zfree = Free;
    stream_.opaque = Z_NULL;
    // A ZIP member holds raw deflate data, without a zlib header or trailer.
    stream_started_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    input_buffer_ = std::make_unique<unsigned char[]>(kInputBufferSize);
  }
}

ZipMemberSource::~ZipMemberSource() {
  Release();
}

std::int64_t ZipMemberSource::Read(unsigned char* buffer, std::int64_t capacity) {
  if (last_result_ <= 0) return last_result_;
  const std::int64_t got = ReadMore(buffer, capacity);
  if (got <= 0) last_result_ = got;
  return got;
}

std::int64_t ZipMemberSource::ReadMore(unsigned char* buffer, std::int64_t capacity) {
  if (capacity <= 0 || !input_) return -1;
  return member_.method == ZipMember::kStored ? ReadStored(buffer, capacity)
                                              : ReadDeflated(buffer, capacity);
}

std::int64_t ZipMemberSource::ReadStored(unsigned char* buffer, std::int64_t capacity) {
  if (delivered_ == member_.uncompressed_size) return CheckComplete() ? 0 : -1;
  if (delivered_ == limit_) return -1;  // a member larger than the bound
  const std::int64_t count = static_cast<std::int64_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(capacity), limit_ - delivered_));
  if (!input_->ReadAt(member_.data_offset + delivered_, buffer, count)) return -1;
  return Deliver(buffer, count);
}

std::int64_t ZipMemberSource::ReadDeflated(unsigned char* buffer, std::int64_t capacity) {
  if (!stream_started_ || damaged_) return -1;
  for (;;) {
    if (stream_ended_) return CheckComplete() ? 0 : -1;
    // At the limit one byte more tells whether the stream ends there or holds too much.
    const std::uint64_t room = limit_ - delivered_;
    unsigned char probe = 0;
    unsigned char* const out = room == 0 ? &probe : buffer;
    const uInt out_size = room == 0 ? 1u
                                    : static_cast<uInt>(std::min<std::uint64_t>(
                                          static_cast<std::uint64_t>(capacity), room));
    if (stream_.avail_in == 0 && !FillInput()) return -1;
    const uInt input_before = stream_.avail_in;
    stream_.next_out = out;
    stream_.avail_out = out_size;
    const int status = inflate(&stream_, Z_NO_FLUSH);
    const std::int64_t made = out_size - stream_.avail_out;
    if (status == Z_STREAM_END) {
      stream_ended_ = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      damaged_ = true;  // after the bytes this call still made
    }
    if (made > 0) return room == 0 ? -1 : Deliver(buffer, made);
    if (damaged_) return -1;
    // Nothing taken and nothing made: the packed data ended before the stream did.
    if (!stream_ended_ && stream_.avail_in == input_before) return -1;
  }
}

bool ZipMemberSource::FillInput() {
  const std::uint64_t left = member_.compressed_size - consumed_;
  if (left == 0) return true;  // inflate then shows whether the stream is complete
  const std::int64_t count =
      static_cast<std::int64_t>(std::min<std::uint64_t>(left, kInputBufferSize));
  if (!input_->ReadAt(member_.data_offset + consumed_, input_buffer_.get(), count)) return false;
  consumed_ += static_cast<std::uint64_t>(count);
  stream_.next_in = input_buffer_.get();
  stream_.avail_in = static_cast<uInt>(count);
  return true;
}

bool ZipMemberSource::CheckComplete() const {
  if (delivered_ != member_.uncompressed_size || crc32_ != member_.crc32) return false;
  // A deflated member ends where its packed data ends, not before.
  return member_.method == ZipMember::kStored ||
         (consumed_ == member_.compressed_size && stream_.avail_in == 0);
}

std::int64_t ZipMemberSource::Deliver(const unsigned char* buffer, std::int64_t count) {
  crc32_ = crc32_z(crc32_, buffer, static_cast<z_size_t>(count));
  delivered_ += static_cast<std::uint64_t>(count);
  return count;
}

bool ZipMemberSource::Close() {
  const bool complete = CheckRest();
  return Release() && complete;
}

bool ZipMemberSource::CheckRest() {
  if (last_result_ <= 0 || !input_) return last_result_ == 0;
  std::unique_ptr<unsigned char[]> scratch = std::make_unique<unsigned char[]>(kInputBufferSize);
  while (Read(scratch.get(), kInputBufferSize) > 0) {
  }
  return last_result_ == 0;
}

bool ZipMemberSource::Release() {
  if (stream_started_) {
    inflateEnd(&stream_);
    stream_started_ = false;
  }
  const bool closed = !input_ || input_->Close();
  input_.reset();
  return closed;
}

}  // namespace vantrope
