// The run's three windows: created once, never closed, so what they drew
// stays on the screen after the program ends.
#pragma once

#include "platform/toolkit/text_window.h"

namespace greetpad {

struct Windows {
  TextWindow WIN1;  // the banner
  TextWindow WIN2;  // the company-name plate
  TextWindow WIN3;  // the daily-text window
};

}  // namespace greetpad
