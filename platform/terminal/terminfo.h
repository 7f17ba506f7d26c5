// The terminal's description from the compiled terminfo database, and the
// character set that the locale names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
  std::string enable_line_drawing;  // "enacs": sent once before the set is first entered
};

// A capability as it may be sent: its delay codes ("$<2>", "$<5*/>") taken
// out, as no terminal of today needs the pause.
std::string WithoutDelays(std::string_view capability);
// The line-drawing strings as the programs send them: without delays, and
// only where every one of them is short and made of the controls that
// switch character sets (SO, SI, ESC ( 0 and the like, ESC [ 11 m); the
// pairs printable ASCII. Otherwise the description counts as having no
// line drawing, and frames go as + - |.
void KeepSafeLineDrawing(TerminalDescription& description);

// Reads TERM's compiled description, where the environment's TERMINFO,
// ~/.terminfo and TERMINFO_DIRS and then the system's directories say, and
// takes only the few capabilities used.
TerminalDescription DescribeTerminal();

// The directories searched, in order, without repeats.
std::vector<std::string> TerminfoDirectories();

// One compiled description (either number width); false where the bytes are
// not one.
bool ParseTerminfo(std::string_view entry, TerminalDescription& description);

// The character set of the locale that the environment names for LC_CTYPE
// (LC_ALL, else LC_CTYPE, else LANG): UTF-8 only where the name says so, as
// in "C.UTF-8" or "de_DE.utf8@euro".
bool LocaleIsUtf8();
bool LocaleNameIsUtf8(std::string_view name);

}  // namespace greetpad
