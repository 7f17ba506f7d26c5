// The terminal's description, kept apart: its header defines macros with
// common names.
#pragma once

#include <string>

namespace greetpad {

struct TerminalDescription {
  bool term_set = false;                // TERM is in the environment and not empty
  bool known = false;                   // the terminfo database has TERM
  bool cursor_addressing = false;       // "cup"; taken for granted where TERM is unknown
  int colours = -1;                     // -1 when unknown or when the description has no count
  bool erase_keeps_background = false;  // "bce"
  // The line-drawing set: the pairs of "acsc" and the strings that enter and
  // leave it ("smacs", "rmacs"); empty where the description has none.
  std::string line_drawing_pairs, enter_line_drawing, leave_line_drawing;
};

// Reads only the few capabilities used, once.
TerminalDescription DescribeTerminal(int fd);

}  // namespace greetpad
