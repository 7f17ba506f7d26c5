// greetpad-check --fix: a data file's bytes in the format the programs read.
//
// UTF-8 becomes code page 437, a lone LF or a lone CR becomes CR LF, a
// byte-order mark is dropped; nothing else changes. A file in code page 437
// keeps its bytes above 127.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace greetpad {

struct Unmappable {
  std::size_t line = 0, column = 0;  // from 1, counted in characters
  std::string character;             // its UTF-8 bytes
};

struct FixedFile {
  std::string bytes;
  bool utf8 = false;     // the file was read as UTF-8
  bool changed = false;  // the bytes differ from the file's
  std::vector<Unmappable> unmappable;  // characters without a code page 437 form: nothing may be written
};

// Whether bytes are UTF-8 as the checker sees it: a byte-order mark first,
// or bytes above 127 that all form valid UTF-8 characters.
bool LooksLikeUtf8(std::string_view bytes);

FixedFile FixDataFile(std::string_view bytes);

}  // namespace greetpad
