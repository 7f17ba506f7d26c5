// The fixed notice to all users: the site's lines.
#pragma once

#include <string_view>
#include <vector>

#include "core/daily_text.h"
#include "core/profile.h"

namespace greetpad {

// The notice lines (at most six), cut to the profile's line limit, under its title.
void SetNotice(const VariantProfile& profile, const std::vector<std::string_view>& lines, DailyText& text);

}  // namespace greetpad
