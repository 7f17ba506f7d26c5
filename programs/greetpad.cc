// The one program file of GREETPAD: it runs as the name it was started by,
// one of the programs of core/profile.h with its profile and the real
// machine, or greetpad-check. Arguments of the seven are ignored.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/profile.h"
#include "platform/text.h"
#include "platform/host/data_files.h"
#include "platform/host/local_clock.h"
#include "platform/terminal/terminal_machine.h"
#include "programs/check_command.h"
#include "run/run_sequence.h"

namespace {

int RunOnTerminal(const greetpad::VariantProfile& profile) {
  greetpad::TerminalMachine terminal;
  greetpad::LocalClock clock;
  greetpad::CurrentDirectoryFiles files;
  return greetpad::RunSequence(profile, {terminal, clock, terminal, terminal, files});
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view name = greetpad::BaseName(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  if (name == "greetpad-check") return greetpad::CheckCommand(argc, argv);
  for (const greetpad::VariantProfile* profile : greetpad::kAllProfiles) {
    if (name == profile->ProgramName) return RunOnTerminal(*profile);
  }
  std::string names;
  for (const greetpad::VariantProfile* profile : greetpad::kAllProfiles) names += std::string(profile->ProgramName) + ", ";
  std::fprintf(stderr, "greetpad: started as \"%.*s\"; run it by one of its names: %sor greetpad-check\n",
               static_cast<int>(name.size()), name.data(), names.c_str());
  return 2;
}
