/*
 * Takes a program from its settings to its exit status. RunSequence reads the site's settings and
 * builds the Run, whose console, random state, vocabulary and daily text the steps share. Sequence
 * draws the banner and slogan, fetches the day's text and shows it, stopping at the first fetch or
 * show whose Outcome ends the run. ExitStatusOf then turns that Outcome into messages and a
 * status.
 */
#include "run/run_sequence.h"

#include <cstdio>

#include "core/daily_text.h"
#include "core/run_state.h"
#include "core/site_settings.h"
#include "screen/banner.h"
#include "screen/daily_window.h"
#include "slogan/slogan.h"
#include "slogan/vocabulary.h"
#include "sources/dated_file.h"
#include "sources/notice.h"
#include "sources/record_file.h"

namespace greetpad {
namespace {

// Everything one run owns, alive until the program ends.
struct Run {
  // The settings are held by reference and must outlive the Run; RunSequence declares them first,
  // so they are destroyed last.
  Run(Machine machine, const SiteSettings& settings) : console(machine), site(settings) {}

  Console console;
  const SiteSettings& site;
  RunState state;
  Vocabulary vocabulary;
  DailyText daily;
  Windows windows;
};

// A generated slogan needs the vocabulary filled and the generator seeded, so Sequence does both
// before this.
void PutSlogan(const VariantProfile& profile, Run& run) {
  const SloganLines slogan = profile.SloganKind == SloganSource::Generated
                                 ? ComposeSlogan(run.vocabulary, run.state.random)
                                 : SloganLines{profile.FixedSloganLine1, profile.FixedSloganLine2};
  WriteSlogan(run.console, slogan.TEMPSTRING, slogan.LINE);
}

Outcome FetchRecord(const VariantProfile& profile, Run& run) {
  return DrawRecord(run.console, profile, run.state, run.daily);
}
Outcome FetchDated(const VariantProfile& profile, Run& run) { return ReadDatedLines(run.console, profile, run.daily); }
Outcome FetchNotice(const VariantProfile& profile, Run& run) {
  SetNotice(profile, run.site.NoticeLines(), run.daily);
  // An empty Outcome does not end the run; setting a notice has no failure to report.
  return {};
}

// The step of each source kind, in the order of DailySource.
using FetchStep = Outcome (*)(const VariantProfile&, Run&);
constexpr FetchStep kFetchSteps[] = {FetchRecord, FetchDated, FetchNotice};
// Compares only the sizes. A new source kind also needs its step at the place its DailySource
// value indexes.
static_assert(std::size(kFetchSteps) == std::size(kSourceFacts));

// A display without cursor addressing cannot hold a window, so the text is written there as plain
// lines.
Outcome ShowDaily(const VariantProfile& profile, Run& run) {
  if (run.console.machine().display.Addressable()) {
    return ShowDailyText(run.console, run.windows.WIN3, run.daily, profile);
  }
  return ShowDailyTextAsLines(run.console, run.daily, profile);
}

Outcome Sequence(const VariantProfile& profile, Run& run) {
  ReseedFromClock(run.state.random, run.console.machine().clock);
  INITIALIZE(run.vocabulary);
  DrawBanner(run.console, run.windows, run.site.CompanyName(), profile.OpeningStepMilliseconds);
  PutSlogan(profile, run);
  // Seeded again so that the record draw starts from the clock, not from where the slogan left the
  // generator.
  ReseedFromClock(run.state.random, run.console.machine().clock);
  if (Outcome fetched = kFetchSteps[static_cast<int>(profile.SourceKind)](profile, run); fetched.Ends()) {
    return fetched;
  }
  // When showing ends the run, the screen is not restored and the outcome goes straight to
  // ExitStatusOf.
  if (Outcome shown = ShowDaily(profile, run); shown.Ends()) return shown;
  RestoreScreen(run.console);
  return {};
}

}  // namespace

std::string RunTimeErrorLine(int number) {
  char line[64];
  // The remainder keeps the number to three digits: 2 is written as 002, and 1002 as 002 too. The
  // exit status is not shortened here.
  std::snprintf(line, sizeof line, "Runtime error %03d at 0000:0000.", number % 1000);
  return line;
}

int ExitStatusOf(Console& console, const Outcome& outcome) {
  // Comes before the early return, so that pending output is also presented when the run ended
  // normally.
  console.Present();
  if (!outcome.Ends()) return 0;
  const RunEnd& end = outcome.End();
  switch (end.kind) {
    case RunEnd::Kind::kRunTimeError:
      console.machine().output.WriteStandardOutput(RunTimeErrorLine(end.status));
      break;
    case RunEnd::Kind::kMessage:
      // Why the file shows nothing is for the administrator; the user is
      // told only that there is nothing today.
      console.machine().output.LogToSystem(end.message);
      console.machine().output.WriteMessage(kNothingToShowLine);
      break;
    // A break prints nothing and shows only in the exit status.
    case RunEnd::Kind::kBreak:
      break;
  }
  return end.status;
}

int RunSequence(const VariantProfile& profile, Machine machine) {
  machine.display.RestCursorOnRow(kRowUnderBanner);
  SiteConf conf = ReadSiteConf(machine.files, kSiteConfName);
  // Settings that are not taken do not stop the run; the reason goes to the system log and not to
  // the user.
  if (!conf.not_taken.empty()) {
    machine.output.LogToSystem(std::string(kSiteConfName) + " in the data directory is not taken: " + conf.not_taken +
                               "; whoever else can write it would choose what every login shows");
  }
  const SiteSettings site(std::move(conf));
  Run run(machine, site);
  // The steps get the profile as the site's settings adjust it, not the one passed in.
  return ExitStatusOf(run.console, Sequence(site.ForProgram(profile), run));
}

}  // namespace greetpad
