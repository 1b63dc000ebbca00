/*
 * Puts quotation marks around a name, either in one Str255 that is cut or in separate writes.
 */
#include "io/console_message.h"

namespace vantrope {

void WriteQuoted(Console& console, const Str255& text) {
  console.WriteByte('"');
  console.WriteText(text);
  console.WriteByte('"');
}

void WriteQuotedLine(Console& console, const Str255& before, const Str255& text,
                     MessageLength length, const Str255& after) {
  if (length == MessageLength::kCutAt255) {
    // With 5 bytes before it, a 249-byte text fills the 255 and the closing mark is lost.
    console.WriteText(before + Str255("\"") + text + Str255("\"") + after);
  } else {
    console.WriteText(before);
    WriteQuoted(console, text);
    console.WriteText(after);
  }
  console.EndLine();
}

}  // namespace vantrope
