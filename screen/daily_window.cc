#include "screen/daily_window.h"

#include <string>
#include <string_view>

namespace greetpad {
namespace {

constexpr int SCREENWIDTH = CellScreen::kWidth;
constexpr int SCREENHEIGHT = CellScreen::kHeight;
constexpr Attribute kWindowAttribute = 95;  // white on magenta
constexpr Attribute kMonoWindow = 7;

void BuildWindow(TextWindow& WIN3, const WindowRectangle& r, const DailyText& text, bool SOUND) {
  WIN3.INITCUSTOM(r.WWMIN, r.WHMIN, r.WWMAX, r.WHMAX, DEFAULTCOLORSET, DEFWINDOWOPTIONS);
  WIN3.SETFRAMEATTR(kWindowAttribute, kMonoWindow);
  WIN3.ADDHEADERCOLOR(text.HEADER, HETC, kWindowAttribute, kMonoWindow);
  WIN3.SETTEXTATTR(kWindowAttribute, kMonoWindow);
  WIN3.SETFRAMETYPE(DBLWINDOWFRAME);
  WIN3.ENABLEEXPLOSIONS(5);
  WIN3.ADDSHADOW(SHBR, SHSEETHRU);
  WIN3.SETSHADOWATTR(7, 119, true);
  if (SOUND) WIN3.WOPTIONSON(WSOUNDEFFECTS);
}

void WriteItemLines(Console& console, const WindowRectangle& r, const DailyText& text,
                    const std::string& indent) {
  const int X = (r.WWMAX - r.WWMIN - text.QLINELENGTH) / 2 - 1;
  console.GOTOXY(X < 1 ? 1 : X, 2);
  for (int I = 1; I <= text.QLINENO; ++I) {
    console.Write(indent);
    console.WriteLine(text.QUOTELINES[I]);
  }
}

// The prompt, the wait for a key or the time-out, and the prompt's row
// blanked for the answer.
void AwaitAnswer(Console& console, const DailyText& text, RunState& run) {
  const int prompt_row = console.WHEREY();
  const unsigned scrolls_before = console.ScrollCount();
  console.Write(" ");
  console.WriteLine(LEFTPAD(kAnswerPrompt, text.MAXLENGTH));
  const int YPOSN = prompt_row - static_cast<int>(console.ScrollCount() - scrolls_before) + 1;
  AwaitKey(console, run);
  console.GOTOXY(1, YPOSN - 1);
  console.CLREOL();
}

// The line as the window shows it, without the blanks after it.
std::string Trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

void AwaitKey(Console& console, RunState& run) {
  run.LOOPCHECK = 1;
  do {
    ++run.LOOPCHECK;
    console.DELAY(10);
  } while (run.LOOPCHECK != kAnswerWaitTicks && !console.KEYPRESSED());
  if (console.KEYPRESSED()) run.ANYKEY = console.READKEY();
}

void ShowDailyTextAsLines(Console& console, const DailyText& text, int LineIndent, RunState& run) {
  Display& display = console.machine().display;
  const std::string header(text.HEADER.View());
  const std::size_t first = header.find_first_not_of(' ');
  display.WriteTextLine(first == std::string::npos ? "" : Trimmed(header.substr(first)));
  const std::string indent(LineIndent, ' ');
  for (int I = 1; I <= text.QLINENO; ++I) display.WriteTextLine(Trimmed(indent + std::string(text.QUOTELINES[I].View())));
  if (text.ISTRIVIA) {
    display.WriteTextLine(Trimmed(" " + std::string(LEFTPAD(kAnswerPrompt, text.MAXLENGTH).View())));
    AwaitKey(console, run);
  }
  for (int I = 1; I <= text.ALINENO; ++I) {
    display.WriteTextLine(Trimmed(indent + std::string(LEFTPAD(text.AUTHORLINES[I], text.MAXLENGTH).View())));
  }
}

WindowRectangle DailyWindowRectangle(const DailyText& text, int LineIndent) {
  WindowRectangle r;
  r.WHMIN = (SCREENHEIGHT - text.ALINENO - text.QLINENO - 2) / 2 + 1;
  r.WWMIN = (SCREENWIDTH - text.MAXLENGTH - 2 * LineIndent) / 2;
  r.WHMAX = r.WHMIN + text.ALINENO + text.QLINENO + 3;
  r.WWMAX = r.WWMIN + text.MAXLENGTH + 2 * LineIndent + 1;
  return r;
}

void ShowDailyText(Console& console, TextWindow& WIN3, const DailyText& text, bool SOUND,
                   int LineIndent, RunState& run) {
  const WindowRectangle r = DailyWindowRectangle(text, LineIndent);
  BuildWindow(WIN3, r, text, SOUND);
  WIN3.DRAW(console);
  console.WINDOW(r.WWMIN + 1, r.WHMIN + 1, r.WWMAX - 1, r.WHMAX - 1);
  console.HIDDENCURSOR();
  const std::string indent(LineIndent, ' ');
  WriteItemLines(console, r, text, indent);
  if (text.ISTRIVIA) AwaitAnswer(console, text, run);
  for (int I = 1; I <= text.ALINENO; ++I) {
    console.Write(indent);
    console.WriteLine(LEFTPAD(text.AUTHORLINES[I], text.MAXLENGTH));
  }
}

}  // namespace greetpad
