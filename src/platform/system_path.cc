/*
 * Converts a Str255 to a std::string, testing for zero bytes before touching path.
 */
#include "platform/system_path.h"

#include "text/text_utils.h"

namespace vantrope::platform {

bool ToSystemPath(const Str255& name, std::string* path) {
  if (FindByte(0, name) != 0) return false;
  *path = name.ToString();
  return true;
}

}  // namespace vantrope::platform
