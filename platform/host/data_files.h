// platform/host/: the operating system's files and clock, and the tool machine built on them.
//
// The data files of the current directory.
#pragma once

#include <memory>
#include <string_view>

#include "platform/machine.h"

namespace greetpad {

// Opens a file of the current directory for reading: the exact name first,
// then a name that differs only in letter case. On failure returns null and
// sets `error` to the run time's number for it (2 for a missing file, 5 for
// one that cannot be read or is not a regular file, 8 for one larger than
// kLargestDataFile).
struct OpenError {
  int number = 0;
  std::string_view reason;  // in plain words: "no such file", "permission denied", ...
};
std::unique_ptr<ByteSource> OpenDataFile(std::string_view name, OpenError& error);

// Opens exactly the given path for reading, with the same errors.
std::unique_ptr<ByteSource> OpenPath(std::string_view path, OpenError& error);

}  // namespace greetpad
