// The fixed notice: five built-in lines to all users.
#pragma once

#include "core/daily_text.h"
#include "core/profile.h"

namespace greetpad {

// The notice lines, cut to the profile's line limit, under its title.
void SetNotice(const VariantProfile& profile, DailyText& text);

}  // namespace greetpad
