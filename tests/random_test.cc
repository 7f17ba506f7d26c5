/*
 * Holds the generator to fixed numbers, so that a run can be repeated from its seed. The draw
 * tests start from a known state and compare both the number returned and the state left behind;
 * the reseed tests set a simulated clock and compare the states made from it.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/memory/memory_machine.h"

namespace greetpad {
namespace {

struct DrawCase {
  std::uint32_t state;
  std::uint16_t n;
  std::uint32_t next_state;
  std::uint16_t value;
};

TEST(RandomBelow, AdvancesTheStateOnceAndScalesIntoTheRange) {
  // The rows fit next_state = state * 134775813 + 1 modulo 2^32 and value = next_state * n / 2^32
  // rounded down: 2335298922 * 66 / 2^32 is about 35.9, so 35.
  const DrawCase cases[] = {
      {0, 10, 1, 0},
      {1, 10, 134775814u, 0},
      {0xFFFFFFFFu, 100, 4160191484u, 96},
      {123456789u, 66, 2335298922u, 35},
      {0x80000000u, 0, 0x80000001u, 0},  // n = 0 gives 0 and still advances
  };
  for (const DrawCase& c : cases) {
    RandomState random{c.state};
    EXPECT_EQ(RandomBelow(random, c.n), c.value) << c.state;
    EXPECT_EQ(random.S, c.next_state) << c.state;
  }
}

TEST(RandomBelow, ASequenceOfDrawsFromOneSeed) {
  RandomState random{42};
  std::vector<std::uint16_t> drawn;
  for (int i = 0; i < 8; ++i) drawn.push_back(RandomBelow(random, 7));
  EXPECT_EQ(drawn, (std::vector<std::uint16_t>{2, 6, 1, 1, 0, 5, 5, 0}));
  EXPECT_EQ(random.S, 1705058u);
}

TEST(ReseedFromClock, PacksTheTimeOfDayIntoTheState) {
  MemoryMachine machine;
  machine.SetClock({12, 34, 56, 78});
  RandomState random;
  ReseedFromClock(random, machine);
  EXPECT_EQ(random.S, 944639010u);  // 56 * 256 + 78 in the high half, 12 * 256 + 34 in the low
}

TEST(ReseedFromClock, TwoReseedsAtTheSameMomentGiveTheSameState) {
  MemoryMachine machine;
  machine.SetClock({8, 0, 1, 5});
  RandomState first, second;
  ReseedFromClock(first, machine);
  ReseedFromClock(second, machine);
  EXPECT_EQ(first.S, second.S);
  // The state holds nothing finer than hundredths, so the clock must move before a reseed can
  // differ.
  machine.Pause(10);
  ReseedFromClock(second, machine);
  EXPECT_NE(first.S, second.S);
}

}  // namespace
}  // namespace greetpad
