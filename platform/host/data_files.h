// platform/host/: the operating system's files and clock, and the tool machine built on them.
//
// The data files of the current directory.
#pragma once

#include <memory>
#include <string>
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

// Opens exactly the given path for reading, with the same errors. A path
// of any length works: it is followed a directory at a time.
std::unique_ptr<ByteSource> OpenPath(std::string_view path, OpenError& error);

// The directory a path's last part stands in, opened, and that part's name;
// with `follow_link`, a symbolic link there is followed to the file it
// leads to. -1 with errno set when a directory on the way cannot be opened.
int OpenDirectoryOf(std::string_view path, bool follow_link, std::string& name);

}  // namespace greetpad
