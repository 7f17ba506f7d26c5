// The fixed notice: five built-in lines to all users.
#pragma once

#include "core/daily_text.h"

namespace greetpad {

void SetNotice(DailyText& text);

}  // namespace greetpad
