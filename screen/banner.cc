/*
 * Paints the screen in layers: the blue banner, the plate over it, the company name on the plate
 * and, in a later call, the two slogan lines below. DrawBanner has to run before WriteSlogan,
 * because it clears the screen and draws the panel the slogan stands on. RestoreScreen resets the
 * console settings and leaves the picture as it is.
 */
#include "screen/banner.h"

namespace greetpad {
namespace {

struct Rectangle {
  int x1, y1, x2, y2;
};
constexpr Rectangle kBanner{1, 1, 80, 20};
constexpr Rectangle kPlate{16, 3, 65, 5};
// The text areas lie one cell inside the frames.
constexpr int kPlateTextColumn = kPlate.x1 + 1, kPlateTextRow = kPlate.y1 + 1;
// Both frame columns are left out: 65 - 16 - 1 = 48 cells.
constexpr int kPlateTextWidth = kPlate.x2 - kPlate.x1 - 1;
constexpr int kBannerTextColumn = kBanner.x1 + 1;
constexpr int kBannerTextWidth = kBanner.x2 - kBanner.x1 - 1;
constexpr int kSloganRow = 7;
// Ties the header's row to the frame, 20 + 1 = 21, so a change to only one of them does not
// compile.
static_assert(kRowUnderBanner == kBanner.y2 + 1);

constexpr Attribute kMonoPlain = 112;
constexpr Attribute kSloganAttribute = 30;    // yellow on blue
constexpr Attribute kNameAttribute = 112;     // black on light grey

void BuildBannerWindow(TextWindow& window, int opening_step_milliseconds) {
  window.INITCUSTOM(kBanner.x1, kBanner.y1, kBanner.x2, kBanner.y2, DEFAULTCOLORSET, DEFWINDOWOPTIONS);
  window.SETFRAMEATTR(31, kMonoPlain);
  window.SETTEXTATTR(23, kMonoPlain);
  window.SETFRAMETYPE(DBLWINDOWFRAME);
  window.ENABLEEXPLOSIONS(opening_step_milliseconds);
}

void BuildPlateWindow(TextWindow& window, int opening_step_milliseconds) {
  window.INITCUSTOM(kPlate.x1, kPlate.y1, kPlate.x2, kPlate.y2, DEFAULTCOLORSET, DEFWINDOWOPTIONS);
  window.SETFRAMEATTR(116, kMonoPlain);
  window.SETTEXTATTR(112, kMonoPlain);
  window.SETFRAMETYPE(DBLWINDOWFRAME);
  window.ENABLEEXPLOSIONS(opening_step_milliseconds);
  window.ADDSHADOW(SHBR, SHOVERWRITE);
  window.SETSHADOWATTR(0, 119, true);
}

}  // namespace

void DrawBanner(Console& console, Windows& windows, std::string_view company_name, int opening_step_milliseconds) {
  console.TEXTBACKGROUND(0);
  console.CLRSCR();
  BuildBannerWindow(windows.WIN1, opening_step_milliseconds);
  BuildPlateWindow(windows.WIN2, opening_step_milliseconds);
  // The plate lies inside the banner, so the banner must be drawn first or it would cover the
  // plate.
  windows.WIN1.DRAW(console);
  windows.WIN2.DRAW(console);
  const Text LINE = company_name;
  // Half the spare width, with an odd cell going to the left: 10 characters give (49 - 10) / 2 =
  // 19, so the name starts in column 36.
  const int POSN = (kPlateTextWidth + 1 - static_cast<int>(LINE.Length())) / 2;
  console.FASTWRITE(LINE, kPlateTextRow, POSN + kPlateTextColumn, kNameAttribute);
  console.HIDDENCURSOR();
}

void WriteSlogan(Console& console, std::string_view first, std::string_view second) {
  console.FASTWRITE(CENTER(first, kBannerTextWidth), kSloganRow, kBannerTextColumn, kSloganAttribute);
  console.FASTWRITE(CENTER(second, kBannerTextWidth), kSloganRow + 1, kBannerTextColumn, kSloganAttribute);
}

void RestoreScreen(Console& console) {
  // ShowDailyText leaves the text window narrowed to the inside of its box.
  console.WINDOW(1, 1, CellScreen::kWidth, CellScreen::kHeight);
  console.TEXTCOLOR(7);
  console.TEXTBACKGROUND(0);
  console.NORMALCURSOR();
  console.GOTOXYABS(1, kRowUnderBanner);
}

}  // namespace greetpad
