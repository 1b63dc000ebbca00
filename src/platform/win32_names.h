// File names between the program, which holds them as bytes in the ANSI code page, and
// the Windows file system, which holds them as wide characters. A name found by a
// directory search or given on the command line may have characters that the code page
// lacks: its bytes then show a look-alike ("Lodz" for "Łódź") or "?", and are kept here
// with the wide name they stand for, so that opening them opens the file that was found
// or named, never its look-alike. Only the Windows platform layer uses it.
#ifndef VANTROPE_PLATFORM_WIN32_NAMES_H_
#define VANTROPE_PLATFORM_WIN32_NAMES_H_

#include <string>
#include <string_view>

#include "text/str255.h"

namespace vantrope::platform {

// The text read in the ANSI code page, and a wide text written in it (characters it lacks
// become a look-alike or its default character, as the system's own ANSI calls show them).
std::wstring WideFromAnsi(std::string_view text);
std::string AnsiFromWide(std::wstring_view text);

// Keeps wide as the name that the bytes path stand for, when reading path in the ANSI code
// page gives another name; otherwise forgets what path stood for, so that its bytes name
// what they say.
void KeepWideName(std::string_view path, std::wstring_view wide);

// The wide name of name: the one kept for exactly these bytes, else the bytes read in the
// ANSI code page. False when name holds a zero byte, or the name does not fit in size
// wide characters (its zero included), for WideNameInto, which allocates nothing.
bool WideName(const Str255& name, std::wstring* wide);
bool WideNameInto(const Str255& name, wchar_t* out, int size);

// True when byte begins a character of two bytes in the ANSI code page.
bool IsAnsiLeadByte(unsigned char byte);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_WIN32_NAMES_H_
