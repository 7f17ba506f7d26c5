// The daily-text window: a magenta framed box centred over the banner with
// the item's title in its top edge, the item lines and, after them, the
// author lines or, behind a key press, the answer.
#pragma once

#include "core/daily_text.h"
#include "core/run_state.h"
#include "platform/toolkit/console.h"
#include "platform/toolkit/text_window.h"

namespace greetpad {

inline constexpr std::string_view kAnswerPrompt = "Press any key for the answer...";
inline constexpr int kAnswerWaitTicks = 1000;  // 999 pauses of 10 ms

struct WindowRectangle {
  int WWMIN, WHMIN, WWMAX, WHMAX;
};

// The window's rectangle, frame included, for the text and the indent.
WindowRectangle DailyWindowRectangle(const DailyText& text, int LineIndent);

// The wait for a key or the time-out; the key, if any, in ANYKEY.
void AwaitKey(Console& console, RunState& run);

// The text of the day as lines of plain text, for a display that cannot
// place its cursor: the title, the item lines, the author lines right-aligned
// as in the window; with ISTRIVIA the prompt and the wait before them.
void ShowDailyTextAsLines(Console& console, const DailyText& text, int LineIndent, RunState& run);

// Builds, draws and fills WIN3; with ISTRIVIA shows the prompt, waits for a
// key or the time-out and writes the answer in the prompt's place.
void ShowDailyText(Console& console, TextWindow& WIN3, const DailyText& text, bool SOUND,
                   int LineIndent, RunState& run);

}  // namespace greetpad
