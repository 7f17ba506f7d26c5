// The installed setup as the login snippet reads it: the defaults file's
// choice of program and data directory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "platform/host/data_files.h"

namespace greetpad {

// The snippet's defaults file, read as data by the login snippet's own
// rule: KEY=value lines (after "export " too), the value one word or in
// single or double quotes, taken as written; a comment after a blank; "#"
// lines and blank lines; a CR at a line's end dropped. Two keys matter, the
// last line of each wins, and a line of any other form is passed over.
struct DefaultsFile {
  std::string program = "none";  // GREETPAD=
  std::size_t program_line = 0;
  std::string data;  // GREETPAD_DATA=, empty when not set
  std::size_t data_line = 0;
  struct PassedOver {
    std::size_t line;
    bool other_key;  // a KEY=value line of another key, rather than no such line
    std::string why;
  };
  std::vector<PassedOver> passed_over;
};
DefaultsFile ParseDefaults(std::string_view text);

// The programs a login runs by the defaults file's choice: none for
// "none", the rotation's for "weekday", else the one it names. False when
// the choice names no program.
bool ProgramsChosen(std::string_view choice, std::string_view rotation, std::vector<const VariantProfile*>& chosen);

// The defaults file's findings: a choice that names no program, a data
// directory that is not one (as `is_directory` tells).
FileReport CheckDefaults(std::string_view name, const DefaultsFile& defaults, std::string_view rotation,
                         bool data_is_directory);

// The commands that leave a path to root or `user` alone: chown root, chmod
// go-w; empty when it needs neither.
std::string MendOfAccess(std::string_view path, const FileAccess& access, std::uint32_t user, bool directory);

// Adds to `report` an error for each path of `along` (a path and the
// directories above it) that someone besides root and `user` could change:
// one owned by another user, or writable by group or others (a directory
// without its sticky bit). A path in `reported` is passed over; each one
// reported is added to it.
void AddAccessFindings(FileReport& report, const std::vector<PathAccess>& along, std::uint32_t user,
                       std::vector<std::string>& reported);

}  // namespace greetpad
