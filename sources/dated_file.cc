#include "sources/dated_file.h"

#include "platform/toolkit/dates.h"
#include "sources/measure.h"

namespace greetpad {

void TakeDatedLines(TextFile& file, std::string_view mmdd, const VariantProfile& profile, RunState& run,
                    DailyText& text) {
  text.HEADER = profile.HeaderText;
  text.ISTRIVIA = false;
  text.QLINELENGTH = text.MAXLENGTH = 0;
  text.QLINENO = 1;
  text.ALINENO = 0;
  // Only lines that begin with the day's date matter: the reader searches
  // its blocks for them rather than reading every line, to the file's end.
  while (file.SkipToLineStartingWith(mmdd)) {
    file.ReadLine(run.LINE);
    run.TEMPSTRING = run.LINE.View().substr(0, kDateLength);
    run.LINE.DropFront(kDatePrefixLength);
    run.LINE = TRIMTRAIL(run.LINE);
    if (text.QLINENO > kMostDatedLines) continue;
    CutAndMeasure(run.LINE, profile.ItemLineLimit, text);
    text.QUOTELINES[text.QLINENO] = run.LINE;
    ++text.QLINENO;
  }
  --text.QLINENO;
}

void ReadDatedLines(Console& console, const VariantProfile& profile, RunState& run, DailyText& text) {
  const Text TODAYDATE = TODAYSTRING(console.machine().clock, "mmdd");
  TextFile EVENTFILE(console.machine().files);
  if (!EVENTFILE.Open(profile.DataFileName)) RunTimeError(console, EVENTFILE.Error().number);
  TakeDatedLines(EVENTFILE, TODAYDATE.View(), profile, run, text);
  if (EVENTFILE.Error()) RunTimeError(console, EVENTFILE.Error().number);
  EVENTFILE.Close();
}

}  // namespace greetpad
