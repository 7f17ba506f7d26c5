/*
 * Expands a date picture in one pass from left to right, taking each run of equal characters as a
 * unit.
 */
#include "platform/toolkit/dates.h"

#include <string>

namespace greetpad {
namespace {

std::string Digits(int value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  // A number longer than the run keeps only its last digits: 2024 for "yy" gives "24".
  return digits.substr(digits.size() - width);
}

}  // namespace

Text TODAYSTRING(Clock& clock, std::string_view picture) {
  // Read once, so that day, month and year agree even across midnight.
  const CalendarDate today = clock.Today();
  Text result;
  for (std::size_t i = 0; i < picture.size();) {
    const char letter = picture[i];
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == letter) ++run;
    if (letter == 'm') result += Digits(today.month, run);
    else if (letter == 'd') result += Digits(today.day, run);
    else if (letter == 'y') result += Digits(today.year, run);
    else result += picture.substr(i, run);
    i += run;
  }
  return result;
}

}  // namespace greetpad
