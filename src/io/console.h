// Console: the run's messages on standard output, one line after another with CR LF.
// Nothing is buffered: every write goes straight to the handle, so that what is written
// is seen at once (a progress line before a long read) and a report can still be written
// when memory is gone. A unit test or fuzz target may write the console to a file instead.
#ifndef VANTROPE_IO_CONSOLE_H_
#define VANTROPE_IO_CONSOLE_H_

#include <cstdint>

#include "platform/platform.h"
#include "text/str255.h"

namespace vantrope {

class Console {
 public:
  Console() = default;
  ~Console();  // closes what is still open
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void AttachStandardOutput();
  // A file as the console; false, with nothing open, when it cannot be written. The empty
  // name is standard output.
  bool CreateForWriting(const Str255& name);

  void WriteText(const Str255& text);
  void WriteBytes(const void* bytes, long count);
  void WriteNumber(std::int32_t number);
  void WriteByte(unsigned char byte);
  void EndLine();
  // False while a line has been started but not ended (for messages that must stand on a
  // line of their own).
  bool AtLineStart() const { return at_line_start_; }
  // True once a write failed; later writes are dropped.
  bool WriteFailed() const { return write_failed_; }

  // Closes a file console (standard output stays open); false when a write or the close
  // failed.
  bool Close();

 private:
  platform::FileHandle handle_;
  bool open_ = false;
  bool write_failed_ = false;
  bool at_line_start_ = true;
};

}  // namespace vantrope

#endif  // VANTROPE_IO_CONSOLE_H_
