// The terminal's description, kept apart: its header defines macros with
// common names.
#pragma once

namespace greetpad {

struct TerminalDescription {
  int colours = -1;                     // -1 when the description is unknown
  bool erase_keeps_background = false;  // "bce"
};

TerminalDescription DescribeTerminal(int fd);

}  // namespace greetpad
