// platform/host/: the operating system's files and clock, and the writes that must not be cut short.
//
// The data files: of the current directory, or by path.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace greetpad {

// The data files of the current directory: the exact name first, then a
// name that differs only in letter case. A failure is the run time's number
// for it (2 for a missing file, 5 for one that cannot be read or is not a
// regular file, 8 for one larger than kLargestDataFile) with its reason.
class CurrentDirectoryFiles : public Files {
 public:
  std::unique_ptr<ByteSource> OpenForReading(std::string_view name, FileError& error) override;
  std::uint32_t User() override;
};

// Files by exactly the path given, with the same errors. A path of any
// length works: it is followed a directory at a time.
class PathFiles : public Files {
 public:
  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, FileError& error) override;
  std::uint32_t User() override;
};

// Who owns a path and may write it, as stat tells (links followed).
struct PathAccess {
  std::string path;
  bool directory = false;
  FileAccess access;
  std::string owner_name;  // empty where the user database has none
};
// The path made absolute and each directory above it, from the root down
// to the path itself; what cannot be looked at is left out.
std::vector<PathAccess> AccessAlong(std::string_view path);
// The user that runs this program.
std::uint32_t RunningUser();

// The path of the file the programs open by `name` in `directory`: the
// exact name, else one that differs only in letter case; empty for none.
std::string DataFileIn(const std::string& directory, std::string_view name);

// The names in `directory` that differ from `name` only in letter case
// (the exact one too), in byte order.
std::vector<std::string> NamesIgnoringCase(const std::string& directory, std::string_view name);

// Whether the path is a directory, or a regular file (following links).
bool IsDirectory(std::string_view path);
bool IsRegularFile(std::string_view path);
// Whether anything stands at the path: a file of any kind, or a link,
// dangling or looping ones too.
bool PathExists(std::string_view path);

// The directory a path's last part stands in, opened, and that part's name;
// with `follow_link`, a symbolic link there is followed to the file it
// leads to. -1 with errno set when a directory on the way cannot be opened.
int OpenDirectoryOf(std::string_view path, bool follow_link, std::string& name);

}  // namespace greetpad
