// Every program's screen in memory, whole, against its golden file.
#include <gtest/gtest.h>

#include "tests/golden_screen.h"

namespace greetpad::testing {
namespace {

TEST(Golden, EveryProgramsScreenInMemoryIsItsGoldenScreen) {
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    SCOPED_TRACE(name);
    ExpectGolden(name, Render(GoldenRunInMemory(*profile)), /*may_update=*/true);
  }
}

}  // namespace
}  // namespace greetpad::testing
