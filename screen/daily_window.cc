/*
 * Shows the text of the day in one of two ways: in a framed window sized to the text, or as plain
 * lines. Both write the item lines first, then for trivia the prompt and the wait, then the author
 * lines. A break at the wait returns at once, so the answer is not written. The window path sets
 * the console's text window to the inside of the box and leaves it so.
 */
#include "screen/daily_window.h"

#include <string>
#include <string_view>

namespace greetpad {
namespace {

constexpr int SCREENWIDTH = CellScreen::kWidth;
constexpr int SCREENHEIGHT = CellScreen::kHeight;

void BuildWindow(TextWindow& WIN3, const WindowRectangle& r, const DailyText& text, const VariantProfile& profile) {
  const AttributePair window = profile.WindowAttributes, shadow = profile.ShadowAttributes;
  WIN3.INITCUSTOM(r.WWMIN, r.WHMIN, r.WWMAX, r.WHMAX, DEFAULTCOLORSET, DEFWINDOWOPTIONS);
  WIN3.SETFRAMEATTR(window.colour, window.mono);
  WIN3.ADDHEADERCOLOR(text.HEADER, HETC, window.colour, window.mono);
  WIN3.SETTEXTATTR(window.colour, window.mono);
  WIN3.SETFRAMETYPE(DBLWINDOWFRAME);
  WIN3.ENABLEEXPLOSIONS(profile.OpeningStepMilliseconds);
  WIN3.ADDSHADOW(SHBR, SHSEETHRU);
  WIN3.SETSHADOWATTR(shadow.colour, shadow.mono, true);
  if (profile.SOUND) WIN3.WOPTIONSON(WSOUNDEFFECTS);
}

void WriteItemLines(Console& console, const WindowRectangle& r, const DailyText& text,
                    const std::string& indent) {
  const int X = (r.WWMAX - r.WWMIN - text.QLINELENGTH) / 2 - 1;
  // Row 2 leaves a blank row under the frame. The column can come out below 1: with an indent of 1
  // and QLINELENGTH equal to MAXLENGTH it is 3 / 2 - 1 = 0.
  console.GOTOXY(X < 1 ? 1 : X, 2);
  for (int I = 1; I <= text.QLINENO; ++I) {
    console.Write(indent);
    console.WriteLine(text.QUOTELINES[I]);
  }
}

// The prompt, the wait for a key or the time-out, and the prompt's row
// blanked for the answer.
Outcome AwaitAnswer(Console& console, const DailyText& text, std::string_view prompt) {
  const int prompt_row = console.WHEREY();
  const unsigned scrolls_before = console.ScrollCount();
  console.Write(" ");
  console.WriteLine(LEFTPAD(prompt, text.MAXLENGTH));
  // The row below the prompt, corrected for scrolling. A prompt written on row 5 gives 6 and row 5
  // is blanked; had the window scrolled by one, it gives 5 and row 4 is blanked.
  const int YPOSN = prompt_row - static_cast<int>(console.ScrollCount() - scrolls_before) + 1;
  if (Outcome waited = AwaitKey(console); waited.Ends()) return waited;
  console.GOTOXY(1, YPOSN - 1);
  console.CLREOL();
  return {};
}

// The line as the window shows it, without the blanks after it.
std::string_view Trimmed(std::string_view line) { return StripTrailingBlanks(line); }

}  // namespace

Outcome AwaitKey(Console& console) {
  console.WaitForKey(kAnswerWaitMilliseconds);
  // After a time-out there is no key, and the first test then keeps READKEY from being called.
  // Only a break ends the run; a key and a time-out both carry on.
  if (console.KEYPRESSED() && !console.READKEY()) return Outcome::Break();
  return {};
}

Outcome ShowDailyTextAsLines(Console& console, const DailyText& text, const VariantProfile& profile) {
  Display& display = console.machine().display;
  const std::string header(text.HEADER.View());
  const std::size_t first = header.find_first_not_of(' ');
  // A title of blanks alone gives an empty line. The trimmed view points into a temporary string
  // that lives only to the end of this statement, so it must not be stored.
  display.WriteTextLine(first == std::string::npos ? "" : Trimmed(header.substr(first)));
  const std::string indent(profile.LineIndent, ' ');
  for (int I = 1; I <= text.QLINENO; ++I) display.WriteTextLine(Trimmed(indent + std::string(text.QUOTELINES[I].View())));
  if (text.ISTRIVIA) {
    display.WriteTextLine(Trimmed(" " + std::string(LEFTPAD(profile.AnswerPrompt, text.MAXLENGTH).View())));
    if (Outcome waited = AwaitKey(console); waited.Ends()) return waited;
  }
  for (int I = 1; I <= text.ALINENO; ++I) {
    display.WriteTextLine(Trimmed(indent + std::string(LEFTPAD(text.AUTHORLINES[I], text.MAXLENGTH).View())));
  }
  return {};
}

WindowRectangle DailyWindowRectangle(const DailyText& text, int LineIndent) {
  WindowRectangle r;
  // The frame takes two rows and the inside has two more than the text. On 25 rows, 3 item lines
  // and 1 author line give rows 10 to 17: a blank row 11, text on 12 to 15, and row 16 for the
  // cursor after the last line.
  r.WHMIN = (SCREENHEIGHT - text.ALINENO - text.QLINENO - 2) / 2 + 1;
  r.WWMIN = (SCREENWIDTH - text.MAXLENGTH - 2 * LineIndent) / 2;
  r.WHMAX = r.WHMIN + text.ALINENO + text.QLINENO + 3;
  // The inside is exactly the longest line plus an indent on each side: 40 characters and an
  // indent of 2 on 80 columns give 18 to 63, with 44 cells between the frames.
  r.WWMAX = r.WWMIN + text.MAXLENGTH + 2 * LineIndent + 1;
  return r;
}

Outcome ShowDailyText(Console& console, TextWindow& WIN3, const DailyText& text, const VariantProfile& profile) {
  const WindowRectangle r = DailyWindowRectangle(text, profile.LineIndent);
  BuildWindow(WIN3, r, text, profile);
  WIN3.DRAW(console);
  // One cell in from the frame on each side, so that writing, scrolling and CLREOL leave the frame
  // alone.
  console.WINDOW(r.WWMIN + 1, r.WHMIN + 1, r.WWMAX - 1, r.WHMAX - 1);
  console.HIDDENCURSOR();
  const std::string indent(profile.LineIndent, ' ');
  WriteItemLines(console, r, text, indent);
  if (text.ISTRIVIA) {
    if (Outcome answered = AwaitAnswer(console, text, profile.AnswerPrompt); answered.Ends()) return answered;
  }
  for (int I = 1; I <= text.ALINENO; ++I) {
    console.Write(indent);
    console.WriteLine(LEFTPAD(text.AUTHORLINES[I], text.MAXLENGTH));
  }
  return {};
}

}  // namespace greetpad
