/*
 * Draws numbers by stepping a 32-bit state, which the clock's time of day can replace.
 */
#include "core/random.h"

namespace greetpad {

std::uint16_t RandomBelow(RandomState& state, std::uint16_t n) {
  state.S = state.S * 134775813u + 1u;
  // The product's upper 32 bits stay below n: S = 0x80000000 and n = 10 give 5.
  return static_cast<std::uint16_t>((static_cast<std::uint64_t>(state.S) * n) >> 32);
}

void ReseedFromClock(RandomState& state, Clock& clock) {
  const TimeOfDay now = clock.Now();
  const std::uint32_t low = static_cast<std::uint32_t>(now.hour * 256 + now.minute) & 0xFFFF;
  const std::uint32_t high = static_cast<std::uint32_t>(now.second * 256 + now.hundredths) & 0xFFFF;
  state.S = (high << 16) | low;
}

}  // namespace greetpad
