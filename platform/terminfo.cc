/*
 * Loads TERM's description through curses, reads its colour count and frees the description again.
 */
#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

namespace greetpad {

int TerminfoColours(int fd) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return -1;
  const int colours = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  return colours;
}

}  // namespace greetpad
