#include "platform/temporary_name.h"

#include <cstdio>
#include <cstring>

namespace vantrope::platform {

bool TemporaryName(const char* target, const char* separators, unsigned long process,
                   unsigned attempt, char* out, std::size_t size) {
  constexpr int kLongestName = 255;
  char suffix[48];
  const int suffix_length = std::snprintf(suffix, sizeof suffix, ".%lu-%u.tmp", process, attempt);
  const std::size_t target_length = std::strlen(target);
  std::size_t name_start = target_length;
  while (name_start > 0 && std::strchr(separators, target[name_start - 1]) == nullptr)
    --name_start;
  int name_length = static_cast<int>(target_length - name_start);
  if (name_length > kLongestName - suffix_length) name_length = kLongestName - suffix_length;
  const int length = std::snprintf(out, size, "%.*s%.*s%s", static_cast<int>(name_start), target,
                                   name_length, target + name_start, suffix);
  return length > 0 && static_cast<std::size_t>(length) < size;
}

}  // namespace vantrope::platform
