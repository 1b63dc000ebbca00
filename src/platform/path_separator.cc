#include "platform/path_separator.h"

namespace vantrope::platform {

int LastSeparator(const Str255& path, std::string_view separators, LeadByteTest is_lead_byte) {
  int last = 0;
  const int length = path.Length();
  for (int position = 1; position <= length; ++position) {
    const unsigned char byte = path.At(position);
    // Read from the front: only there is it known which bytes begin a character.
    if (position < length && is_lead_byte(byte)) {
      ++position;
      continue;
    }
    if (separators.find(static_cast<char>(byte)) != std::string_view::npos) last = position;
  }
  return last;
}

}  // namespace vantrope::platform
