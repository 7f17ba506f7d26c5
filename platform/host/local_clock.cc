/*
 * Takes the system's current time and breaks it down in the local time zone.
 */
#include "platform/host/local_clock.h"

#include <ctime>

namespace greetpad {

TimeOfDay LocalTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // 987654321 nanoseconds give 98, so hundredths stay within 0 to 99.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

CalendarDate LocalDate() {
  const std::time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace greetpad
