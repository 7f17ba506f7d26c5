// The built programs under a pseudo-terminal, read back through libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>
#include <string>

#include "core/profile.h"
#include "run/run_sequence.h"
#include "platform/cp437.h"
#include "platform/memory/memory_machine.h"
#include "platform/unicode.h"
#include "tests/console_rules_screen.h"
#include "tests/golden_screen.h"
#include "tests/profiles.h"
#include "tests/pty_harness.h"
#include "tests/support.h"

namespace greetpad::testing {
namespace {

std::string FixtureDirectory(const std::map<std::string, std::string>& files) {
  const std::string directory = TemporaryDirectory();
  for (const auto& [name, bytes] : files) {
    std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
    chmod((directory + "/" + name).c_str(), 0644);  // whatever the umask: others may not write greetpad.conf
  }
  return directory;
}

int AnsiIndex(int pc_colour) {
  constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (pc_colour & 8) + kPcToAnsi[pc_colour & 7];
}

// Every cell of a terminal's screen against the in-memory screen, but for
// the rows in `skip`. A blank shows only its background, so its foreground
// is not compared.
template <typename Screen>
void ExpectSameCells(const Screen& shown, const CellScreen& expected, const std::set<int>& skip) {
  int mismatches = 0;
  for (int row = 1; row <= CellScreen::kHeight; ++row) {
    if (skip.count(row)) continue;
    for (int column = 1; column <= CellScreen::kWidth && mismatches < 5; ++column) {
      const Cell cell = expected.At(column, row);
      const bool blank = cell.character == ' ' || cell.character == 0;
      // The right half of a wide character takes the left half's colours;
      // emulators differ in what they report for it.
      const bool right_half = cell.character == kWideContinuation;
      const bool same = shown.Glyph(column, row) == GlyphOf(cell.character) &&
                        (blank || right_half || shown.Foreground(column, row) == AnsiIndex(cell.attribute & 0x0F)) &&
                        (right_half || shown.Background(column, row) == AnsiIndex(cell.attribute >> 4));
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << "cell (" << column << "," << row << "): shown '" << shown.Glyph(column, row) << "' "
                      << shown.Foreground(column, row) << "/" << shown.Background(column, row) << ", expected '"
                      << GlyphOf(cell.character) << "' attribute " << int(cell.attribute);
      }
    }
  }
}

// The same screen under both families of colour rules: libvterm keeps 16
// colours apart, the console reader makes bright colours of bold.
void ExpectSameScreen(const PtyResult& run, const CellScreen& expected, std::set<int> skip = {}) {
  {
    SCOPED_TRACE("libvterm");
    ExpectSameCells(*run.screen, expected, skip);
  }
  SCOPED_TRACE("the Linux console's rules");
  ConsoleRulesScreen console(25, 80);
  console.Feed(run.terminal_bytes);
  ExpectSameCells(console, expected, skip);
}

bool ScreenHas(const EmulatedScreen& screen, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void ExpectCleanEnd(const PtyResult& run) {
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(SameModes(run.modes_before, run.modes_after));
  EXPECT_TRUE(run.screen->CursorVisible());
  EXPECT_TRUE(run.screen->PenIsDefault());
  EXPECT_EQ(run.screen->LinesScrolledOff(), 0);
}

// The largest row and column that any cursor-position sequence names.
std::pair<int, int> FarthestCursorMove(const std::string& bytes) {
  int rows = 0, columns = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    int row = 0, column = 0;
    char final = 0;
    if (std::sscanf(bytes.c_str() + at, "\x1b[%d;%d%c", &row, &column, &final) == 3 && final == 'H') {
      rows = std::max(rows, row);
      columns = std::max(columns, column);
    }
  }
  return {rows, columns};
}

CellScreen InMemoryRun(const VariantProfile& profile, const std::map<std::string, std::string>& files,
                       CalendarDate date = {2026, 12, 22}) {
  MemoryMachine machine;
  machine.SetDate(date);
  for (const auto& [name, bytes] : files) machine.AddFile(name, bytes);
  machine.AddKey(' ');
  RunSequence(profile, machine);
  return machine.ShownScreen();
}

CalendarDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// One text of the day for the profile: a one-record file, or today's entry.
std::map<std::string, std::string> OneTextOfTheDay(const VariantProfile& profile) {
  const std::string name(profile.DataFileName);
  switch (profile.SourceKind) {
    case DailySource::RecordFile: return {{name, "What is the largest planet?\r\n- Jupiter\r\n*\r\n"}};
    case DailySource::DatedFile: return {{name, TodayMmdd() + " Something happened today\r\n"}};
    case DailySource::FixedNotice: break;
  }
  return {};
}

std::set<int> ClockRows(const VariantProfile& profile) {
  if (profile.SloganKind == SloganSource::Generated) return {7, 8};  // the slogan is the clock's
  return {};
}

// The terminal's screen as a golden image. A blank shows only its
// background, so a blank takes its foreground from `expected`; the
// terminal's default colours are the console's white on black.
ScreenImage ImageOf(const EmulatedScreen& screen, const ScreenImage& expected) {
  ScreenImage image;
  for (int row = 1; row <= ScreenImage::kHeight; ++row) {
    for (int column = 1; column <= ScreenImage::kWidth; ++column) {
      const std::string glyph = screen.Glyph(column, row);
      const int foreground = screen.Foreground(column, row), background = screen.Background(column, row);
      int attribute = (background < 0 ? 0 : AnsiIndex(background)) * 16 + (foreground < 0 ? 7 : AnsiIndex(foreground));
      if (glyph == " ") attribute = (attribute & 0xF0) | (expected.AttributeAt(column, row) & 0x0F);
      image.Glyph(column, row) = glyph;
      image.AttributeAt(column, row) = static_cast<Attribute>(attribute);
    }
  }
  image.cursor_column = screen.CursorColumn();
  image.cursor_row = screen.CursorRow();
  image.cursor_visible = screen.CursorVisible();
  return image;
}

// The built program in `directory` at the golden moment, frozen, with a
// space as the key of a question.
PtyResult RunAtTheGoldenMoment(const VariantProfile& profile, const std::string& directory) {
  PtyOptions options;
  options.directory = directory;
  options.environment = {{"LD_PRELOAD", GREETPAD_FAKETIME_LIBRARY},
                         {"FAKETIME", kGoldenFaketime},
                         {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                         {"TZ", "UTC"},
                         // A sanitizer build's programs take the preloaded library second.
                         {"ASAN_OPTIONS", "verify_asan_link_order=0:halt_on_error=1:detect_leaks=1"}};
  if (profile.ISTRIVIA) options.input = {{600, " "}};
  return RunInPty(ProgramPath(std::string(profile.ProgramName)), options);
}

// Every program's sample data file, and greetpad.conf.
std::map<std::string, std::string> SampleFilesWith(const std::string& conf) {
  std::map<std::string, std::string> files{{"greetpad.conf", conf}};
  for (const VariantProfile* profile : kAllProfiles) {
    if (ReadsDataFile(profile->SourceKind)) files[std::string(profile->DataFileName)] = ExampleBytes(std::string(profile->DataFileName));
  }
  return files;
}

// The run's screen and status against the program's golden file.
void ExpectTheGoldenScreen(const VariantProfile& profile, const PtyResult& run) {
  ScreenImage shown = ImageOf(*run.screen, GoldenRunInMemory(profile));
  shown.status = run.exit_status;
  ExpectGolden(std::string(profile.ProgramName), Render(shown), /*may_update=*/false);
}

// The built programs at a frozen moment on the sample files, read back
// through libvterm, against the same golden files as the in-memory runs.
TEST(Terminal, EveryProgramsScreenIsItsGoldenScreen) {
  for (const VariantProfile* profile : kAllProfiles) {
    SCOPED_TRACE(profile->ProgramName);
    const PtyResult run = RunAtTheGoldenMoment(*profile, GREETPAD_EXAMPLES_DIR);
    ASSERT_TRUE(run.exited);
    ExpectTheGoldenScreen(*profile, run);
  }
}

// With OPENING = instant and SOUND = off the built programs end with the
// same screens, with no bell.
TEST(Terminal, AnInstantSilentOpeningEndsWithTheGoldenScreen) {
  const std::string directory = FixtureDirectory(SampleFilesWith("OPENING = instant\nSOUND = off\n"));
  for (const VariantProfile* profile : kAllProfiles) {
    SCOPED_TRACE(profile->ProgramName);
    const PtyResult run = RunAtTheGoldenMoment(*profile, directory);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.screen->Bells(), 0);
    ExpectTheGoldenScreen(*profile, run);
  }
}

// The site's title, slogan and prompt of every program, from greetpad.conf,
// on the built programs' screens: the same screen as the in-memory run.
TEST(Terminal, EveryProgramShowsTheSitesWords) {
  std::map<std::string, std::string> files = SampleFilesWith("");
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name = SettingsName(*profile);
    files["greetpad.conf"] += name + "_TITLE = \" T\xC3\xADtulo " + name + " \"\n" + name + "_SLOGAN_1 = Lema de " + name + "\n";
  }
  files["greetpad.conf"] += "ANSWER_PROMPT = Pulse una tecla\n";
  const std::string directory = FixtureDirectory(files);
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    SCOPED_TRACE(name);
    const PtyResult run = RunAtTheGoldenMoment(*profile, directory);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 0);
    const std::string upper = SettingsName(*profile);
    bool title = false;
    for (int row = 1; row <= 25; ++row) title = title || run.screen->RowText(row).find("T\xC3\xADtulo " + upper) != std::string::npos;
    EXPECT_TRUE(title);
    EXPECT_NE(run.screen->RowText(7).find("Lema de " + upper), std::string::npos) << run.screen->RowText(7);
    if (profile->ISTRIVIA) {
      EXPECT_NE(std::string(run.terminal_bytes).find("Pulse una tecla"), std::string::npos);
    }
  }
}

TEST(Terminal, NoticeScreenIsTheInMemoryScreenCellByCell) {
  PtyOptions options;
  options.directory = FixtureDirectory({});
  const PtyResult run = RunInPty(ProgramPath("greetpad-notice"), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 0);
  ExpectSameScreen(run, InMemoryRun(kNoticeProfile, {}));
  EXPECT_EQ(run.screen->CursorColumn(), 1);
  EXPECT_EQ(run.screen->CursorRow(), 21);
  ExpectCleanEnd(run);
  EXPECT_EQ(run.screen->Bells(), 1);  // no tone generator here: one bell as the window opens
}

TEST(Terminal, EveryProgramsScreenIsTheInMemoryScreenUnderBothColourRules) {
  for (const VariantProfile* profile : kAllProfiles) {
    SCOPED_TRACE(profile->ProgramName);
    const auto files = OneTextOfTheDay(*profile);
    PtyOptions options;
    options.directory = FixtureDirectory(files);
    if (profile->ISTRIVIA) options.input = {{600, " "}};
    const PtyResult run = RunInPty(ProgramPath(std::string(profile->ProgramName)), options);
    EXPECT_EQ(run.exit_status, 0);
    ExpectSameScreen(run, InMemoryRun(*profile, files, Today()), ClockRows(*profile));
    ExpectCleanEnd(run);
  }
}

// greetpad.conf beside the data files: the site's name, slogan and notice
// on the real terminal, cell by cell as in memory.
TEST(Terminal, TheSitesConfIsOnTheScreen) {
  const std::string conf =
      "COMPANY_NAME = M\xC3\x9CLLER & S\xC3\x96HNE KG\nBIBLE_SLOGAN_1 = Serving the valley\n"
      "NOTICE_SLOGAN_2 = Timber and tiles\nNOTICE = Maintenance on Saturday.\nBIBLEQ_COUNT = 2\n";
  for (const VariantProfile* profile : {&kNoticeProfile, &kBibleQuestionProfile}) {
    SCOPED_TRACE(profile->ProgramName);
    auto files = OneTextOfTheDay(*profile);
    files["greetpad.conf"] = conf;
    PtyOptions options;
    options.directory = FixtureDirectory(files);
    if (profile->ISTRIVIA) options.input = {{600, " "}};
    const PtyResult run = RunInPty(ProgramPath(std::string(profile->ProgramName)), options);
    EXPECT_EQ(run.exit_status, 0);
    ExpectSameScreen(run, InMemoryRun(*profile, files, Today()));
    EXPECT_NE(run.screen->RowText(4).find("M\u00dcLLER & S\u00d6HNE KG"), std::string::npos);
    ExpectCleanEnd(run);
  }
}

// Files as administrators write them, fixed by greetpad-check, show right:
// Latin-1 converted, a tab expanded, the blanks after an author dropped.
TEST(Terminal, FilesFixedByTheCheckerShowRight) {
  const struct {
    const char* options;
    std::string bytes;
    std::vector<std::string> shown;
  } cases[] = {
      {"--from=latin1", "Caf\xE9 in Z\xFCrich.\r\n- Ren\xE9\r\n*\r\n", {"Caf\u00e9 in Z\u00fcrich.", "- Ren\u00e9"}},
      {"--transliterate", "\xE2\x80\x9CWell\tdone\xE2\x80\x9D\n- Ben   \n*\n", {"\"Well   done\"", "- Ben  \u2551"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string directory = FixtureDirectory({{"QUOTES.TXT", c.bytes}});
    const std::string fix = ProgramPath("greetpad-check") + " --fix " + c.options + " " + directory + "/QUOTES.TXT >/dev/null";
    ASSERT_EQ(std::system(fix.c_str()), 0);
    PtyOptions options;
    options.directory = directory;
    const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
    EXPECT_EQ(run.exit_status, 0);
    for (const std::string& text : c.shown) EXPECT_TRUE(ScreenHas(*run.screen, text)) << text;
  }
}

TEST(Terminal, ArgumentsChangeNothing) {
  const std::string directory = FixtureDirectory({});
  PtyOptions plain, with_arguments;
  plain.directory = with_arguments.directory = directory;
  with_arguments.arguments = {"--help", "QUOTES.TXT", "-x"};
  const PtyResult a = RunInPty(ProgramPath("greetpad-notice"), plain);
  const PtyResult b = RunInPty(ProgramPath("greetpad-notice"), with_arguments);
  EXPECT_EQ(b.exit_status, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(a.screen->RowText(row), b.screen->RowText(row)) << row;
}

TEST(Terminal, QuoteOnAOneRecordFile) {
  const std::map<std::string, std::string> files = {
      {"QUOTES.TXT", "I think, therefore I am.\r\n- Ren\x82 Descartes\r\n*\r\n"}};
  PtyOptions options;
  options.directory = FixtureDirectory(files);
  const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 0);
  ExpectSameScreen(run, InMemoryRun(kQuoteProfile, files), {7, 8});  // the slogan is the clock's
  EXPECT_NE(run.screen->RowText(13).find("I think, therefore I am."), std::string::npos);
  EXPECT_NE(run.screen->RowText(14).find("- Ren\u00e9 Descartes"), std::string::npos);
  int letter = 2;  // the slogan is the clock's: find one of its letters
  while (letter < 79 && run.screen->Glyph(letter, 7) == " ") ++letter;
  EXPECT_EQ(run.screen->Foreground(letter, 7), 11);  // yellow
  EXPECT_EQ(run.screen->Background(letter, 7), 4);
  ExpectCleanEnd(run);
}

TEST(Terminal, TriviaShowsTheAnswerAfterAKey) {
  PtyOptions options;
  options.directory = FixtureDirectory({{"TRIVIA.TXT", "How many legs has a spider?\r\n- Eight\r\n*\r\n"}});
  options.input = {{600, "k"}};
  const PtyResult run = RunInPty(ProgramPath("greetpad-trivia"), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_LT(run.wall_microseconds, 5'000'000);
  const std::string answer_row = run.screen->RowText(14);
  EXPECT_NE(answer_row.find("- Eight"), std::string::npos) << answer_row;
  EXPECT_EQ(answer_row.find("Press any key"), std::string::npos);
  ExpectCleanEnd(run);
}

TEST(Terminal, AMissingFileEndsWithErrorTwoAndTheBannerStays) {
  for (const char* program : {"greetpad-quote", "greetpad-events", "greetpad-trivia"}) {
    PtyOptions options;
    options.directory = FixtureDirectory({});
    options.stdout_to_pipe = true;
    const PtyResult run = RunInPty(ProgramPath(program), options);
    ASSERT_TRUE(run.exited) << program;
    EXPECT_EQ(run.exit_status, 2) << program;
    EXPECT_EQ(run.standard_output, "Runtime error 002 at 0000:0000.\n") << program;
    EXPECT_NE(run.screen->RowText(4).find("ACME LUMBER AND PLUMBING COMPANY"), std::string::npos);
    EXPECT_EQ(run.screen->Background(40, 12), 4);  // banner blue: no daily-text window
    ExpectCleanEnd(run);  // the cursor comes back although the run stopped with it hidden
  }
}

TEST(Terminal, AFileNameInAnotherCaseIsFound) {
  PtyOptions options;
  options.directory = FixtureDirectory({{"quotes.txt", "Lower case name\r\n- Someone\r\n*\r\n"}});
  const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(ScreenHas(*run.screen, "Lower case name"));
}

// Of several names that differ only in case, the first in byte order.
TEST(Terminal, OfSeveralNamesInOtherCasesTheFirstInByteOrderIsOpened) {
  PtyOptions options;
  options.directory = FixtureDirectory({{"quotes.txt", "From quotes.txt\r\n- A\r\n*\r\n"},
                                        {"Quotes.txt", "From Quotes.txt\r\n- A\r\n*\r\n"},
                                        {"quotes.TXT", "From quotes.TXT\r\n- A\r\n*\r\n"}});
  const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(ScreenHas(*run.screen, "From Quotes.txt"));
}

// A file written in a UTF-8 editor, fixed by greetpad-check --fix, shows
// right: "Café" as the programs show code page 437.
TEST(Terminal, AUtf8FileFixedByTheCheckerShowsItsAccents) {
  PtyOptions options;
  options.directory = FixtureDirectory({{"QUOTES.TXT", "Caf\xC3\xA9 au lait, always.\n- Ren\xC3\xA9\n*\n"}});
  const std::string fix = ProgramPath("greetpad-check") + " --fix " + options.directory + "/QUOTES.TXT >/dev/null";
  ASSERT_EQ(std::system(fix.c_str()), 0);
  const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(ScreenHas(*run.screen, "Caf\u00e9 au lait, always.")) << run.screen->RowText(12);
  EXPECT_TRUE(ScreenHas(*run.screen, "- Ren\u00e9"));
  ExpectCleanEnd(run);
}

TEST(Terminal, ADirectoryInPlaceOfTheFileIsAccessDenied) {
  PtyOptions options;
  options.directory = FixtureDirectory({});
  ASSERT_EQ(mkdir((options.directory + "/QUOTES.TXT").c_str(), 0755), 0);
  options.stdout_to_pipe = true;
  const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
  EXPECT_EQ(run.exit_status, 5);
  EXPECT_EQ(run.standard_output, "Runtime error 005 at 0000:0000.\n");
  ExpectCleanEnd(run);
}

TEST(Terminal, TheErrorLineStandsOnTheTerminalWhenOutputIsTheTerminal) {
  PtyOptions options;
  options.directory = FixtureDirectory({});
  const PtyResult run = RunInPty(ProgramPath("greetpad-verse"), options);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.terminal_bytes.find("Runtime error 002 at 0000:0000."), std::string::npos);
  EXPECT_TRUE(SameModes(run.modes_before, run.modes_after));
}

TEST(Terminal, EventsShowsTodaysEntries) {
  const std::string today = TodayMmdd();
  const std::string bytes = std::string("0000 never\r\n") + today + " Something happened today\r\n";
  PtyOptions options;
  options.directory = FixtureDirectory({{"EVENTS.TXT", bytes}});
  const PtyResult run = RunInPty(ProgramPath("greetpad-events"), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.screen->RowText(14).find("Something happened today"), std::string::npos) << run.screen->RowText(14);
  EXPECT_NE(run.screen->RowText(12).find(" On this day in history... "), std::string::npos);
  ExpectCleanEnd(run);
}

TEST(Terminal, TheBreakKeyDuringTheWaitEndsWith255) {
  PtyOptions options;
  options.directory = FixtureDirectory({{"BIBLE.TXT", "Who built the ark?\r\n- Noah\r\n*\r\n"}});
  options.input = {{600, "\x1c"}};
  const PtyResult run = RunInPty(ProgramPath("greetpad-bibleq"), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_FALSE(ScreenHas(*run.screen, "- Noah"));
  EXPECT_TRUE(ScreenHas(*run.screen, "^C"));
  EXPECT_TRUE(SameModes(run.modes_before, run.modes_after));
  EXPECT_TRUE(run.screen->CursorVisible());
  EXPECT_TRUE(run.screen->PenIsDefault());
}

TEST(Terminal, CtrlCIsAnOrdinaryKeyThatShowsTheAnswer) {
  PtyOptions options;
  options.directory = FixtureDirectory({{"BIBLE.TXT", "Who built the ark?\r\n- Noah\r\n*\r\n"}});
  options.input = {{600, "\x03"}};
  const PtyResult run = RunInPty(ProgramPath("greetpad-bibleq"), options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(ScreenHas(*run.screen, "- Noah"));
  EXPECT_FALSE(ScreenHas(*run.screen, "Press any key"));
}

void ExpectCursorUnderTheBanner(const PtyResult& run, int row = 21) {
  EXPECT_EQ(run.screen->CursorColumn(), 1);
  EXPECT_EQ(run.screen->CursorRow(), row);
}

// Every catchable ending signal gives the terminal back and the program
// still ends by that signal. The sanitizer run time would report the fault
// signals as its own: it is told to leave them alone.
TEST(Terminal, EveryEndingSignalDuringTheWaitGivesTheTerminalBack) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGPIPE, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal_number));
    PtyOptions options;
    options.directory = FixtureDirectory({{"TRIVIA.TXT", "Question?\r\n- Answer\r\n*\r\n"}});
    options.signal_after_milliseconds = 600;
    options.signal_number = signal_number;
    options.environment = {{"ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_abort=0"}};
    const PtyResult run = RunInPty(ProgramPath("greetpad-trivia"), options);
    EXPECT_EQ(run.terminated_by_signal, signal_number);
    EXPECT_TRUE(SameModes(run.modes_before, run.modes_after));
    EXPECT_TRUE(run.screen->CursorVisible());
    EXPECT_TRUE(run.screen->PenIsDefault());
    ExpectCursorUnderTheBanner(run);
    EXPECT_NE(run.screen->RowText(4).find("ACME"), std::string::npos);  // the painted screen stays
  }
}

TEST(Terminal, AClosedOutputPipeOnTheErrorPathGivesTheTerminalBack) {
  PtyOptions options;
  options.directory = FixtureDirectory({});
  options.stdout_pipe_closed = true;
  const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
  EXPECT_EQ(run.terminated_by_signal, SIGPIPE);
  ExpectCleanEnd(run);
  ExpectCursorUnderTheBanner(run);
}

// Stopped, the terminal is the shell's as it was; continued, the program
// takes it again, paints the whole screen anew and ends as usual.
TEST(Terminal, AStopGivesTheTerminalBackAndTheContinueRepaints) {
  const std::map<std::string, std::string> files = {{"TRIVIA.TXT", "How many legs has a spider?\r\n- Eight\r\n*\r\n"}};
  PtyOptions options;
  options.directory = FixtureDirectory(files);
  options.stop_after_milliseconds = 600;
  options.continue_after_milliseconds = 300;
  options.input = {{1500, "k"}};
  const PtyResult run = RunInPty(ProgramPath("greetpad-trivia"), options);
  ASSERT_TRUE(run.was_stopped);
  EXPECT_TRUE(SameModes(run.modes_before, run.modes_while_stopped));
  EmulatedScreen while_stopped(25, 80);
  while_stopped.Feed(run.bytes_when_stopped);
  EXPECT_TRUE(while_stopped.CursorVisible());
  EXPECT_TRUE(while_stopped.PenIsDefault());
  const std::string after_continue = run.terminal_bytes.substr(run.bytes_when_stopped.size());
  EXPECT_NE(after_continue.find("ACME LUMBER AND PLUMBING COMPANY"), std::string::npos);  // painted anew
  EXPECT_EQ(run.exit_status, 0);
  ExpectSameScreen(run, InMemoryRun(kTriviaProfile, files), {7, 8});
  ExpectCleanEnd(run);
  ExpectCursorUnderTheBanner(run);
}

TEST(Terminal, WithoutATerminalTheRunStillEnds) {
  PtyOptions options;
  options.directory = FixtureDirectory({});
  options.no_controlling_terminal = true;
  const PtyResult run = RunInPty(ProgramPath("greetpad-notice"), options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.standard_output.empty());
}

// Nothing can be seen or typed: no pause and no answer wait holds the run.
TEST(Terminal, WithoutATerminalTheAnswerWaitEndsAtOnce) {
  PtyOptions options;
  options.directory = FixtureDirectory({{"TRIVIA.TXT", "Question?\r\n- Answer\r\n*\r\n"}});
  options.no_controlling_terminal = true;
  options.timeout_milliseconds = 3000;
  const PtyResult run = RunInPty(ProgramPath("greetpad-trivia"), options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
}

// Keys come from the terminal, whatever standard input is.
TEST(Terminal, WithStandardInputFromDevNullKeysComeFromTheTerminal) {
  const struct {
    const char* key;
    int status;
    bool answer_shown;
  } cases[] = {{"k", 0, true}, {"\x1c", 255, false}};
  for (const auto& c : cases) {
    PtyOptions options;
    options.directory = FixtureDirectory({{"TRIVIA.TXT", "Question?\r\n- Answer\r\n*\r\n"}});
    options.stdin_from_dev_null = true;
    options.input = {{600, c.key}};
    options.timeout_milliseconds = 5000;
    const PtyResult run = RunInPty(ProgramPath("greetpad-trivia"), options);
    EXPECT_FALSE(run.timed_out) << c.status;
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(ScreenHas(*run.screen, "- Answer"), c.answer_shown);
    ExpectCleanEnd(run);
  }
}

// However the run ends, the cursor stands at column 1 under the banner, or
// on the last row of a smaller terminal, shown and in the terminal's own
// colours; a message to the user stands there, no wider than the terminal.
TEST(Terminal, EveryEndingLeavesTheCursorUnderTheBanner) {
  struct Ending {
    const char* name;
    const char* program;
    std::map<std::string, std::string> files;
    std::string key;
    int status;
  };
  const Ending endings[] = {
      {"normal end", "greetpad-quote", {{"QUOTES.TXT", "Quote\r\n- Author\r\n*\r\n"}}, "", 0},
      {"run-time error", "greetpad-events", {}, "", 2},
      {"no record to show", "greetpad-quote", {{"QUOTES.TXT", "Quote\r\nAuthor\r\n*\r\n"}}, "", 99},
      {"break key", "greetpad-bibleq", {{"BIBLE.TXT", "Who built the ark?\r\n- Noah\r\n*\r\n"}}, "\x1c", 255},
  };
  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{10, 40}}) {
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string(ending.name) + " at " + std::to_string(columns) + "x" + std::to_string(rows));
      PtyOptions options;
      options.directory = FixtureDirectory(ending.files);
      options.rows = rows;
      options.columns = columns;
      if (!ending.key.empty()) options.input = {{600, ending.key}};
      const PtyResult run = RunInPty(ProgramPath(ending.program), options);
      EXPECT_EQ(run.exit_status, ending.status);
      EXPECT_TRUE(SameModes(run.modes_before, run.modes_after));
      EXPECT_TRUE(run.screen->CursorVisible());
      EXPECT_TRUE(run.screen->PenIsDefault());
      if (ending.status != 99) {
        ExpectCursorUnderTheBanner(run, std::min(21, rows));
        continue;
      }
      // The message from column 1 under the banner, cut at blanks to the
      // width (a cut by the terminal would split a word), the cursor after it.
      int first = rows == 25 ? 21 : 1;
      while (first < rows && run.screen->RowText(first).rfind("GREETPAD:", 0) != 0) ++first;
      std::string message;
      int row = first;
      for (; row <= rows && run.screen->Glyph(1, row) != " "; ++row) {
        std::string text = run.screen->RowText(row);
        message += (message.empty() ? "" : " ") + text.erase(text.find_last_not_of(' ') + 1);
      }
      if (rows == 25) {
        EXPECT_EQ(first, 21);
      } else {
        EXPECT_EQ(row, rows);  // scrolled up: the message ends right above the cursor on the last row
      }
      EXPECT_EQ(message, "GREETPAD: nothing to show today (see the system log)");
      EXPECT_EQ(run.screen->CursorColumn(), 1);
      EXPECT_EQ(run.screen->CursorRow(), std::min(row, rows));
    }
  }
}

TEST(Terminal, ASmallerTerminalIsPaintedInsideItsSize) {
  for (const auto& [rows, columns] : {std::pair{24, 80}, std::pair{20, 60}}) {
    PtyOptions options;
    options.directory = FixtureDirectory({});
    options.rows = rows;
    options.columns = columns;
    const PtyResult run = RunInPty(ProgramPath("greetpad-notice"), options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.screen->LinesScrolledOff(), 0);
    EXPECT_EQ(run.screen->Glyph(1, 1), "\u2554");
    EXPECT_TRUE(SameModes(run.modes_before, run.modes_after));
    const auto [farthest_row, farthest_column] = FarthestCursorMove(run.terminal_bytes);
    EXPECT_LE(farthest_row, rows);
    EXPECT_LE(farthest_column, columns);
    EXPECT_GT(farthest_row, 0);
  }
}

TEST(Terminal, StandardInputFromDevNullReadsNoKey) {
  PtyOptions options;
  options.directory = FixtureDirectory({{"QUOTES.TXT", "Quote\r\n- Author\r\n*\r\n"}});
  options.stdin_from_dev_null = true;
  const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
  EXPECT_EQ(run.exit_status, 0);
  ExpectCleanEnd(run);
  EXPECT_TRUE(ScreenHas(*run.screen, "- Author"));
}

// Every colour parameter of every rendition the bytes set: 30-49, 90-107.
std::vector<int> ColourParameters(const std::string& bytes) {
  std::vector<int> found;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::stringstream parameters(bytes.substr(at + 2, end - at - 2));
    for (std::string code; std::getline(parameters, code, ';');) {
      const int number = code.empty() ? 0 : std::stoi(code);
      if ((number >= 30 && number <= 49) || (number >= 90 && number <= 107)) found.push_back(number);
    }
  }
  return found;
}

// A known description without eight colours, and NO_COLOR, get the
// monochrome renditions and no colour at all; an unknown TERM keeps colour.
TEST(Terminal, ColourComesFromTheTerminalsDescription) {
  const struct {
    std::map<std::string, std::string> environment;
    bool monochrome;
  } cases[] = {
      {{{"NO_COLOR", "1"}}, true},         {{{"TERM", "vt100"}}, true}, {{{"TERM", "vt220"}}, true},
      {{{"TERM", "xterm-mono"}}, true},    {{{"TERM", "linux"}}, false},
      {{{"TERM", "no-such-terminal"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.begin()->first + "=" + c.environment.begin()->second);
    PtyOptions options;
    options.directory = FixtureDirectory({});
    options.environment = c.environment;
    const PtyResult run = RunInPty(ProgramPath("greetpad-notice"), options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(ColourParameters(run.terminal_bytes).empty(), c.monochrome);
    if (!c.monochrome) {
      EXPECT_EQ(run.screen->Background(1, 1), 4);
      continue;
    }
    EXPECT_EQ(run.screen->Background(1, 1), -1);
    EXPECT_TRUE(run.screen->Reverse(1, 1));    // 112: black on light grey
    EXPECT_TRUE(run.screen->Reverse(25, 4));
    EXPECT_FALSE(run.screen->Reverse(30, 12));  // the daily-text window: 7, plain
    ExpectCleanEnd(run);
  }
}

// A tmux server of the test's own, on a socket in a scratch directory. At
// its end the server is stopped and the socket removed, whatever the test
// found: tmux leaves its socket behind when its server is killed.
class TmuxServer {
 public:
  TmuxServer() : socket_(testing::TemporaryDirectory() + "/tmux"), command_("tmux -S '" + socket_ + "' ") {}
  ~TmuxServer() {
    Stop();
    unlink(socket_.c_str());
  }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // The tmux command line up to its subcommand.
  const std::string& Command() const { return command_; }
  bool Stop() { return std::system((command_ + "kill-server 2>/dev/null").c_str()) == 0; }

 private:
  std::string socket_, command_;
};

// The program inside a tmux server of its own (its environment set by
// `environment`, such as "TERM=vt220 LC_ALL=C"); the screen as tmux holds
// it, read back through libvterm from capture-pane's lines with their
// renditions.
std::unique_ptr<EmulatedScreen> ScreenInTmux(const std::string& program, const std::string& directory,
                                             const std::string& environment = "") {
  TmuxServer server;
  const std::string& tmux = server.Command();
  const std::string run = "env " + environment + " '" + program + "'; " + tmux + "wait-for -S ended; sleep 60";
  const std::string start = tmux + "-f /dev/null new-session -d -x 80 -y 25 -e NO_COLOR= -e LANG=C.UTF-8 -c '" + directory + "' \"" +
                            run + "\" 2>&1";
  // On a loaded machine the server's first start can fail; it is tried again.
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    started = std::system(start.c_str()) == 0;
    if (!started) server.Stop();
  }
  if (!started) return nullptr;
  if (std::system(("timeout 20 " + tmux + "wait-for ended").c_str()) != 0) ADD_FAILURE() << "the program did not end in tmux";
  std::string captured;
  if (FILE* pane = popen((tmux + "capture-pane -p -e -N -t 0").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pane)) > 0;) captured.append(buffer, count);
    pclose(pane);
  }
  if (!server.Stop()) ADD_FAILURE() << "tmux's server did not stop";
  auto screen = std::make_unique<EmulatedScreen>(25, 80);
  // capture-pane marks line drawing with SO and SI, for a terminal whose G1
  // set is the line-drawing one, as tmux leaves the terminal it runs on.
  screen->Feed("\x1b)0");
  std::stringstream lines(captured);
  int row = 0;
  for (std::string line; std::getline(lines, line) && row < 25; ++row) {
    screen->Feed((row > 0 ? "\r\n" : "") + line);
  }
  return screen;
}

bool IsLineDrawing(const std::string& glyph) {
  const Utf8Character character = DecodeUtf8(glyph);
  return character.length > 1 && character.code >= 0x2500 && character.code <= 0x257F;
}

// Outside UTF-8 every description draws whole frames in tmux, with the
// delay codes of its line-drawing strings taken out and the set loaded
// first where it must be: each cell of a frame is a line-drawing
// character, and no "$<" shows.
TEST(Terminal, InTmuxOutsideUtf8EveryDescriptionDrawsWholeFrames) {
  const auto files = OneTextOfTheDay(kQuoteProfile);
  const CellScreen expected = InMemoryRun(kQuoteProfile, files);
  for (const char* term : {"vt220", "wsvt25", "screen", "tmux-256color", "vt100"}) {
    SCOPED_TRACE(term);
    const auto screen = ScreenInTmux(ProgramPath("greetpad-quote"), FixtureDirectory(files),
                                     std::string("TERM=") + term + " LC_ALL=C LANG=C");
    ASSERT_NE(screen, nullptr);
    int frame_cells = 0, whole = 0;
    for (int row = 1; row <= CellScreen::kHeight; ++row) {
      EXPECT_EQ(screen->RowText(row).find("$<"), std::string::npos) << screen->RowText(row);
      for (int column = 1; column <= CellScreen::kWidth; ++column) {
        if (!IsLineDrawing(GlyphOf(expected.At(column, row).character))) continue;
        ++frame_cells;
        if (IsLineDrawing(screen->Glyph(column, row))) ++whole;
      }
    }
    EXPECT_GT(frame_cells, 300);
    EXPECT_EQ(whole, frame_cells) << screen->RowText(1);
  }
}

TEST(Terminal, InTmuxTheScreenIsTheInMemoryScreen) {
  for (const VariantProfile* profile : {&kNoticeProfile, &kQuoteProfile}) {
    SCOPED_TRACE(profile->ProgramName);
    const auto files = OneTextOfTheDay(*profile);
    const auto screen = ScreenInTmux(ProgramPath(std::string(profile->ProgramName)), FixtureDirectory(files));
    ASSERT_NE(screen, nullptr);
    ExpectSameCells(*screen, InMemoryRun(*profile, files), ClockRows(*profile));
  }
}


}  // namespace
}  // namespace greetpad::testing

namespace greetpad::testing {
namespace {

// Run by the install test on the program the package installed: the
// company on the plate, and each of the texts (UTF-8, "|" between them)
// somewhere on the screen.
TEST(Installed, ProgramRunsUnderAPty) {
  const char* program = std::getenv("GREETPAD_INSTALLED_PROGRAM");
  const char* data = std::getenv("GREETPAD_INSTALLED_DATA");
  const char* company = std::getenv("GREETPAD_INSTALLED_COMPANY");
  const char* texts = std::getenv("GREETPAD_INSTALLED_TEXTS");
  if (program == nullptr || data == nullptr || company == nullptr || texts == nullptr) {
    GTEST_SKIP() << "run by the install test only";
  }
  PtyOptions options;
  options.directory = data;
  const PtyResult run = RunInPty(program, options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.screen->RowText(4).find(company), std::string::npos) << run.screen->RowText(4);
  std::stringstream wanted(texts);
  for (std::string text; std::getline(wanted, text, '|');) EXPECT_TRUE(ScreenHas(*run.screen, text)) << text;
  ExpectCleanEnd(run);
}

}  // namespace
}  // namespace greetpad::testing

namespace greetpad::testing {
namespace {

// A quote of the day in the scripts sites write in, saved as UTF-8 with LF
// line ends as editors save them: shown under a pty as in memory, cell by
// cell, every character as written, the window centred and whole; where a
// code page 437 form exists, that file shows the same screen.
struct ScriptCase {
  const char* script;
  std::string quote, author;
  std::string cp437;  // the same record in code page 437 with CR LF, where it has one
};

std::vector<ScriptCase> Scripts() {
  return {
      {"Latin with marks", "Fran\u00e7ais, Espa\u00f1ol, Gr\u00fc\u00dfe", "- Ren\u00e9 M\u00fcller",
       "Fran\x87" "ais, Espa\xA4ol, Gr\x81\xE1" "e\r\n- Ren\x82 M\x81ller\r\n*\r\n"},
      {"Latin of Central Europe", "\u0141ukasz \u017b\u00f3\u0142\u0107, Ji\u0159\u00ed Dvo\u0159\u00e1k", "- \u0160koda", ""},
      {"Cyrillic", "\u041a\u0440\u0430\u0441\u043e\u0442\u0430 \u0441\u043f\u0430\u0441\u0451\u0442 \u043c\u0438\u0440",
       "- \u0414\u043e\u0441\u0442\u043e\u0435\u0432\u0441\u043a\u0438\u0439", ""},
      {"Greek", "\u0393\u03bd\u1ff6\u03b8\u03b9 \u03c3\u03b5\u03b1\u03c5\u03c4\u03cc\u03bd", "- \u03a3\u03c9\u03ba\u03c1\u03ac\u03c4\u03b7\u03c2", ""},
      {"CJK", "\u5b66\u800c\u65f6\u4e60\u4e4b\uff0c\u4e0d\u4ea6\u8aac\u4e4e", "- \u5b54\u5b50", ""},
      {"Japanese and Korean", "\u4e03\u8ee2\u3073\u516b\u8d77\u304d \ud55c\uad6d\uc5b4", "- \u3053\u3068\u308f\u3056", ""},
      {"a combining sequence", "Cafe\u0301 and q\u0301", "- Zo\u0308e", ""},
      {"a mark with nothing before it", "\u0301 stands on a blank", "- \u0308A", ""},
      {"emoji", "Ship it \U0001F680 with care \U0001F600", "- The team", ""},
      {"Hebrew, in logical order", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", "- \u05de\u05e9\u05dc", ""},
  };
}

TEST(Terminal, EveryScriptShowsAsWrittenAndTheWindowStaysWhole) {
  for (const ScriptCase& c : Scripts()) {
    SCOPED_TRACE(c.script);
    const std::map<std::string, std::string> files = {{"QUOTES.TXT", c.quote + "\n" + c.author + "\n*\n"}};
    PtyOptions options;
    options.directory = FixtureDirectory(files);
    const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
    EXPECT_EQ(run.exit_status, 0);
    const CellScreen expected = InMemoryRun(kQuoteProfile, files);
    ExpectSameCells(*run.screen, expected, ClockRows(kQuoteProfile));
    ExpectCleanEnd(run);
    // The text as written (composed) on row 13, the frame's corners whole
    // and the window centred on the 80 columns.
    std::string composed = unicode::FromUtf8(c.quote);
    EXPECT_TRUE(ScreenHas(*run.screen, composed)) << run.screen->RowText(13);
    const std::string frame_row = run.screen->RowText(11);
    const std::size_t left = frame_row.find("\u2554"), right = frame_row.find("\u2557");
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(right, std::string::npos);
    int left_column = 0, right_column = 0;
    for (int column = 1; column <= 80; ++column) {
      if (run.screen->Glyph(column, 11) == "\u2554") left_column = column;
      if (run.screen->Glyph(column, 11) == "\u2557") right_column = column;
    }
    EXPECT_LE(std::abs((left_column - 1) - (80 - right_column)), 1) << left_column << " " << right_column;
    for (int row = 12; row <= 15; ++row) EXPECT_EQ(run.screen->Glyph(right_column, row), "\u2551") << row;
    if (!c.cp437.empty()) {
      PtyOptions old_form;
      old_form.directory = FixtureDirectory({{"QUOTES.TXT", c.cp437}});
      const PtyResult cp437 = RunInPty(ProgramPath("greetpad-quote"), old_form);
      for (int row = 9; row <= 20; ++row) EXPECT_EQ(cp437.screen->RowText(row), run.screen->RowText(row)) << row;
    }
  }
}

// Outside UTF-8 every character goes as its plain form, one ASCII
// character a cell, and no byte above 0x7F.
TEST(Terminal, OutsideUtf8EveryScriptGoesAsPlainLetters) {
  const struct {
    std::string quote, plain;
  } cases[] = {
      {"\u041a\u0440\u0430\u0441\u043e\u0442\u0430", "Krasota"},
      {"\u0141ukasz \u017b\u00f3\u0142\u0107", "Lukasz Zolc"},
      {"\u0393\u03bd\u1ff6\u03b8\u03b9", "Gnoti"},  // one letter a cell: theta is t
      {"\u5b66\u800c", "? ? "},
  };
  for (const auto& c : cases) {
    PtyOptions options;
    options.directory = FixtureDirectory({{"QUOTES.TXT", c.quote + "\n- A\n*\n"}});
    options.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
    options.emulator_utf8 = false;
    const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(std::none_of(run.terminal_bytes.begin(), run.terminal_bytes.end(),
                             [](char b) { return static_cast<unsigned char>(b) > 0x7F; }));
    EXPECT_TRUE(ScreenHas(*run.screen, c.plain)) << run.screen->RowText(13);
  }
}

// The same scripts in tmux, read back from its own screen.
TEST(Terminal, InTmuxEveryScriptIsTheInMemoryScreen) {
  for (const ScriptCase& c : Scripts()) {
    SCOPED_TRACE(c.script);
    const std::map<std::string, std::string> files = {{"QUOTES.TXT", c.quote + "\n" + c.author + "\n*\n"}};
    const auto screen = ScreenInTmux(ProgramPath("greetpad-quote"), FixtureDirectory(files));
    ASSERT_NE(screen, nullptr);
    ExpectSameCells(*screen, InMemoryRun(kQuoteProfile, files), ClockRows(kQuoteProfile));
  }
}

}  // namespace
}  // namespace greetpad::testing
