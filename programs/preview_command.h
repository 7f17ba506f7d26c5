// greetpad-check --date: what a data file shows on a day.
#pragma once

#include <string>

#include "core/profile.h"

namespace greetpad {

// Prints, for a dated file, the entries shown on the day `mmdd`, in order
// and as shown; for a record file, the records a first draw can show. The
// profile carries the site's counts. Returns 2 when the file cannot be
// read, else 0.
int PreviewFile(const std::string& file, const VariantProfile& profile, const std::string& mmdd);

}  // namespace greetpad
