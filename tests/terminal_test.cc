#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/pty_harness.h"

namespace greetpad::testing {
namespace {

std::string FixtureDirectory(const std::map<std::string, std::string>& files) {
  char pattern[] = "/tmp/greetpad-fixture-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  for (const auto& [name, bytes] : files) std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
  return directory;
}

TEST(Terminal, NoticePaintsTheBannerAndEndsUnderIt) {
  PtyOptions options;
  options.directory = FixtureDirectory({});
  options.arguments = {"--ignored", "QUOTES.TXT"};
  const PtyResult run = RunInPty(ProgramPath("greetpad-notice"), options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 0);
  const EmulatedScreen& screen = *run.screen;
  EXPECT_EQ(screen.Glyph(1, 1), "\u2554");
  EXPECT_EQ(screen.Foreground(1, 1), 15);
  EXPECT_EQ(screen.Background(1, 1), 4);  // PC blue is ANSI colour 4
  EXPECT_EQ(screen.RowText(4).substr(0, 3), "\u2551");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 21);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_TRUE(SameModes(run.modes_before, run.modes_after));
  EXPECT_EQ(screen.LinesScrolledOff(), 0);
}

}  // namespace
}  // namespace greetpad::testing
