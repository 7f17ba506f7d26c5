// When a pause ends. Pauses keep to a schedule: each one ends a given time
// after the end of the one before, so the time spent drawing between them,
// and the sleep's own lateness, do not add up over an animation. A run that
// has fallen further behind than one pause starts a fresh schedule.
#pragma once

namespace greetpad {

// `previous_end` is when the last pause ended (0 before the first), `now`
// when this one starts; all in nanoseconds of one clock.
constexpr long long PauseEnd(long long previous_end, long long now, long long length) {
  const bool fresh = previous_end == 0 || now > previous_end + length;
  return (fresh ? now : previous_end) + length;
}

}  // namespace greetpad
