// Console messages that name a file or a value between double quotation marks, such as
//   ? cannot open nodelist: "./nodelist.099"
// built in this one place. A message keeps the length rule it has always had, named at
// each call: the configuration's messages and "! cannot write to" are one Str255 and so
// keep their first 255 bytes; the lists' messages, the FORMAT warning and "! node file
// kept" are written in pieces, so that a long name never cuts off the text after it.
#ifndef VANTROPE_IO_CONSOLE_MESSAGE_H_
#define VANTROPE_IO_CONSOLE_MESSAGE_H_

#include "io/console.h"
#include "text/str255.h"

namespace vantrope {

enum class MessageLength {
  kCutAt255,  // the whole line built as one Str255: its first 255 bytes
  kWhole,     // the pieces one after the other, nothing cut
};

// text between double quotation marks, within a line the caller goes on with.
void WriteQuoted(Console& console, const Str255& text);

// One whole line: before, text between double quotation marks, after, and the line break.
void WriteQuotedLine(Console& console, const Str255& before, const Str255& text,
                     MessageLength length, const Str255& after = Str255());

}  // namespace vantrope

#endif  // VANTROPE_IO_CONSOLE_MESSAGE_H_
