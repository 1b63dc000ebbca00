// Where the separators of a Windows path are when the ANSI code page has characters of two
// bytes (932, 936, 949, 950): the second byte of such a character may be 0x5C, and is no
// backslash. Portable, so that the rule is tested on every system; the Windows platform
// uses it with the code page's own lead-byte rule.
#ifndef VANTROPE_PLATFORM_PATH_SEPARATOR_H_
#define VANTROPE_PLATFORM_PATH_SEPARATOR_H_

#include <string_view>

#include "text/str255.h"

namespace vantrope::platform {

// True when byte begins a character of two bytes.
using LeadByteTest = bool (*)(unsigned char byte);

// The position (1-based) of the last byte of path that is one of separators and not the
// second byte of a two-byte character; 0 when there is none. A lead byte at the very end
// has no second byte and stands for itself.
int LastSeparator(const Str255& path, std::string_view separators, LeadByteTest is_lead_byte);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_PATH_SEPARATOR_H_
