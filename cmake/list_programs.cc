// Prints every program's name after "greetpad-", one a line: how the build
// learns the list of programs from the profiles themselves.
#include <cstdio>

#include "core/profile.h"

int main() {
  constexpr std::string_view kPrefix = "greetpad-";
  for (const greetpad::VariantProfile* profile : greetpad::kAllProfiles) {
    const std::string_view name = profile->ProgramName.substr(kPrefix.size());
    std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
  }
}
