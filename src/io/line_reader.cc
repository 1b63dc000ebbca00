#include "io/line_reader.h"

#include <cstring>

#include "io/line_break_search.h"

namespace vantrope {
LineReader::LineReader() = default;

LineReader::~LineReader() {
  Close();
}

bool LineReader::OpenForReading(const Str255& name) {
  Close();
  read_failed_ = false;
  if (!platform::CurrentPlatform().OpenForReading(name, &handle_)) return false;
  mode_ = Mode::kReading;
  return true;
}

void LineReader::OpenSource(std::unique_ptr<ByteSource> source) {
  Close();
  read_failed_ = false;
  source_ = std::move(source);
  mode_ = Mode::kReading;
}

bool LineReader::FillBuffer() {
  if (input_done_) return false;
  // Not zeroed: only bytes read into it are ever looked at, and zeroing would touch every
  // page of it at once, also for a file of a few lines.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
  if (start_ == end_) start_ = end_ = 0;
  const long room = kBufferSize - end_;
  const std::int64_t got =
      source_ ? source_->Read(buffer_.get() + end_, room)
              : platform::CurrentPlatform().ReadBytes(handle_, buffer_.get() + end_, room);
  if (got <= 0) {
    input_done_ = true;
    if (got < 0) read_failed_ = true;
    return false;
  }
  end_ += static_cast<long>(got);  // at most room
  return true;
}

bool LineReader::EndOfInput() {
  if (mode_ != Mode::kReading) return true;
  if (start_ == end_ && !FillBuffer()) return true;
  return buffer_[start_] == kEndOfFile;
}

bool LineReader::SkipLeadingBytes(std::string_view prefix) {
  if (mode_ != Mode::kReading) return false;
  // A pipe may give the bytes one at a time.
  while (static_cast<std::size_t>(end_ - start_) < prefix.size() && FillBuffer()) {
  }
  const long buffered = end_ - start_;
  if (static_cast<std::size_t>(buffered) < prefix.size() ||
      std::string_view(reinterpret_cast<const char*>(buffer_.get() + start_), prefix.size()) !=
          prefix) {
    return false;
  }
  start_ += static_cast<long>(prefix.size());
  return true;
}

Str255 LineReader::ReadLine() {
  Str255 line;
  last_line_cut_ = false;
  // Copy up to a line break, a SUB, the end of the input, or 255 bytes.
  for (;;) {
    if (start_ == end_ && !FillBuffer()) return line;
    const unsigned char* bytes = buffer_.get();
    const long room = Str255::kCapacity - line.Length();
    const long limit = end_ - start_ < room ? end_ : start_ + room;
    const long stop = FindCopyEnd(bytes + start_, bytes + limit) - bytes;
    line.AppendBytes(bytes + start_, static_cast<std::size_t>(stop - start_));
    start_ = stop;
    if (start_ < end_ || line.Length() == Str255::kCapacity) break;
  }
  // Move to the start of the next line: skip the rest of an over-long line and one line
  // break (LF, CR LF or lone CR), stopping in front of a SUB.
  for (;;) {
    if (start_ == end_ && !FillBuffer()) break;
    const unsigned char* bytes = buffer_.get();
    const long skipped_from = start_;
    start_ = FindCopyEnd(bytes + start_, bytes + end_) - bytes;
    if (start_ != skipped_from) last_line_cut_ = true;
    if (start_ == end_) continue;
    const unsigned char byte = bytes[start_];
    if (byte == kEndOfFile) break;
    ++start_;
    // After a CR, an LF belongs to the same line break.
    if (byte == kCarriageReturn && (start_ < end_ || FillBuffer()) &&
        buffer_[start_] == kLineFeed) {
      ++start_;
    }
    break;
  }
  return line;
}

std::string_view LineReader::ReadLineView() {
  // Most lines lie whole in the buffer, with their line break: those are shown where
  // they are. The rest, and every line for which the buffer must be refilled, are read by
  // ReadLine.
  if (start_ < end_) {
    const unsigned char* const bytes = buffer_.get();
    const long limit = end_ - start_ < Str255::kCapacity ? end_ : start_ + Str255::kCapacity;
    const long stop = FindCopyEnd(bytes + start_, bytes + limit) - bytes;
    long next = -1;  // where the next line starts, once known
    if (stop < limit) {
      const unsigned char byte = bytes[stop];
      if (byte == kEndOfFile) {
        next = stop;  // the input ends in front of it
      } else if (byte == kLineFeed) {
        next = stop + 1;
      } else if (stop + 1 < end_) {
        next = bytes[stop + 1] == kLineFeed ? stop + 2 : stop + 1;
      }
    }
    if (next >= 0) {
      const std::string_view line(reinterpret_cast<const char*>(bytes + start_),
                                  static_cast<std::size_t>(stop - start_));
      start_ = next;
      last_line_cut_ = false;  // its line break lies within its first 255 bytes
      return line;
    }
  }
  return ReadLineAside();
}

std::string_view LineReader::ReadLineAside() {
  line_ = ReadLine();
  return line_.View();
}

std::int64_t LineReader::ReadRawBytes(unsigned char* buffer, std::int64_t capacity) {
  if (mode_ != Mode::kReading || capacity <= 0) return 0;
  if (start_ < end_) {
    // The buffered bytes go first.
    const long count = end_ - start_ < capacity ? end_ - start_ : static_cast<long>(capacity);
    std::memcpy(buffer, buffer_.get() + start_, static_cast<std::size_t>(count));
    start_ += count;
    return count;
  }
  if (input_done_) return 0;
  start_ = end_ = 0;
  const std::int64_t got = source_
                               ? source_->Read(buffer, capacity)
                               : platform::CurrentPlatform().ReadBytes(handle_, buffer, capacity);
  if (got <= 0) {
    input_done_ = true;
    if (got < 0) read_failed_ = true;
    return got < 0 ? -1 : 0;
  }
  return got;
}

bool LineReader::Close() {
  bool ok = true;
  if (source_) {
    if (!source_->Close()) ok = false;
    source_.reset();
  }
  if (handle_.IsOpen()) {
    platform::CurrentPlatform().CloseFile(handle_);
    handle_ = platform::FileHandle();
  }
  mode_ = Mode::kClosed;
  start_ = end_ = 0;
  input_done_ = false;
  return ok;
}

}  // namespace vantrope
