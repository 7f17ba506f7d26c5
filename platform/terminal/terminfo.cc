#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace greetpad {
namespace {

// A string capability, empty where the description has none.
std::string StringCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? std::string() : std::string(value);
}

}  // namespace

TerminalDescription DescribeTerminal(int fd) {
  TerminalDescription description;
  const char* term = std::getenv("TERM");
  description.term_set = term != nullptr && term[0] != '\0';
  description.cursor_addressing = description.term_set;
  int error = 0;
  if (!description.term_set || setupterm(nullptr, fd, &error) != OK) return description;
  description.known = true;
  description.cursor_addressing = !StringCapability("cup").empty();
  description.colours = tigetnum(const_cast<char*>("colors"));
  description.erase_keeps_background = tigetflag(const_cast<char*>("bce")) > 0;
  description.line_drawing_pairs = StringCapability("acsc");
  description.enter_line_drawing = StringCapability("smacs");
  description.leave_line_drawing = StringCapability("rmacs");
  del_curterm(cur_term);
  return description;
}

}  // namespace greetpad
