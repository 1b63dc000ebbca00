// LineReader: a byte source (or a file, or standard input) read one line at a time through
// a buffer of 64 KiB. The one line rule: a line ends at LF, CR LF or a lone CR; a line
// longer than 255 bytes is cut and the rest skipped with its line break; the byte 26
// (SUB) ends the input wherever it stands. A read failure is remembered, so that the
// caller can report it. A list's lines after its first are cut from the rest of the
// input in chunks (io/line_chunks.h), which also take their CRC.
// Line splitting is checked against the line rule's cases, fed in pieces from one byte to
// a whole buffer, by line_reader_test.cc, and against a byte-by-byte reading of the rule
// in the list fuzz targets (fuzz/fuzz_support.cc), the hand-over of the rest of the input
// by line_pipeline_test.cc.
#ifndef VANTROPE_IO_LINE_READER_H_
#define VANTROPE_IO_LINE_READER_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "io/byte_source.h"
#include "platform/platform.h"
#include "text/str255.h"

namespace vantrope {

class LineReader {
 public:
  static constexpr long kBufferSize = 64 * 1024;

  LineReader();
  ~LineReader();  // closes what is still open
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Fails for a missing file, a directory or a file that may not be read; the caller
  // prints any message. The empty name is standard input.
  bool OpenForReading(const Str255& name);
  // Reads from a source of any kind (an archive member, a test's fake).
  void OpenSource(std::unique_ptr<ByteSource> source);
  bool EndOfInput();
  // At the very start of the input: skips prefix (a few bytes) when the input begins with
  // it, as a byte order mark; true when it did. Reads at most until it can tell.
  bool SkipLeadingBytes(std::string_view prefix);
  // The next line without its line break. Call only while EndOfInput() is false.
  Str255 ReadLine();
  // The same line as a view, valid until the next call that reads or closes: into the
  // buffer where the line lies whole in it, else into a copy.
  std::string_view ReadLineView();
  // True when the line read last was longer than 255 bytes, so that its end was skipped.
  bool LastLineCut() const { return last_line_cut_; }
  // True once a read failed; the input then ended where the failure happened.
  bool ReadFailed() const { return read_failed_; }
  // For a caller that cuts the rest of the input into lines itself (io/line_chunks.h): the
  // bytes after the last line read, first those still buffered, then straight from the
  // input, SUB included. Up to capacity bytes into buffer: the
  // count (> 0), 0 at the end of the input, -1 on a failure (ReadFailed is then true).
  // Once called, no further line is read.
  std::int64_t ReadRawBytes(unsigned char* buffer, std::int64_t capacity);
  // Closes the input (standard input stays open); false when closing the source reports a
  // failure (an archive member that does not end as its directory says).
  bool Close();
  bool IsOpen() const { return mode_ != Mode::kClosed; }

 private:
  enum class Mode { kClosed, kReading };

  bool FillBuffer();  // false at the end of the input or after a failure
  // ReadLineView for a line that does not lie whole in the buffer: a call of its own, so
  // that the common case keeps a small frame without the copy's room.
  [[gnu::noinline]] std::string_view ReadLineAside();

  Mode mode_ = Mode::kClosed;
  platform::FileHandle handle_;
  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<unsigned char[]> buffer_;
  Str255 line_;     // ReadLineView's line when it does not lie whole in the buffer
  long start_ = 0;  // next unread byte
  long end_ = 0;    // end of valid bytes
  bool input_done_ = false;
  bool read_failed_ = false;
  bool last_line_cut_ = false;
};

}  // namespace vantrope

#endif  // VANTROPE_IO_LINE_READER_H_
