// Dated files: the entries dated with today's month and day.
#pragma once

#include "core/daily_text.h"
#include "core/profile.h"
#include "platform/outcome.h"
#include "platform/toolkit/console.h"
#include "platform/toolkit/text_file.h"

namespace greetpad {

inline constexpr std::uint16_t kMostDatedLines = 6;
// A dated line: four digits of month and day, one separator character, then
// the text.
inline constexpr std::size_t kDateLength = 4;
inline constexpr std::size_t kDatePrefixLength = kDateLength + 1;

// Reads the profile's dated file to its end and keeps the first six lines
// dated today, without their date. The run ends when the file cannot be
// opened or read.
Outcome ReadDatedLines(Console& console, const VariantProfile& profile, DailyText& text);

// The same on a file that is open, for the day `mmdd`. A failure to read
// ends the reading; the file's Error() tells.
void TakeDatedLines(TextFile& file, std::string_view mmdd, const VariantProfile& profile, DailyText& text);

}  // namespace greetpad
