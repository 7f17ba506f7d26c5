// The text of the day as a source hands it to the daily-text window.
#pragma once

#include <cstdint>

#include "platform/one_based.h"
#include "platform/text.h"

namespace greetpad {

struct DailyText {
  static constexpr std::size_t kLines = 12;

  Text HEADER;                          // window title, blanks around it
  OneBased<Text, kLines> QUOTELINES;    // the item lines in display order
  std::uint16_t QLINENO = 0;            // valid QUOTELINES entries
  OneBased<Text, kLines> AUTHORLINES;   // separator line and the lines after it
  std::uint16_t ALINENO = 0;            // valid AUTHORLINES entries
  std::uint16_t MAXLENGTH = 0;          // the width the window is built for
  std::uint16_t QLINELENGTH = 0;        // sets the first item line's start column
  bool ISTRIVIA = false;                // author lines wait behind the answer prompt
};

}  // namespace greetpad
