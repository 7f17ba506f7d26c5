// The system's terminfo library's reading of a description, for comparing
// with the programs' own reader. Kept apart: its header defines macros with
// common names.
#pragma once

#include <optional>
#include <string>

#include "platform/terminal/terminfo.h"

namespace greetpad::testing {

// Nothing where the library does not find or cannot read TERM.
std::optional<TerminalDescription> SystemLibraryDescription(const std::string& term);

}  // namespace greetpad::testing
