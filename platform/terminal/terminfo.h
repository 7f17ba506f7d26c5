// The terminal's description, kept apart: its header defines macros with
// common names.
#pragma once

namespace greetpad {

struct TerminalDescription {
  bool known = false;                   // the terminfo database has TERM
  int colours = -1;                     // -1 when unknown or when the description has no count
  bool erase_keeps_background = false;  // "bce"
};

TerminalDescription DescribeTerminal(int fd);

}  // namespace greetpad
