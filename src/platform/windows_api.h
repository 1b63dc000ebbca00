// The Windows API, included the one way the platform layer and its tests use it: without
// the rarely used parts, and without the min and max macros that break std::min and
// std::max. Only Windows builds include it.
#ifndef VANTROPE_PLATFORM_WINDOWS_API_H_
#define VANTROPE_PLATFORM_WINDOWS_API_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#endif  // VANTROPE_PLATFORM_WINDOWS_API_H_
