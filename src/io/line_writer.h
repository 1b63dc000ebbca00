// LineWriter: a file written one line at a time with CR LF through a buffer of 64 KiB,
// made new or written as the whole replacement of a file (the node file). The buffer is
// there before the file is made, so that nothing is allocated once a file exists. A
// failed write is remembered, so that the caller can report it; later writes are dropped.
#ifndef VANTROPE_IO_LINE_WRITER_H_
#define VANTROPE_IO_LINE_WRITER_H_

#include <memory>

#include "platform/platform.h"
#include "text/str255.h"

namespace vantrope {

class LineWriter {
 public:
  static constexpr long kBufferSize = 64 * 1024;

  LineWriter();
  ~LineWriter();  // closes what is still open
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // False, with nothing open, when the file may not be written. The empty name is
  // standard output.
  bool CreateForWriting(const Str255& name);
  // Writes a file that is to be replaced whole (platform::BeginReplacement): Close then
  // puts the new file in place of the old one, or, when anything written did not reach
  // it, removes it and leaves the old one as it was. Standard output, devices, FIFOs and
  // files a rename would change for a reader are written in place; the file standard
  // output writes to is written through standard output. False, with nothing created,
  // when the file may not be written.
  bool CreateReplacing(const Str255& name);

  void WriteText(const Str255& text);
  void WriteBytes(const void* bytes, long count);
  void EndLine();
  // For a writer that builds its lines in place: room for a line of up to length bytes
  // (at most Str255::kCapacity) and its line break at the end of the write buffer, which
  // is passed on first when it lacks that room; null when writes are dropped. The caller
  // fills in the line and ends it with EndLineInRoom. On standard output every line is
  // passed on as it ends.
  unsigned char* LineRoom(long length);
  // Writes the first length bytes of the room LineRoom gave as a line, with CR LF.
  void EndLineInRoom(long length);
  // Whole lines, each already ended by CR LF, made elsewhere in large pieces: passed on
  // straight from bytes, but for the few that the buffer takes to keep the file's writes
  // in whole blocks.
  void WriteLines(const void* bytes, long count);
  // True once a write failed; later writes are dropped.
  bool WriteFailed() const { return write_failed_; }
  // False while a line has been started but not ended.
  bool AtLineStart() const { return at_line_start_; }

  // Closes the file (standard output stays open); false when anything written did not
  // reach it, or closing (or the replacement) failed.
  bool Close();
  bool IsOpen() const { return open_; }

 private:
  void Flush();
  // Passes count bytes on to the file, unless a write failed before.
  void PassOn(const void* bytes, long count);

  platform::FileHandle handle_;
  std::unique_ptr<unsigned char[]> buffer_;
  long pending_ = 0;         // bytes in the buffer not yet passed on
  long long passed_on_ = 0;  // bytes passed on to the file (or dropped after a failure)
  bool open_ = false;
  bool write_failed_ = false;
  bool at_line_start_ = true;
  bool replacing_ = false;  // handle_ is the temporary file of a replacement
};

}  // namespace vantrope

#endif  // VANTROPE_IO_LINE_WRITER_H_
