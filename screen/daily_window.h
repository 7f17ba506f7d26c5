// The daily-text window: a framed box centred over the banner, in the
// profile's colours, with the item's title in its top edge, the item lines
// and, after them, the author lines or, behind a key press, the answer.
#pragma once

#include "core/daily_text.h"
#include "core/profile.h"
#include "platform/outcome.h"
#include "platform/toolkit/console.h"
#include "platform/toolkit/text_window.h"

namespace greetpad {

// About ten seconds: as long as the 999 looks for a key, 10 ms apart, that
// the wait once took.
inline constexpr int kAnswerWaitMilliseconds = 9990;

struct WindowRectangle {
  int WWMIN, WHMIN, WWMAX, WHMAX;
};

// The window's rectangle, frame included, for the text and the indent.
WindowRectangle DailyWindowRectangle(const DailyText& text, int LineIndent);

// The wait for a key or the time-out; the key, if any, is read and not
// used. The break key at the read ends the run.
Outcome AwaitKey(Console& console);

// The text of the day as lines of plain text, for a display that cannot
// place its cursor: the title, the item lines, the author lines right-aligned
// as in the window; with ISTRIVIA the prompt and the wait before them.
Outcome ShowDailyTextAsLines(Console& console, const DailyText& text, const VariantProfile& profile);

// Builds, draws and fills WIN3 as the profile has it; with ISTRIVIA shows
// the prompt, waits for a key or the time-out and writes the answer in the
// prompt's place.
Outcome ShowDailyText(Console& console, TextWindow& WIN3, const DailyText& text, const VariantProfile& profile);

}  // namespace greetpad
