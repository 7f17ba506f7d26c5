/*
 * Fills the text of the day with the site's fixed lines, cutting and measuring each one in place.
 */
#include "sources/notice.h"

#include <string_view>

#include "sources/measure.h"

namespace greetpad {

void SetNotice(const VariantProfile& profile, const std::vector<std::string_view>& lines, DailyText& text) {
  text.HEADER = profile.HeaderText;
  text.QLINELENGTH = text.MAXLENGTH = text.ALINENO = 0;
  text.ISTRIVIA = false;
  text.QLINENO = 0;
  for (std::string_view line : lines) {
    // Counted up before the store, as the lines are numbered from 1.
    ++text.QLINENO;
    text.QUOTELINES[text.QLINENO] = line;
    CutAndMeasure(text.QUOTELINES[text.QLINENO], profile.ItemLineLimit, text);
  }
}

}  // namespace greetpad
