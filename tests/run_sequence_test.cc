#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_machine.h"
#include "tests/golden_screen.h"

namespace greetpad {
namespace {

// A run of the examples on a frozen clock, with `conf` as greetpad.conf.
void RunExample(const VariantProfile& profile, const std::string& conf, MemoryMachine& machine) {
  testing::SetUpGoldenRun(machine, profile);
  if (!conf.empty()) machine.AddFile("greetpad.conf", conf);
  if (profile.ISTRIVIA) machine.AddKey(' ');
  ASSERT_EQ(RunSequence(profile, machine), 0);
}

// Reduced motion and silence: the windows at once in their final form, no
// pause, no tone; the screen the animated run ends with, cell for cell.
TEST(RunSequence, AnInstantSilentOpeningEndsWithTheAnimatedScreen) {
  for (const VariantProfile* profile : kAllProfiles) {
    SCOPED_TRACE(profile->ProgramName);
    MemoryMachine animated, instant, one_setting;
    RunExample(*profile, "", animated);
    RunExample(*profile, "OPENING = instant\nSOUND = off\n", instant);
    RunExample(*profile, "SOUND = off\n", one_setting);
    EXPECT_EQ(instant.ShownScreen(), animated.ShownScreen());
    EXPECT_EQ(instant.ShownCursor().row, animated.ShownCursor().row);
    EXPECT_EQ(instant.ShownCursor().visible, animated.ShownCursor().visible);
    EXPECT_GT(animated.PauseCount(), 20);
    EXPECT_EQ(instant.PauseCount(), 0);
    EXPECT_TRUE(instant.Tones().empty());
    EXPECT_EQ(one_setting.PauseCount(), animated.PauseCount());  // sound off alone keeps the motion
    EXPECT_TRUE(one_setting.Tones().empty());
    EXPECT_EQ(animated.Tones().empty(), !profile->SOUND);
    EXPECT_EQ(instant.KeyWaits(), profile->ISTRIVIA ? 1 : 0);  // the answer still waits for its key
  }
}

std::string Cells(const CellScreen& screen, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text += static_cast<char>(screen.At(column, row).character);
  return text;
}

TEST(RunSequence, EveryProgramEndsWithAPlainConsoleUnderTheBanner) {
  for (const VariantProfile* profile : kAllProfiles) {
    MemoryMachine machine;
    machine.AddFile(std::string(profile->DataFileName),
                    "0101 x\r\n1222 Born today\r\nQ\r\n-A\r\n*\r\n");
    EXPECT_EQ(RunSequence(*profile, machine), 0) << profile->ProgramName;
    const CursorState cursor = machine.ShownCursor();
    EXPECT_EQ(cursor.column, 1);
    EXPECT_EQ(cursor.row, 21);
    EXPECT_EQ(machine.RestRow(), 21);  // where the display leaves the cursor, whatever stops the run
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(Cells(machine.ShownScreen(), 4, 25, 56), "ACME LUMBER AND PLUMBING COMPANY");
    EXPECT_TRUE(machine.OutputLines().empty());
  }
}

TEST(RunSequence, FixedSlogansStandOnRowsSevenAndEight) {
  const std::pair<const VariantProfile*, std::string> cases[] = {
      {&kBibleQuestionProfile, "A Christian company known worldwide for its"},
      {&kVerseProfile, "A Christian company known worldwide for its"},
      {&kNoticeProfile, "Known worldwide for its"},
  };
  for (const auto& [profile, first] : cases) {
    MemoryMachine machine;
    machine.AddFile(std::string(profile->DataFileName), "Q\r\n-A\r\n*\r\n");
    machine.AddKey(' ');
    ASSERT_EQ(RunSequence(*profile, machine), 0);
    const int start = 2 + (78 - static_cast<int>(first.size())) / 2;
    EXPECT_EQ(Cells(machine.ShownScreen(), 7, start, start + static_cast<int>(first.size()) - 1), first);
    EXPECT_EQ(Cells(machine.ShownScreen(), 8, 27, 54), "Lumber and Plumbing supplies");
  }
}

TEST(RunSequence, AMissingFileStopsWithErrorTwoAndNoWindow) {
  for (const VariantProfile* profile : kAllProfiles) {
    if (profile->SourceKind == DailySource::FixedNotice) continue;
    MemoryMachine machine;
    EXPECT_EQ(RunSequence(*profile, machine), 2) << profile->ProgramName;
    ASSERT_EQ(machine.OutputLines().size(), 1u);
    EXPECT_EQ(machine.OutputLines()[0], "Runtime error 002 at 0000:0000.");
    EXPECT_EQ(machine.RestRow(), 21);
    EXPECT_EQ(Cells(machine.ShownScreen(), 4, 25, 28), "ACME");
    EXPECT_EQ(machine.ShownScreen().AttributeAt(40, 12), 23);  // no daily-text window
    EXPECT_FALSE(machine.ShownCursor().visible);
  }
}

// Each way a run ends early, as the user sees it and by its status; the
// screen as it stood is shown first.
TEST(RunSequence, AnOutcomeBecomesItsLineAndStatusInOnePlace) {
  const struct {
    Outcome outcome;
    int status;
    std::vector<std::string> output, system_log;
  } cases[] = {
      {Outcome(), 0, {}, {}},
      {Outcome::RunTimeError(2), 2, {"Runtime error 002 at 0000:0000."}, {}},
      {Outcome::RunTimeError(161), 161, {"Runtime error 161 at 0000:0000."}, {}},
      {Outcome::Message("GREETPAD: QUOTES.TXT holds no record that can be shown.", 99), 99,
       {"GREETPAD: nothing to show today (see the system log)"},
       {"GREETPAD: QUOTES.TXT holds no record that can be shown."}},
      {Outcome::Break(), 255, {}, {}},
  };
  for (const auto& c : cases) {
    MemoryMachine machine;
    Console console(machine);
    console.FASTWRITE("seen", 1, 1, 0x07);
    EXPECT_EQ(ExitStatusOf(console, c.outcome), c.status);
    EXPECT_EQ(machine.OutputLines(), c.output);
    EXPECT_EQ(machine.SystemLog(), c.system_log);
    EXPECT_EQ(Cells(machine.ShownScreen(), 1, 1, 4), "seen");
  }
}

// A display without cursor addressing gets the text of the day as lines: the
// title, the items, the author right-aligned; the question's wait before
// its answer.
TEST(RunSequence, APlainDisplayGetsTheTextAsLines) {
  MemoryMachine quote;
  quote.SetPlain(true);
  quote.AddFile("QUOTES.TXT", "Well done is better than well said.\r\n- Benjamin Franklin\r\n*\r\n");
  EXPECT_EQ(RunSequence(kQuoteProfile, quote), 0);
  const std::vector<std::string> lines = {"Quote of the day...", "  Well done is better than well said.",
                                          "                  - Benjamin Franklin"};
  EXPECT_EQ(quote.TextLines(), lines);
  EXPECT_TRUE(quote.OutputLines().empty());

  MemoryMachine trivia;
  trivia.SetPlain(true);
  trivia.AddFile("TRIVIA.TXT", "Which planet is largest?\r\n- Jupiter\r\n*\r\n");
  trivia.AddKey('x', 3000);
  EXPECT_EQ(RunSequence(kTriviaProfile, trivia), 0);
  ASSERT_EQ(trivia.TextLines().size(), 4u);
  EXPECT_EQ(trivia.TextLines()[2], " Press any key for the answer...");
  EXPECT_EQ(trivia.TextLines()[3], std::string(2 + 30 - 9, ' ') + "- Jupiter");  // right-aligned in 30
  EXPECT_EQ(trivia.KeysRead(), 1);
  EXPECT_EQ(trivia.ElapsedMilliseconds(), 3000);  // the wait ends with the key

  MemoryMachine missing;
  missing.SetPlain(true);
  EXPECT_EQ(RunSequence(kQuoteProfile, missing), 2);
  EXPECT_TRUE(missing.TextLines().empty());
  EXPECT_EQ(missing.OutputLines(), std::vector<std::string>{"Runtime error 002 at 0000:0000."});
}

}  // namespace
}  // namespace greetpad
