// The program-wide values of one run, handed from step to step.
#pragma once

#include <cstdint>

#include "core/random.h"
#include "platform/text.h"

namespace greetpad {

struct RunState {
  Text LINE;              // company name, then the phrase, then each line read
  Text TEMPSTRING;        // the first slogan line, then scratch of the readers
  bool ISTRIVIA = false;  // the answer waits behind a key press
  bool SOUND = false;     // the daily-text window opens with tones
  bool UNIQUE = true;     // the slogan composer consults its used-lists
  std::uint8_t NOTOSORT = 2;  // phrases composed; only the last is kept
  std::int16_t LOOPCHECK = 0; // lines read in a draw attempt, then the wait's ticks
  char ANYKEY = '\0';     // the key that ended the answer wait
  RandomState random;
};

}  // namespace greetpad
