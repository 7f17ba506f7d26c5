// The system's local time of day and date.
#pragma once

#include "platform/machine.h"

namespace greetpad {

// Hundredths are the sub-second part in whole units of 10 ms.
TimeOfDay LocalTimeOfDay();
CalendarDate LocalDate();

class LocalClock : public Clock {
 public:
  TimeOfDay Now() override { return LocalTimeOfDay(); }
  CalendarDate Today() override { return LocalDate(); }
};

}  // namespace greetpad
