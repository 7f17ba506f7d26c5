#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace greetpad {

TerminalDescription DescribeTerminal(int fd) {
  TerminalDescription description;
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return description;
  description.known = true;
  description.colours = tigetnum(const_cast<char*>("colors"));
  description.erase_keeps_background = tigetflag(const_cast<char*>("bce")) > 0;
  del_curterm(cur_term);
  return description;
}

}  // namespace greetpad
