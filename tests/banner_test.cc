/*
 * Draws the opening banner and the slogan on an in-memory console, then reads single cells back to
 * check characters, attributes and pauses. The tests call Draw first, because it fills the screen
 * they inspect. At takes column then row, while Text takes the row first and an inclusive column
 * range.
 */
#include "screen/banner.h"

#include <gtest/gtest.h>

#include "core/site_settings.h"
#include "platform/memory/memory_machine.h"

namespace greetpad {
namespace {

class BannerTest : public ::testing::Test {
 protected:
  void Draw(std::string_view first, std::string_view second) {
    DrawBanner(console, windows, SiteSettings().CompanyName(), kQuoteProfile.OpeningStepMilliseconds);
    WriteSlogan(console, first, second);
  }
  Cell At(int column, int row) const { return console.screen().At(column, row); }
  std::string Text(int row, int from, int to) const {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(At(column, row).character);
    return text;
  }

  // Members are built in the order declared, so machine must stay ahead of console, which is built
  // from it.
  MemoryMachine machine;
  Console console{machine};
  Windows windows;
};

TEST_F(BannerTest, TheBannerOpensBeforeThePlate) {
  Draw("", "");
  EXPECT_EQ(machine.PauseCount(), 20 + 13);
  EXPECT_EQ(Text(7, 2, 79), std::string(78, ' '));  // an empty line is 78 blanks
  EXPECT_EQ(At(2, 7).attribute, 30);
}

TEST_F(BannerTest, ALineOf78OrMoreIsWrittenUnchangedAndRunsOn) {
  Draw(std::string(80, 'a'), "x");
  // The row starts at column 2, so 79 of the 80 letters reach column 80 and the last one wraps to
  // column 1 of row 8.
  EXPECT_EQ(Text(7, 2, 80), std::string(79, 'a'));
  EXPECT_EQ(At(1, 8), (Cell{'a', 30}));
  EXPECT_EQ(At(40, 8).character, 'x');  // the second line then overwrites its row
}

TEST_F(BannerTest, MonochromeTakesPlainAttributesButKeepsTheWrites) {
  machine.SetMonochrome(true);
  Draw("Known for its", "x");
  EXPECT_EQ(At(1, 1).attribute, 112);
  EXPECT_EQ(At(2, 2).attribute, 112);
  EXPECT_EQ(At(16, 3).attribute, 112);
  EXPECT_EQ(At(66, 4), (Cell{219, 119}));
  EXPECT_EQ(At(30, 7).attribute, 30);
  EXPECT_EQ(At(25, 4).attribute, 112);
}

TEST_F(BannerTest, RestoreScreenLeavesAPlainConsole) {
  Draw("a", "b");
  RestoreScreen(console);
  EXPECT_EQ(console.TextAttr(), 7);
  EXPECT_TRUE(console.CursorVisible());
  EXPECT_EQ(console.Cursor().column, 1);
  EXPECT_EQ(console.Cursor().row, 21);
  console.GOTOXY(80, 25);  // the text window is the whole screen again
  EXPECT_EQ(console.Cursor().column, 80);
  EXPECT_EQ(console.Cursor().row, 25);
  EXPECT_EQ(Text(4, 25, 28), "ACME");  // nothing is erased
}

}  // namespace
}  // namespace greetpad
