/*
 * Packs date and time into one number with the year in the highest bits, so that a later time
 * never gives a smaller value.
 */
#include "platform/dos_timestamp.h"

namespace vantrope::platform {

std::uint32_t PackDosTimestamp(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return PackDosTimestamp(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return PackDosTimestamp(2107, 12, 31, 23, 59, 58);
  if (second > 59) second = 59;  // a leap second stays in its minute
  // The year's offset has seven bits, hence the limit 1980 + 127 = 2107. 2000-01-01 gives 20 * 512
  // + 32 + 1 = 0x2821.
  const std::uint32_t date = (static_cast<std::uint32_t>(year - 1980) << 9) |
                             (static_cast<std::uint32_t>(month) << 5) |
                             static_cast<std::uint32_t>(day);
  const std::uint32_t time = (static_cast<std::uint32_t>(hour) << 11) |
                             (static_cast<std::uint32_t>(minute) << 5) |
                             static_cast<std::uint32_t>(second / 2);
  return (date << 16) | time;
}

}  // namespace vantrope::platform
