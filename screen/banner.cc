#include "screen/banner.h"

namespace greetpad {
namespace {

constexpr Attribute kMonoPlain = 112;
constexpr Attribute kSloganAttribute = 30;    // yellow on blue
constexpr Attribute kNameAttribute = 112;     // black on light grey

void BuildBannerWindow(TextWindow& window) {
  window.INITCUSTOM(1, 1, 80, 20, DEFAULTCOLORSET, DEFWINDOWOPTIONS);
  window.SETFRAMEATTR(31, kMonoPlain);
  window.SETTEXTATTR(23, kMonoPlain);
  window.SETFRAMETYPE(DBLWINDOWFRAME);
  window.ENABLEEXPLOSIONS(5);
}

void BuildPlateWindow(TextWindow& window) {
  window.INITCUSTOM(16, 3, 65, 5, DEFAULTCOLORSET, DEFWINDOWOPTIONS);
  window.SETFRAMEATTR(116, kMonoPlain);
  window.SETTEXTATTR(112, kMonoPlain);
  window.SETFRAMETYPE(DBLWINDOWFRAME);
  window.ENABLEEXPLOSIONS(5);
  window.ADDSHADOW(SHBR, SHOVERWRITE);
  window.SETSHADOWATTR(0, 119, true);
}

}  // namespace

void DrawBanner(Console& console, Windows& windows, Text& LINE) {
  console.TEXTBACKGROUND(0);
  console.CLRSCR();
  BuildBannerWindow(windows.WIN1);
  BuildPlateWindow(windows.WIN2);
  windows.WIN1.DRAW(console);
  windows.WIN2.DRAW(console);
  LINE = kCompanyName;
  const int POSN = (49 - static_cast<int>(LINE.Length())) / 2;
  console.FASTWRITE(LINE, 4, POSN + 17, kNameAttribute);
  console.HIDDENCURSOR();
}

void WriteSlogan(Console& console, std::string_view first, std::string_view second) {
  console.FASTWRITE(CENTER(first, 78), 7, 2, kSloganAttribute);
  console.FASTWRITE(CENTER(second, 78), 8, 2, kSloganAttribute);
}

void RestoreScreen(Console& console) {
  console.WINDOW(1, 1, 80, 25);
  console.TEXTCOLOR(7);
  console.TEXTBACKGROUND(0);
  console.NORMALCURSOR();
  console.GOTOXYABS(1, 21);
}

}  // namespace greetpad
