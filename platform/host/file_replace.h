// Replacing a file's contents safely: the new bytes go to a temporary file
// in the same directory, are flushed to the disk, take the old file's mode
// and owner and are renamed over it, so the file is at every moment either
// wholly the old or wholly the new. A symbolic link stays a link: the file
// it leads to is replaced.
#pragma once

#include <string>
#include <string_view>

namespace greetpad {

// False, with the reason in plain words, when the file cannot be replaced;
// the file is then as it was and no temporary file is left.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& reason);

}  // namespace greetpad
