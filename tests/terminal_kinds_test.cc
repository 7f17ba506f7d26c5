// Terminals that are not the 80x25 UTF-8 screen at full speed: without
// cursor addressing, without a controlling terminal, outside UTF-8, on a
// slow line, resized during the run, hung up during the wait.
#include <gtest/gtest.h>
#include <termios.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "core/profile.h"
#include "platform/memory/memory_machine.h"
#include "run/run_sequence.h"
#include "tests/pty_harness.h"

namespace greetpad::testing {
namespace {

const std::map<std::string, std::string> kFiles = {
    {"QUOTES.TXT", "I think, therefore I am.\r\n- Ren\x82 Descartes\r\n*\r\n"},
    {"TRIVIA.TXT", "Which planet is largest?\r\n- Jupiter\r\n*\r\n"}};

std::string Directory() {
  const std::string directory = TemporaryDirectory();
  for (const auto& [name, bytes] : kFiles) std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
  return directory;
}

bool HasByteAbove7F(const std::string& bytes) {
  for (unsigned char c : bytes) {
    if (c > 0x7F) return true;
  }
  return false;
}

CellScreen InMemory(const VariantProfile& profile) {
  MemoryMachine machine;
  for (const auto& [name, bytes] : kFiles) machine.AddFile(name, bytes);
  machine.AddKey(' ');
  RunSequence(profile, machine);
  return machine.ShownScreen();
}

bool ShowsRow(const EmulatedScreen& screen, int row, const std::string& text) {
  return screen.RowText(row).find(text) != std::string::npos;
}

// Without cursor addressing the text of the day comes as plain lines, and
// not one escape byte.
TEST(TerminalKinds, WithoutCursorAddressingPlainLines) {
  for (const char* term : {"dumb", ""}) {
    SCOPED_TRACE(std::string("TERM=") + term);
    PtyOptions options;
    options.directory = Directory();
    options.environment = {{"TERM", term}};
    const PtyResult quote = RunInPty(ProgramPath("greetpad-quote"), options);
    EXPECT_EQ(quote.exit_status, 0);
    EXPECT_EQ(quote.terminal_bytes.find('\x1b'), std::string::npos);
    // The author right-aligned as in the window, which is at least 30 wide.
    EXPECT_EQ(quote.terminal_bytes,
              "Quote of the day...\r\n  I think, therefore I am.\r\n" + std::string(16, ' ') + "- Ren\u00e9 Descartes\r\n");
    options.input = {{400, "x"}};
    const PtyResult trivia = RunInPty(ProgramPath("greetpad-trivia"), options);
    EXPECT_EQ(trivia.exit_status, 0);
    EXPECT_EQ(trivia.terminal_bytes.find('\x1b'), std::string::npos);
    EXPECT_NE(trivia.terminal_bytes.find("  Which planet is largest?\r\n Press any key for the answer...\r\n"),
              std::string::npos) << trivia.terminal_bytes;
    EXPECT_NE(trivia.terminal_bytes.find("- Jupiter\r\n"), std::string::npos);
    EXPECT_TRUE(SameModes(trivia.modes_before, trivia.modes_after));
    options.directory = TemporaryDirectory();
    const PtyResult missing = RunInPty(ProgramPath("greetpad-quote"), options);
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_EQ(missing.terminal_bytes, "Runtime error 002 at 0000:0000.\r\n");
  }
}

// su -c, setsid: standard output is a terminal, but none is controlling.
TEST(TerminalKinds, WithoutAControllingTerminalTheScreenGoesToStandardOutput) {
  PtyOptions options;
  options.directory = Directory();
  options.stdio_without_controlling_terminal = true;
  options.input = {{600, " "}};
  const PtyResult run = RunInPty(ProgramPath("greetpad-trivia"), options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_LT(run.wall_microseconds, 5000000);  // the key ended the wait
  EXPECT_TRUE(ShowsRow(*run.screen, 4, "ACME LUMBER AND PLUMBING COMPANY"));
  EXPECT_TRUE(ShowsRow(*run.screen, 14, "- Jupiter"));
  EXPECT_EQ(run.screen->CursorRow(), 21);
  EXPECT_TRUE(SameModes(run.modes_before, run.modes_after));
}

// Outside UTF-8 not one byte above 0x7F: frames in the terminal's own line
// drawing, letters in their nearest ASCII form.
TEST(TerminalKinds, OutsideUtf8OnlyAsciiAndTheTerminalsLineDrawing) {
  for (const char* locale : {"C", "POSIX"}) {
    SCOPED_TRACE(locale);
    PtyOptions options;
    options.directory = Directory();
    options.environment = {{"LC_ALL", locale}, {"LANG", "C"}};
    options.emulator_utf8 = false;
    const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(HasByteAbove7F(run.terminal_bytes));
    EXPECT_EQ(run.screen->Glyph(1, 1), "\u250c");  // the banner's corner, single in the line-drawing set
    EXPECT_EQ(run.screen->Glyph(40, 1), "\u2500");
    EXPECT_TRUE(ShowsRow(*run.screen, 14, "- Rene Descartes"));
    EXPECT_TRUE(run.screen->PenIsDefault());
    EXPECT_EQ(run.screen->CursorRow(), 21);
    EXPECT_EQ(run.terminal_bytes.substr(run.terminal_bytes.rfind("\x1b(") + 2, 1), "B");  // left as plain text
  }
}

// Descriptions whose line-drawing strings carry delay codes (vt220,
// vt100) or need the set loaded first (screen, vt100: "enacs"): frames
// whole, no "$<" sent, the load once before the first frame.
TEST(TerminalKinds, OutsideUtf8EveryDescriptionDrawsWholeFrames) {
  for (const char* term : {"vt220", "vt100", "screen", "tmux-256color", "xterm"}) {
    SCOPED_TRACE(term);
    PtyOptions options;
    options.directory = Directory();
    options.environment = {{"LC_ALL", "C"}, {"LANG", "C"}, {"TERM", term}};
    options.emulator_utf8 = false;
    const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.terminal_bytes.find("$<"), std::string::npos);
    EXPECT_FALSE(HasByteAbove7F(run.terminal_bytes));
    EXPECT_EQ(run.screen->Glyph(1, 1), "\u250c");
    EXPECT_EQ(run.screen->Glyph(80, 20), "\u2518");
    EXPECT_TRUE(ShowsRow(*run.screen, 14, "- Rene Descartes"));
  }
}

// At 9600 baud only the screens a person waits on go down the line.
TEST(TerminalKinds, ASlowLineGetsTheFinalScreenOnly) {
  for (const VariantProfile* profile : {&kQuoteProfile, &kTriviaProfile}) {
    SCOPED_TRACE(profile->ProgramName);
    PtyOptions fast, slow;
    fast.directory = slow.directory = Directory();
    fast.input = slow.input = {{1500, " "}};
    slow.output_speed = B9600;
    const PtyResult full = RunInPty(ProgramPath(std::string(profile->ProgramName)), fast);
    const PtyResult run = RunInPty(ProgramPath(std::string(profile->ProgramName)), slow);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_LE(run.terminal_bytes.size() * 2, full.terminal_bytes.size());
    const CellScreen expected = InMemory(*profile);
    for (int row = 1; row <= 25; ++row) {
      if (row == 7 || row == 8) continue;  // the slogan is the clock's
      EXPECT_EQ(run.screen->RowText(row), full.screen->RowText(row)) << row;
    }
    EXPECT_EQ(expected.RowText(4), run.screen->RowText(4));
    EXPECT_EQ(run.screen->CursorRow(), 21);
  }
}

TEST(TerminalKinds, AResizedTerminalGetsTheScreenAnewForItsSize) {
  for (const auto& [rows, columns] : {std::pair{10, 40}, std::pair{1, 1}}) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
    PtyOptions options;
    options.directory = Directory();
    options.resize_after_milliseconds = 150;
    options.resize_rows = rows;
    options.resize_columns = columns;
    const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.screen->LinesScrolledOff(), 0);
    EXPECT_EQ(run.screen->CursorRow(), rows);
    EXPECT_EQ(run.screen->CursorColumn(), 1);
    EXPECT_EQ(run.screen->Glyph(1, 1), "\u2554");
    if (columns >= 40) {
      EXPECT_TRUE(ShowsRow(*run.screen, 4, "ACME LUMBER"));
    }
    EXPECT_NE(run.terminal_bytes.find("\x1b[" + std::to_string(rows) + "H", run.bytes_before_resize),
              std::string::npos);
  }
}

// A hang-up ends the answer wait at once, even where the hang-up signal is
// ignored and so does not end the program: during the wait (the keyboard
// is gone), or during the window's animation (the writes fail).
TEST(TerminalKinds, AHangUpEndsTheWait) {
  for (const int hang_up_at : {800, 60}) {
    SCOPED_TRACE(hang_up_at);
    PtyOptions options;
    options.directory = Directory();
    options.ignore_sighup = true;
    options.hang_up_after_milliseconds = hang_up_at;
    options.timeout_milliseconds = 8000;
    const PtyResult run = RunInPty(ProgramPath("greetpad-trivia"), options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_LT(run.wall_microseconds, 3000000);
  }
}

TEST(TerminalKinds, CtrlSIsAKeyAndStopsNoOutput) {
  PtyOptions options;
  options.directory = Directory();
  options.input = {{600, "\x13"}};
  const PtyResult run = RunInPty(ProgramPath("greetpad-trivia"), options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_LT(run.wall_microseconds, 5000000);
  EXPECT_TRUE(ShowsRow(*run.screen, 14, "- Jupiter"));
  EXPECT_TRUE(SameModes(run.modes_before, run.modes_after));
}

}  // namespace
}  // namespace greetpad::testing
