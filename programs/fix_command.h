// greetpad-check --fix: a file rewritten into the programs' format.
#pragma once

#include <string>

#include "programs/check_options.h"

namespace greetpad {

// As `profile` reads it (--wrap rewraps the records of a record file).
// 0 when the file is in the programs' format now, 1 when a character keeps
// it from being rewritten, 2 when it cannot or must not be read or written.
int FixFile(const std::string& file, const CheckOptions& options, const VariantProfile& profile);

}  // namespace greetpad
