/*
 * Gathers written bytes in one buffer and hands them to the platform layer when it fills, when a
 * line built in place lacks room, or at Close. WriteText and EndLine both go through WriteBytes,
 * while LineRoom and EndLineInRoom work directly in the buffer, and WriteLines sends whole blocks
 * past it. They share pending_, the end of the buffered bytes, so the order of calls is the order
 * in the file.
 */
#include "io/line_writer.h"

#include <algorithm>
#include <cstring>

#include "io/line_break_search.h"

namespace vantrope {
namespace {

constexpr unsigned char kLineBreak[2] = {kCarriageReturn, kLineFeed};

}  // namespace

LineWriter::LineWriter() = default;

// The result of Close is lost here; a caller that must know whether the bytes arrived calls Close
// itself.
LineWriter::~LineWriter() {
  Close();
}

bool LineWriter::CreateForWriting(const Str255& name) {
  Close();
  write_failed_ = false;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
  if (!platform::CurrentPlatform().CreateForWriting(name, &handle_)) return false;
  open_ = true;
  at_line_start_ = true;
  passed_on_ = 0;
  return true;
}

bool LineWriter::CreateReplacing(const Str255& name) {
  Close();
  write_failed_ = false;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
  switch (platform::CurrentPlatform().BeginReplacement(name, &handle_)) {
    case platform::Replacement::kTemporaryFile:
      // Makes Close commit or abandon the replacement instead of simply closing the handle.
      replacing_ = true;
      break;
    case platform::Replacement::kInPlace:
      if (!platform::CurrentPlatform().CreateForWriting(name, &handle_)) return false;
      break;
    case platform::Replacement::kStandardOutput:
      break;
    case platform::Replacement::kRefused:
      return false;
  }
  open_ = true;
  at_line_start_ = true;
  passed_on_ = 0;
  return true;
}

void LineWriter::Flush() {
  PassOn(buffer_.get(), pending_);
  // Emptied even after a failure, so that the buffer has room again and the dropped bytes are not
  // offered twice.
  pending_ = 0;
}

void LineWriter::PassOn(const void* bytes, long count) {
  if (count > 0 && !write_failed_ &&
      !platform::CurrentPlatform().WriteBytes(handle_, bytes, count)) {
    write_failed_ = true;
  }
  passed_on_ += count;
}

void LineWriter::WriteBytes(const void* bytes, long count) {
  if (!open_ || count <= 0) return;
  at_line_start_ = false;
  // Standard output is passed on at every write anyway; nothing stands in its buffer here.
  if (handle_.is_standard) {
    if (!write_failed_ && !platform::CurrentPlatform().WriteBytes(handle_, bytes, count))
      write_failed_ = true;
    return;
  }
  const unsigned char* next = static_cast<const unsigned char*>(bytes);
  // With 65000 bytes pending, 1000 more are split: 536 fill the buffer, the next round flushes it
  // and copies the other 464.
  while (count > 0 && !write_failed_) {
    long room = kBufferSize - pending_;
    if (room == 0) {
      Flush();
      room = kBufferSize;
    }
    const long taken = count < room ? count : room;
    std::memcpy(buffer_.get() + pending_, next, static_cast<std::size_t>(taken));
    pending_ += taken;
    next += taken;
    count -= taken;
  }
}

void LineWriter::WriteText(const Str255& text) {
  WriteBytes(text.Bytes(), text.Length());
}

void LineWriter::EndLine() {
  WriteBytes(kLineBreak, 2);
  // Set after WriteBytes, which clears it.
  at_line_start_ = true;
}

unsigned char* LineWriter::LineRoom(long length) {
  if (!open_ || write_failed_ || length < 0 || length > Str255::kCapacity) return nullptr;
  if (kBufferSize - pending_ < length + 2) Flush();
  if (write_failed_) return nullptr;
  return buffer_.get() + pending_;
}

// Relies on LineRoom having just returned non-null for at least this length, with no write
// between, as the place is worked out again from pending_.
void LineWriter::EndLineInRoom(long length) {
  unsigned char* const line_end = buffer_.get() + pending_ + length;
  line_end[0] = kCarriageReturn;
  line_end[1] = kLineFeed;
  pending_ += length + 2;
  at_line_start_ = true;
  if (handle_.is_standard) Flush();
}

void LineWriter::WriteLines(const void* bytes, long count) {
  if (!open_ || count <= 0) return;
  at_line_start_ = true;
  if (handle_.is_standard) {
    Flush();
    PassOn(bytes, count);
    return;
  }
  // The file takes whole blocks of kBufferSize at offsets that are multiples of it, which
  // the system writes faster than at any offset (bench/README.md). The buffer takes the
  // bytes up to the next such offset and those after the last.
  const unsigned char* next = static_cast<const unsigned char*>(bytes);
  const long past_boundary = static_cast<long>((passed_on_ + pending_) % kBufferSize);
  const long to_boundary = past_boundary == 0 ? 0 : kBufferSize - past_boundary;
  // The room left in the buffer bounds the copy. With nothing passed on, 100 bytes pending and a
  // count of 200000, head is 65436, whole is then 131072 and 3492 bytes stay buffered.
  const long head = std::min(count, std::min(to_boundary, kBufferSize - pending_));
  std::memcpy(buffer_.get() + pending_, next, static_cast<std::size_t>(head));
  pending_ += head;
  next += head;
  count -= head;
  if (count == 0) return;
  Flush();
  const long whole = count - count % kBufferSize;
  PassOn(next, whole);
  std::memcpy(buffer_.get(), next + whole, static_cast<std::size_t>(count - whole));
  pending_ = count - whole;
}

bool LineWriter::Close() {
  if (!open_) return true;
  // Comes before the choice below, since a failure on these last bytes must abandon the
  // replacement. write_failed_ outlasts the close, until the next create call.
  Flush();
  bool ok = !write_failed_;
  if (replacing_) {
    if (ok) {
      ok = platform::CurrentPlatform().CommitReplacement(handle_);
    } else {
      platform::CurrentPlatform().AbandonReplacement();
    }
    replacing_ = false;
  } else if (!platform::CurrentPlatform().CloseFile(handle_)) {
    ok = false;
  }
  handle_ = platform::FileHandle();
  open_ = false;
  return ok;
}

}  // namespace vantrope
