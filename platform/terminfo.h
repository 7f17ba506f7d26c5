// The terminal's description, kept apart: its header defines macros with
// common names.
#pragma once

namespace greetpad {

// The number of colours the terminal's description gives, -1 when unknown.
int TerminfoColours(int fd);

}  // namespace greetpad
