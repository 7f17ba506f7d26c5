// The fixed notice to all users: the site's lines, set at build.
#pragma once

#include "core/daily_text.h"
#include "core/profile.h"

namespace greetpad {

// The notice lines, cut to the profile's line limit, under its title.
void SetNotice(const VariantProfile& profile, DailyText& text);

}  // namespace greetpad
