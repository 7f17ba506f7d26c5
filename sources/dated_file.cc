#include "sources/dated_file.h"

#include "platform/toolkit/dates.h"
#include "sources/measure.h"

namespace greetpad {

void TakeDatedLines(TextFile& file, std::string_view mmdd, const VariantProfile& profile, DailyText& text) {
  text.HEADER = profile.HeaderText;
  text.ISTRIVIA = false;
  text.QLINELENGTH = text.MAXLENGTH = 0;
  text.QLINENO = 1;
  text.ALINENO = 0;
  // Only lines that begin with the day's date matter: the reader searches
  // its blocks for them rather than reading every line, to the file's end.
  // The date is told by the search itself, so the line's first four
  // characters (TEMPSTRING) need no compare of their own.
  Text LINE;
  while (file.SkipToLineStartingWith(mmdd)) {
    file.ReadLine(LINE);
    LINE.DropFront(kDatePrefixLength);
    LINE = TRIMTRAIL(LINE);
    if (text.QLINENO > kMostDatedLines) continue;
    CutAndMeasure(LINE, profile.ItemLineLimit, text);
    text.QUOTELINES[text.QLINENO] = LINE;
    ++text.QLINENO;
  }
  --text.QLINENO;
  // A day without entries shows the site's line for it, as its one entry.
  if (text.QLINENO == 0 && !profile.NoneLine.empty()) {
    Text none(profile.NoneLine);
    CutAndMeasure(none, profile.ItemLineLimit, text);
    text.QUOTELINES[1] = none;
    text.QLINENO = 1;
  }
}

Outcome ReadDatedLines(Console& console, const VariantProfile& profile, DailyText& text) {
  const Text TODAYDATE = TODAYSTRING(console.machine().clock, "mmdd");
  TextFile EVENTFILE(console.machine().files);
  if (EVENTFILE.Open(profile.DataFileName)) TakeDatedLines(EVENTFILE, TODAYDATE.View(), profile, text);
  if (EVENTFILE.Error()) return Outcome::RunTimeError(EVENTFILE.Error().number);
  EVENTFILE.Close();
  return {};
}

}  // namespace greetpad
