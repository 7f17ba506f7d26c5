// run/: the top of the program, above every step it calls.
//
// The one straight sequence every program runs.
#pragma once

#include <string>
#include <string_view>

#include "core/profile.h"
#include "platform/machine.h"
#include "platform/outcome.h"
#include "platform/toolkit/console.h"

namespace greetpad {

// Runs the sequence bound to the profile, with the site's settings of
// greetpad.conf among the machine's files, and returns the exit status: 0
// at the end, the error number after a file error, 255 after the break key
// in the answer wait.
int RunSequence(const VariantProfile& profile, Machine machine);

// The run time's error line: "Runtime error NNN at 0000:0000.".
std::string RunTimeErrorLine(int number);
// The user's line of a run whose data file shows nothing.
inline constexpr std::string_view kNothingToShowLine = "GREETPAD: nothing to show today (see the system log)";

// The one place where a run's outcome becomes what the user sees and the
// exit status: the screen as it is, then the run-time error line or the
// message on standard output.
int ExitStatusOf(Console& console, const Outcome& outcome);

}  // namespace greetpad
