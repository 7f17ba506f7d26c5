// What every program's entry point does: the real machine and its profile,
// handed to the run sequence.
#pragma once

#include "core/profile.h"
#include "run/run_sequence.h"
#include "platform/terminal/terminal_machine.h"

namespace greetpad {

inline int RunOnTerminal(const VariantProfile& profile) {
  TerminalMachine machine;
  return RunSequence(profile, machine);
}

}  // namespace greetpad
