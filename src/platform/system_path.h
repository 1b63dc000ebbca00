// A file name as the system calls take it. Names are bytes and pass as they are; only a
// zero byte, which no file name can hold, is refused rather than letting the name end there.
#ifndef VANTROPE_PLATFORM_SYSTEM_PATH_H_
#define VANTROPE_PLATFORM_SYSTEM_PATH_H_

#include <string>

#include "text/str255.h"

namespace vantrope::platform {

// False when name holds a zero byte; path is then not set.
bool ToSystemPath(const Str255& name, std::string* path);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_SYSTEM_PATH_H_
