// run/: the top of the program, above every step it calls.
//
// The one straight sequence every program runs.
#pragma once

#include "core/profile.h"
#include "platform/machine.h"

namespace greetpad {

// Runs the sequence bound to the profile, with the site's settings of
// greetpad.conf among the machine's files, and returns the exit status: 0 at the end, the error number after a file error, 255 after
// the break key in the answer wait.
int RunSequence(const VariantProfile& profile, Machine machine);

}  // namespace greetpad
