/*
 * Fill overwrites the whole buffer, so BeginLine and ReadPiece call it only once start_ has
 * reached end_. BeginLine opens a line by setting in_line_; ReadPiece hands out views into the
 * buffer and clears in_line_ where the line ends. SkipLine and SkipRest just loop over these two.
 */
#include "io/whole_line_reader.h"

#include "io/line_break_search.h"

namespace vantrope {

WholeLineReader::WholeLineReader(ByteSource& source)
    : source_(source), buffer_(std::make_unique_for_overwrite<unsigned char[]>(kBufferSize)) {}

bool WholeLineReader::Fill() {
  if (source_done_) return false;
  start_ = end_ = 0;
  const std::int64_t got = source_.Read(buffer_.get(), kBufferSize);
  if (got <= 0) {
    source_done_ = true;
    if (got < 0) failed_ = true;
    return false;
  }
  end_ = static_cast<long>(got);  // at most kBufferSize
  return true;
}

bool WholeLineReader::BeginLine() {
  if (in_line_) SkipLine();
  if (text_ended_) return false;
  for (;;) {
    if (start_ == end_ && !Fill()) {
      text_ended_ = true;
      return false;
    }
    if (!after_carriage_return_) break;
    after_carriage_return_ = false;
    // The LF of a CR LF may only arrive with the next buffer, so it is dropped here; if it was the
    // last byte held, the loop fills again.
    if (buffer_[start_] == kLineFeed) ++start_;
  }
  if (buffer_[start_] == kEndOfFile) {
    text_ended_ = true;
    return false;
  }
  in_line_ = true;
  return true;
}

std::string_view WholeLineReader::ReadPiece(std::size_t most, bool* line_ended) {
  *line_ended = true;
  if (!in_line_) return {};
  if (start_ == end_ && !Fill()) {
    // The last line, without a line break.
    in_line_ = false;
    text_ended_ = true;
    return {};
  }
  const unsigned char* const bytes = buffer_.get();
  const long available = end_ - start_;
  // Compared unsigned before the cast, so a most too large for long is never cast.
  const long limit =
      static_cast<std::size_t>(available) > most ? start_ + static_cast<long>(most) : end_;
  const long stop = FindCopyEnd(bytes + start_, bytes + limit) - bytes;
  const std::string_view piece(reinterpret_cast<const char*>(bytes + start_),
                               static_cast<std::size_t>(stop - start_));
  start_ = stop;
  // A break right after the piece is not seen yet: "abc" CR with most 3 gives "abc" and false,
  // then an empty piece and true.
  if (stop == limit) {
    *line_ended = false;
    return piece;
  }
  // A CR, LF or SUB ends the line here; a SUB stays to end the text.
  const unsigned char byte = bytes[stop];
  in_line_ = false;
  if (byte == kEndOfFile) {
    text_ended_ = true;
  } else {
    ++start_;
    after_carriage_return_ = byte == kCarriageReturn;
  }
  return piece;
}

void WholeLineReader::SkipLine() {
  bool line_ended = false;
  while (!line_ended)
    ReadPiece(static_cast<std::size_t>(kBufferSize), &line_ended);
}

void WholeLineReader::SkipRest() {
  // A SUB ends this too, with no further read of the source.
  while (BeginLine())
    SkipLine();
}

}  // namespace vantrope
