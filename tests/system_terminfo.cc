/*
 * Loads one terminal description through the curses library and copies its capabilities out before
 * releasing it.
 */
#include "tests/system_terminfo.h"

#include <curses.h>
#include <term.h>

#include <algorithm>

namespace greetpad::testing {
namespace {

std::string StringCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // Null means absent and -1 means not a string capability; both become empty.
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? std::string() : std::string(value);
}

}  // namespace

std::optional<TerminalDescription> SystemLibraryDescription(const std::string& term) {
  int error = 0;
  // With an error pointer given, setupterm returns on failure instead of ending the process.
  if (setupterm(term.c_str(), -1, &error) != OK) return std::nullopt;
  TerminalDescription description;
  description.term_set = description.known = true;
  description.cursor_addressing = !StringCapability("cup").empty();
  // tigetnum's -2, for a non-numeric name, is folded into -1.
  description.colours = std::max(-1, tigetnum(const_cast<char*>("colors")));
  description.erase_keeps_background = tigetflag(const_cast<char*>("bce")) > 0;
  description.line_drawing_pairs = StringCapability("acsc");
  description.enter_line_drawing = StringCapability("smacs");
  description.leave_line_drawing = StringCapability("rmacs");
  del_curterm(cur_term);
  return description;
}

}  // namespace greetpad::testing
