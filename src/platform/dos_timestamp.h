// Packing a local date and time as a DOS date (high 16 bits) and time (low 16 bits).
// Shared by the platform implementations; times outside what a DOS date can hold are
// clamped to its first and last values.
#ifndef VANTROPE_PLATFORM_DOS_TIMESTAMP_H_
#define VANTROPE_PLATFORM_DOS_TIMESTAMP_H_

#include <cstdint>

namespace vantrope::platform {

// A date and time as the local clock shows it.
struct LocalTime {
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;  // 0 to 60, a leap second counting as 59
};

// Before 1980 gives 1980-01-01 00:00:00; after 2107 gives 2107-12-31 23:59:58. Seconds
// count in steps of two, rounded down.
std::uint32_t PackDosTimestamp(int year, int month, int day, int hour, int minute, int second);

inline std::uint32_t PackDosTimestamp(const LocalTime& time) {
  return PackDosTimestamp(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_DOS_TIMESTAMP_H_
