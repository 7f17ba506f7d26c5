// The banner: a blue framed panel over rows 1 to 20 with the company's name
// plate and the two slogan lines, and the plain console state at the end.
#pragma once

#include <string_view>

#include "platform/toolkit/console.h"
#include "platform/text.h"
#include "screen/windows.h"

namespace greetpad {

// Where the cursor rests at the end: column 1 of the row under the banner.
inline constexpr int kRowUnderBanner = 21;

// Clears the screen, draws the banner and the plate, writes the company name
// and hides the cursor.
void DrawBanner(Console& console, Windows& windows, std::string_view company_name, int opening_step_milliseconds);
// Each line centred in 78 columns from column 2, on rows 7 and 8.
void WriteSlogan(Console& console, std::string_view first, std::string_view second);
// Whole-screen text window, light grey on black, normal cursor at (1, 21).
void RestoreScreen(Console& console);

}  // namespace greetpad
