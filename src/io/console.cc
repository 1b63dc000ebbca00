/*
 * Passes each piece of output straight to the current platform through one handle. Opening closes
 * whatever was open and resets the flags; the first failed write sets a flag that drops later
 * writes and makes Close return false.
 */
#include "io/console.h"

#include <charconv>

#include "io/line_break_search.h"

namespace vantrope {

Console::~Console() {
  Close();
}

void Console::AttachStandardOutput() {
  Close();
  platform::CurrentPlatform().CreateForWriting(Str255(), &handle_);
  open_ = true;
  write_failed_ = false;
  at_line_start_ = true;
}

bool Console::CreateForWriting(const Str255& name) {
  Close();
  // Reset only after Close, which reads the flag; a failed open therefore also leaves it false.
  write_failed_ = false;
  if (!platform::CurrentPlatform().CreateForWriting(name, &handle_)) return false;
  open_ = true;
  at_line_start_ = true;
  return true;
}

void Console::WriteBytes(const void* bytes, long count) {
  if (!open_ || count <= 0) return;
  // Cleared even when the write fails, but not for an empty text, which has already returned.
  at_line_start_ = false;
  if (!write_failed_ && !platform::CurrentPlatform().WriteBytes(handle_, bytes, count)) {
    write_failed_ = true;
  }
}

void Console::WriteText(const Str255& text) {
  WriteBytes(text.Bytes(), text.Length());
}

void Console::WriteNumber(std::int32_t number) {
  // The longest value takes 11 characters and to_chars adds no terminator, so 12 always suffice.
  char digits[12];  // "-2147483648"
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, number);
  WriteBytes(digits, result.ptr - digits);
}

void Console::WriteByte(unsigned char byte) {
  WriteBytes(&byte, 1);
}

void Console::EndLine() {
  static constexpr unsigned char kLineBreak[2] = {kCarriageReturn, kLineFeed};
  WriteBytes(kLineBreak, 2);
  // Must follow WriteBytes, which has just cleared it.
  at_line_start_ = true;
}

bool Console::Close() {
  if (!open_) return true;
  bool ok = !write_failed_;
  if (!platform::CurrentPlatform().CloseFile(handle_)) ok = false;
  handle_ = platform::FileHandle();
  open_ = false;
  return ok;
}

}  // namespace vantrope
