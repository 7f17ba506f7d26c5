#include "run/run_sequence.h"

#include "core/daily_text.h"
#include "core/run_state.h"
#include "core/site_settings.h"
#include "platform/toolkit/console.h"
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
  Run(Machine machine, const SiteSettings& site) : console(machine), site(site) {}

  Console console;
  const SiteSettings& site;
  RunState state;
  Vocabulary vocabulary;
  DailyText daily;
  Windows windows;
};

void PutSlogan(const VariantProfile& profile, Run& run) {
  run.state.UNIQUE = true;
  run.state.NOTOSORT = 2;
  if (profile.SloganKind == SloganSource::Generated) {
    ComposeSlogan(run.vocabulary, run.state);
  } else {
    run.state.TEMPSTRING = profile.FixedSloganLine1;
    run.state.LINE = profile.FixedSloganLine2;
  }
  WriteSlogan(run.console, run.state.TEMPSTRING, run.state.LINE);
}

void FetchDailyText(const VariantProfile& profile, Run& run) {
  run.state.ISTRIVIA = profile.ISTRIVIA;
  switch (profile.SourceKind) {
    case DailySource::RecordFile:
      DrawRecord(run.console, profile, run.state, run.daily);
      break;
    case DailySource::DatedFile:
      ReadDatedLines(run.console, profile, run.state, run.daily);
      break;
    case DailySource::FixedNotice:
      SetNotice(profile, run.site.NoticeLines(), run.daily);
      break;
  }
}

void Sequence(const VariantProfile& profile, Run& run) {
  ReseedFromClock(run.state.random, run.console.machine().clock);
  INITIALIZE(run.vocabulary);
  run.state.ISTRIVIA = false;
  run.state.SOUND = profile.SOUND;
  DrawBanner(run.console, run.windows, run.site.CompanyName(), run.state.LINE);
  PutSlogan(profile, run);
  ReseedFromClock(run.state.random, run.console.machine().clock);
  FetchDailyText(profile, run);
  if (run.console.machine().display.Addressable()) {
    ShowDailyText(run.console, run.windows.WIN3, run.daily, run.state.SOUND, profile.LineIndent, run.state);
  } else {
    ShowDailyTextAsLines(run.console, run.daily, profile.LineIndent, run.state);
  }
  RestoreScreen(run.console);
  run.console.Present();
}

}  // namespace

int RunSequence(const VariantProfile& profile, Machine machine) {
  machine.display.RestCursorOnRow(kRowUnderBanner);
  const SiteSettings site(ReadSiteConf(machine.files, kSiteConfName));
  Run run(machine, site);
  try {
    Sequence(site.ForProgram(profile), run);
  } catch (const ProgramHalt& halt) {
    return halt.status;
  }
  return 0;
}

}  // namespace greetpad
