// The run's random generator: a 32-bit linear congruential state.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace greetpad {

struct RandomState {
  std::uint32_t S = 0;
};

// A number from 0 to n - 1 (0 for n = 0). Every call advances the state once.
std::uint16_t RandomBelow(RandomState& state, std::uint16_t n);

// Low 16 bits: hour * 256 + minute; high 16 bits: second * 256 + hundredths.
void ReseedFromClock(RandomState& state, Clock& clock);

}  // namespace greetpad
