// Storing a line of the text of the day: cut to the width, then measured.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/daily_text.h"

namespace greetpad {

// Cuts the line to `limit` characters and widens MAXLENGTH and QLINELENGTH to it.
inline void CutAndMeasure(Text& line, std::uint16_t limit, DailyText& text) {
  line.Cut(limit);
  const auto length = static_cast<std::uint16_t>(line.Length());
  text.MAXLENGTH = std::max(text.MAXLENGTH, length);
  text.QLINELENGTH = std::max(text.QLINELENGTH, length);
}

}  // namespace greetpad
