#include "sources/notice.h"

#include <string_view>

#include "sources/measure.h"

namespace greetpad {
namespace {

constexpr std::string_view kNoticeLines[] = {
    "This is an example of GREETPAD with a message",
    "displayed rather than a quote or trivia question.",
    "It can be up to six lines long.",
    "This also illustrates the use of sound as well as",
    "a customized message rather than a technological phrase.",
};
}  // namespace

void SetNotice(const VariantProfile& profile, DailyText& text) {
  text.HEADER = profile.HeaderText;
  text.QLINELENGTH = text.MAXLENGTH = text.ALINENO = 0;
  text.ISTRIVIA = false;
  text.QLINENO = 0;
  for (std::string_view line : kNoticeLines) {
    ++text.QLINENO;
    text.QUOTELINES[text.QLINENO] = line;
    CutAndMeasure(text.QUOTELINES[text.QLINENO], profile.ItemLineLimit, text);
  }
}

}  // namespace greetpad
