/*
 * Checks how PauseEnd turns the end of the last pause, the present time and a length into the end
 * of the next pause.
 */
#include "platform/terminal/pause_schedule.h"

#include <gtest/gtest.h>

namespace greetpad {
namespace {

constexpr long long kMs = 1000000;

TEST(PauseSchedule, EachPauseEndsALengthAfterTheLastUnlessFarBehind) {
  // At 1020 the due end 1015 + 5 = 1020 still stands; at 1026 the due end 1025 has passed, so the
  // pause counts from now: 1031.
  const struct {
    const char* name;
    long long previous_end, now, length, end;
  } cases[] = {
      {"the first pause starts the schedule", 0, 1000 * kMs, 5 * kMs, 1005 * kMs},
      {"drawing took 2 ms: the pause is shorter", 1005 * kMs, 1007 * kMs, 5 * kMs, 1010 * kMs},
      {"a wake 4 ms late is made up", 1010 * kMs, 1014 * kMs, 5 * kMs, 1015 * kMs},
      {"exactly one pause behind still catches up", 1015 * kMs, 1020 * kMs, 5 * kMs, 1020 * kMs},
      {"further behind: a fresh schedule", 1020 * kMs, 1026 * kMs, 5 * kMs, 1031 * kMs},
      {"a long pause after short ones", 1031 * kMs, 1032 * kMs, 10 * kMs, 1041 * kMs},
  };
  for (const auto& c : cases) EXPECT_EQ(PauseEnd(c.previous_end, c.now, c.length), c.end) << c.name;
}

}  // namespace
}  // namespace greetpad
