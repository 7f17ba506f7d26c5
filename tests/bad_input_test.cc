// Bad data files, end to end: each has its documented outcome, none hangs,
// and the terminal comes back as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "core/profile.h"
#include "run/run_sequence.h"
#include "platform/cp437.h"
#include "platform/memory/memory_machine.h"
#include "tests/pty_harness.h"
#include "tests/support.h"

namespace greetpad::testing {
namespace {

constexpr int kNobody = 65534;

std::string NewDirectory() {
  std::string directory = TemporaryDirectory();
  chmod(directory.c_str(), 0755);
  return directory;
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return bytes;
}

bool ScreenHas(const EmulatedScreen& screen, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void Link(const std::string& target, const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); }

// A FIFO whose writer has sent a little and stalls: the test keeps its end
// open until the runs are over.
std::vector<int> stalled_writers;
void StalledFifo(const std::string& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  const int writer = open(path.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "1222 x", 6), 6);
  stalled_writers.push_back(writer);
}

void SparseFile(const std::string& path, off_t size) {
  Write(path, "");
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

struct BadInputCase {
  const char* name;
  const char* program;
  std::function<void(const std::string& directory)> prepare;
  int status;
  const char* output;  // the start of the line on standard output
  bool needs_other_user = false;
};

TEST(BadInput, EachFileHasItsDocumentedOutcome) {
  std::string record_of_20;
  for (int i = 1; i <= 19; ++i) record_of_20 += "line " + std::to_string(i) + "\r\n";
  record_of_20 += "- author\r\n*\r\n";
  const BadInputCase cases[] = {
      {"missing file", "greetpad-quote", [](const std::string&) {}, 2, "Runtime error 002 at 0000:0000."},
      {"no read permission", "greetpad-quote",
       [](const std::string& d) {
         Write(d + "/QUOTES.TXT", "Q\r\n- A\r\n*\r\n");
         chmod((d + "/QUOTES.TXT").c_str(), 0);
       },
       5, "Runtime error 005 at 0000:0000.", true},
      {"a directory in the file's place", "greetpad-trivia",
       [](const std::string& d) { mkdir((d + "/TRIVIA.TXT").c_str(), 0755); }, 5, "Runtime error 005 at 0000:0000."},
      {"a directory in place of a dated file", "greetpad-events",
       [](const std::string& d) { mkdir((d + "/EVENTS.TXT").c_str(), 0755); }, 5, "Runtime error 005 at 0000:0000."},
      {"empty file", "greetpad-quote", [](const std::string& d) { Write(d + "/QUOTES.TXT", ""); }, 99,
       "GREETPAD: nothing to show today (see the system log)"},
      {"random binary bytes", "greetpad-verse",
       [](const std::string& d) { Write(d + "/VERSES.TXT", RandomBytes(65536, 7)); }, 99,
       "GREETPAD: nothing to show today (see the system log)"},
      {"LF line ends only, as Linux editors save them", "greetpad-verse",
       [](const std::string& d) { Write(d + "/VERSES.TXT", "In the beginning.\n- Genesis 1:1\n*\n"); }, 0, ""},
      {"no separator line", "greetpad-bibleq",
       [](const std::string& d) { Write(d + "/BIBLE.TXT", "Who built the ark?\r\nNoah\r\n*\r\n"); }, 99,
       "GREETPAD: nothing to show today (see the system log)"},
      {"one line of 50 MB without a CR", "greetpad-quote",
       [](const std::string& d) { Write(d + "/QUOTES.TXT", std::string(50 * 1000 * 1000, 'x')); }, 99,
       "GREETPAD: nothing to show today (see the system log)"},
      {"a record of 20 lines", "greetpad-quote",
       [&](const std::string& d) { Write(d + "/QUOTES.TXT", record_of_20); }, 99,
       "GREETPAD: nothing to show today (see the system log)"},
      {"random binary bytes as a dated file", "greetpad-birthday",
       [](const std::string& d) { Write(d + "/BIRTHDAY.TXT", RandomBytes(65536, 11)); }, 0, ""},
      // Only a regular file is a data file: nothing else can hold the login.
      {"a FIFO without a writer", "greetpad-quote",
       [](const std::string& d) { mkfifo((d + "/QUOTES.TXT").c_str(), 0644); }, 5, "Runtime error 005 at 0000:0000."},
      {"a FIFO whose writer stalls", "greetpad-events",
       [](const std::string& d) { StalledFifo(d + "/EVENTS.TXT"); }, 5, "Runtime error 005 at 0000:0000."},
      {"a link to /dev/zero", "greetpad-birthday",
       [](const std::string& d) { Link("/dev/zero", d + "/BIRTHDAY.TXT"); }, 5, "Runtime error 005 at 0000:0000."},
      {"a link to /dev/urandom", "greetpad-verse",
       [](const std::string& d) { Link("/dev/urandom", d + "/VERSES.TXT"); }, 5, "Runtime error 005 at 0000:0000."},
      {"a link to /dev/null", "greetpad-trivia",
       [](const std::string& d) { Link("/dev/null", d + "/TRIVIA.TXT"); }, 5, "Runtime error 005 at 0000:0000."},
      {"a 4 GB sparse record file", "greetpad-bibleq",
       [](const std::string& d) { SparseFile(d + "/BIBLE.TXT", 4LL << 30); }, 8, "Runtime error 008 at 0000:0000."},
      {"a 4 GB sparse dated file", "greetpad-events",
       [](const std::string& d) { SparseFile(d + "/EVENTS.TXT", 4LL << 30); }, 8, "Runtime error 008 at 0000:0000."},
      {"a link to a regular file still works", "greetpad-quote",
       [](const std::string& d) {
         Write(d + "/quotes-of-the-site", "Q\r\n- A\r\n*\r\n");
         Link("quotes-of-the-site", d + "/QUOTES.TXT");
       },
       0, ""},
  };
  for (const BadInputCase& c : cases) {
    PtyOptions options;
    options.directory = NewDirectory();
    c.prepare(options.directory);
    options.stdout_to_pipe = true;
    std::string program = ProgramPath(c.program);
    if (c.needs_other_user && geteuid() == 0) {
      // Root reads every file: run as nobody, from a copy that nobody may
      // run wherever the build tree lies.
      options.user_id = kNobody;
      const std::string copy = options.directory + "/" + c.program;
      std::ifstream from(program, std::ios::binary);
      std::ofstream(copy, std::ios::binary) << from.rdbuf();
      chmod(copy.c_str(), 0755);
      program = copy;
    }
    options.timeout_milliseconds = 5000;
    const PtyResult run = RunInPty(program, options);
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_TRUE(run.exited) << c.name;
    EXPECT_EQ(run.exit_status, c.status) << c.name;
    EXPECT_EQ(run.standard_output.rfind(c.output, 0), 0u) << c.name << ": " << run.standard_output;
    if (c.status != 0) {
      EXPECT_EQ(run.standard_output.back(), '\n') << c.name;
    }
    EXPECT_TRUE(SameModes(run.modes_before, run.modes_after)) << c.name;
    EXPECT_TRUE(run.screen->CursorVisible()) << c.name;
    EXPECT_TRUE(run.screen->PenIsDefault()) << c.name;
    EXPECT_TRUE(ScreenHas(*run.screen, "ACME LUMBER AND PLUMBING COMPANY")) << c.name;
    EXPECT_EQ(run.screen->CursorColumn(), 1) << c.name;  // the next output goes under the banner
    EXPECT_EQ(run.screen->CursorRow(), 21) << c.name;
  }
  for (int writer : stalled_writers) close(writer);
}

// A record file changed while the program draws from it: emptied in place,
// replaced by an empty file, deleted or replaced by a FIFO, at any moment.
// The run ends at once with a documented status and the terminal back.
TEST(BadInput, AFileChangedDuringTheDrawEndsTheRunWithItsStatus) {
  std::string long_records;
  for (int record = 0; record < 1000; ++record) long_records += "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n- too long\r\n*\r\n";
  long_records += "Short\r\n- shown\r\n*\r\n";
  const std::function<void(const std::string&)> changes[] = {
      [](const std::string& file) { ASSERT_EQ(truncate(file.c_str(), 0), 0); },
      [](const std::string& file) {
        Write(file + ".new", "");
        rename((file + ".new").c_str(), file.c_str());
      },
      [](const std::string& file) { unlink(file.c_str()); },
      [](const std::string& file) {
        unlink(file.c_str());
        mkfifo(file.c_str(), 0644);
      },
  };
  for (const auto& change : changes) {
    for (int delay_ms : {0, 30, 120, 250}) {
      PtyOptions options;
      options.directory = NewDirectory();
      const std::string file = options.directory + "/QUOTES.TXT";
      Write(file, long_records);
      options.stdout_to_pipe = true;
      options.timeout_milliseconds = 10000;
      std::thread changer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        change(file);
      });
      const PtyResult run = RunInPty(ProgramPath("greetpad-quote"), options);
      changer.join();
      const std::string what = "delay " + std::to_string(delay_ms) + ": " + run.standard_output;
      EXPECT_FALSE(run.timed_out) << what;
      EXPECT_TRUE(run.exited) << what;
      const int status = run.exit_status;
      EXPECT_TRUE(status == 0 || status == 2 || status == 5 || status == 98 || status == 99) << status << " " << what;
      EXPECT_TRUE(SameModes(run.modes_before, run.modes_after)) << what;
      EXPECT_TRUE(run.screen->CursorVisible()) << what;
      EXPECT_EQ(run.screen->CursorRow(), 21) << what;
    }
  }
}

// Every byte that can stand inside a line (all but CR, which ends it, and
// Ctrl-Z, which ends the file) is shown as its code page 437 glyph, and the
// rest of the screen is what the in-memory run shows.
TEST(BadInput, EveryByteInsideAShownLineAppearsAsItsGlyph) {
  const std::string today = TodayMmdd();
  std::string bytes;
  std::vector<std::string> texts;
  std::string text;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '\r' || byte == 0x1A) continue;
    text += static_cast<char>(byte);
    if (text.size() == 43 || byte == 255) {
      text += '|';  // a visible last character, so no trailing control is trimmed
      texts.push_back(text);
      bytes += std::string(today) + " " + text + "\r\n";
      text.clear();
    }
  }
  ASSERT_EQ(texts.size(), 6u);
  PtyOptions options;
  options.directory = NewDirectory();
  Write(options.directory + "/EVENTS.TXT", bytes);
  const PtyResult run = RunInPty(ProgramPath("greetpad-events"), options);
  ASSERT_EQ(run.exit_status, 0);

  MemoryMachine machine;
  machine.SetDate({2026, std::stoi(today.substr(0, 2)), std::stoi(today.substr(2, 2))});  // only month and day match
  machine.AddFile("EVENTS.TXT", bytes);
  RunSequence(kEventsProfile, machine);
  const CellScreen& expected = machine.ShownScreen();
  int compared = 0;
  for (int row = 1; row <= 25; ++row) {
    if (row == 7 || row == 8) continue;  // the slogan is the clock's
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(run.screen->Glyph(column, row), Cp437Glyph(expected.At(column, row).character))
          << "(" << column << "," << row << ")";
      ++compared;
    }
  }
  EXPECT_EQ(compared, 23 * 80);
  // The six lines stand on rows 11 to 16 from column 19 (window 16..65, two blanks of indent).
  for (std::size_t line = 0; line < texts.size(); ++line) {
    for (std::size_t i = 0; i < texts[line].size(); ++i) {
      EXPECT_EQ(expected.At(19 + static_cast<int>(i), 11 + static_cast<int>(line)).character,
                static_cast<std::uint8_t>(texts[line][i]));
    }
  }
}

}  // namespace
}  // namespace greetpad::testing
