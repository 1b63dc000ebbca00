/*
 * Builds the name of a temporary file beside its target, and recognizes such a name again.
 * TemporaryName appends process and attempt numbers to the target's last component;
 * IsTemporaryNameOf reads an entry backwards from its end and gives back the process number. Both
 * must cut long names alike, or a long target's temporary files would not be recognized.
 */
#include "platform/temporary_name.h"

#include <cstdio>
#include <cstring>

namespace vantrope::platform {
namespace {

constexpr int kLongestName = 255;

// The digits that end at end (exclusive), going back no further than begin; the first of
// them, or end when there are none.
const char* DigitsBefore(const char* begin, const char* end) {
  const char* first = end;
  while (first > begin && first[-1] >= '0' && first[-1] <= '9')
    --first;
  return first;
}

}  // namespace

bool TemporaryName(const char* target, const char* separators, unsigned long process,
                   unsigned attempt, char* out, std::size_t size) {
  char suffix[48];
  const int suffix_length = std::snprintf(suffix, sizeof suffix, ".%lu-%u.tmp", process, attempt);
  const std::size_t target_length = std::strlen(target);
  std::size_t name_start = target_length;
  while (name_start > 0 && std::strchr(separators, target[name_start - 1]) == nullptr)
    --name_start;
  int name_length = static_cast<int>(target_length - name_start);
  // Cuts the name, never the suffix: with ".12-0.tmp", 9 bytes, at most 246 bytes of the name
  // stay.
  if (name_length > kLongestName - suffix_length) name_length = kLongestName - suffix_length;
  const int length = std::snprintf(out, size, "%.*s%.*s%s", static_cast<int>(name_start), target,
                                   name_length, target + name_start, suffix);
  // snprintf returns the length it needed, so a result cut short by out's size gives false.
  return length > 0 && static_cast<std::size_t>(length) < size;
}

bool IsTemporaryNameOf(const char* target_name, const char* entry, unsigned long* process) {
  const std::size_t entry_length = std::strlen(entry);
  constexpr char kEnd[] = ".tmp";
  constexpr std::size_t kEndLength = sizeof kEnd - 1;
  if (entry_length <= kEndLength || std::strcmp(entry + entry_length - kEndLength, kEnd) != 0) {
    return false;
  }
  const char* const attempt_end = entry + entry_length - kEndLength;
  const char* const attempt = DigitsBefore(entry, attempt_end);
  // The distance is tested before attempt[-1] is read, which could otherwise lie before entry.
  if (attempt == attempt_end || attempt - entry < 1 || attempt[-1] != '-') return false;
  const char* const process_end = attempt - 1;
  const char* const digits = DigitsBefore(entry, process_end);
  // Nineteen digits stay below 10^19, which a 64-bit unsigned long holds.
  if (digits == process_end || process_end - digits > 19 || digits - entry < 1 ||
      digits[-1] != '.') {
    return false;
  }
  // The target's name as TemporaryName cut it to make room for this suffix.
  const std::size_t name_length = static_cast<std::size_t>(digits - 1 - entry);
  const std::size_t suffix_length = entry_length - name_length;
  std::size_t expected_length = std::strlen(target_name);
  if (expected_length + suffix_length > kLongestName) {
    // The attempt's digits are not limited, so the suffix may be this long; the subtraction would
    // then wrap or leave no name.
    if (suffix_length >= kLongestName) return false;
    expected_length = kLongestName - suffix_length;
  }
  if (name_length != expected_length || std::strncmp(entry, target_name, name_length) != 0) {
    return false;
  }
  unsigned long number = 0;
  for (const char* digit = digits; digit < process_end; ++digit)
    number = number * 10 + static_cast<unsigned long>(*digit - '0');
  *process = number;
  return true;
}

}  // namespace vantrope::platform
