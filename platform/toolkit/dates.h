// The toolkit's date formatting.
#pragma once

#include <string_view>

#include "platform/machine.h"
#include "platform/text.h"

namespace greetpad {

// Today's date in a picture: a run of "m", "d" or "y" becomes the month, the
// day or the year with leading zeros to the run's length; other characters
// stand as they are. "mmdd" gives four digits.
Text TODAYSTRING(Clock& clock, std::string_view picture);

}  // namespace greetpad
