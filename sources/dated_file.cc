#include "sources/dated_file.h"

#include "platform/toolkit/dates.h"
#include "sources/data_file.h"
#include "sources/measure.h"

namespace greetpad {

void ReadDatedLines(Console& console, const VariantProfile& profile, RunState& run,
                    DailyText& text) {
  const Text TODAYDATE = TODAYSTRING(console.machine().clock, "mmdd");
  text.HEADER = profile.HeaderText;
  text.ISTRIVIA = false;
  text.QLINELENGTH = text.MAXLENGTH = 0;
  text.QLINENO = 1;
  text.ALINENO = 0;
  DataFile EVENTFILE(console);
  EVENTFILE.Open(profile.DataFileName);
  // Only lines that begin with today's date matter: the reader searches its
  // blocks for them rather than reading every line, to the file's end.
  while (EVENTFILE.SkipToLineStartingWith(TODAYDATE)) {
    EVENTFILE.ReadLine(run.LINE);
    run.TEMPSTRING = run.LINE.View().substr(0, kDateLength);
    run.LINE.DropFront(kDatePrefixLength);
    run.LINE = TRIMTRAIL(run.LINE);
    if (text.QLINENO > kMostDatedLines) continue;
    CutAndMeasure(run.LINE, profile.ItemLineLimit, text);
    text.QUOTELINES[text.QLINENO] = run.LINE;
    ++text.QLINENO;
  }
  EVENTFILE.Close();
  --text.QLINENO;
}

}  // namespace greetpad
