// Conversion between two Windows code pages, for the one text the program converts: the
// executable's path in the usage line, from the ANSI code page to the console's. Only the
// Windows platform layer (platform_win32.cc) implements it.
#ifndef VANTROPE_PLATFORM_WIN32_CODE_PAGE_H_
#define VANTROPE_PLATFORM_WIN32_CODE_PAGE_H_

#include <string>
#include <string_view>

namespace vantrope::platform {

// The text read in code page from and written in code page to; characters the target
// lacks become its default character. The text unchanged when the two are the same or
// the conversion fails.
std::string ConvertCodePage(std::string_view text, unsigned from, unsigned to);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_WIN32_CODE_PAGE_H_
