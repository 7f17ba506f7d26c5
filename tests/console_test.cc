/*
 * Checks the text console cell by cell: first a randomised comparison of filling with single puts,
 * then fixed cases for windows, scrolling, attributes, direct writes, delays and keys. Each
 * fixture test gets a new in-memory machine with a console on it, and keys and breaks are scripted
 * on the machine before the console is asked for them. Cells are read from the console's own
 * screen, while ShownScreen tells what has reached the machine.
 */
#include "platform/toolkit/console.h"

#include <gtest/gtest.h>

#include "core/random.h"
#include "platform/memory/memory_machine.h"

namespace greetpad {
namespace {

// A span filled at once against the same cells put one by one, on screens
// of wide characters that the span's edges may split: the same cells and
// the same marks of change.
TEST(CellScreen, FillIsAPutAtEveryColumn) {
  // The fixed seed repeats the same trials on each run, so a failure can be reproduced.
  RandomState random{1789};
  for (int trial = 0; trial < 2000; ++trial) {
    CellScreen screen;
    for (int column = 1; column <= CellScreen::kWidth; ++column) {
      const int kind = RandomBelow(random, 3);
      if (kind == 0) screen.PutWide(column, 2, {0x100 + 0x4E00, 0x1E});
      if (kind == 1) screen.Put(column, 2, {'x', 0x07});
    }
    // The marks left by the setup go before the copy is made, so those compared below come from
    // the filling alone.
    screen.ClearChanges();
    CellScreen one_by_one = screen;
    // The limits run from 0 to kWidth + 1, one column off the screen on either side. Where first
    // exceeds last the loop puts nothing, so Fill must leave the screen alone too.
    const int first = RandomBelow(random, CellScreen::kWidth + 2), last = RandomBelow(random, CellScreen::kWidth + 2);
    const Cell cell{RandomBelow(random, 2) == 0 ? CellCharacter{' '} : CellCharacter{0xCD}, 0x1F};
    screen.Fill(first, last, 2, cell);
    for (int column = first; column <= last; ++column) one_by_one.Put(column, 2, cell);
    ASSERT_EQ(screen.RowText(2), one_by_one.RowText(2)) << first << ".." << last;
    ASSERT_TRUE(screen == one_by_one) << first << ".." << last;
    ASSERT_EQ(screen.RowMarks(2), one_by_one.RowMarks(2)) << first << ".." << last;
  }
}

class ConsoleTest : public ::testing::Test {
 protected:
  std::string Row(int row, int from, int to) const {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(console.screen().At(column, row).character);
    return text;
  }

  // The console is built on the machine, so the machine has to be declared first.
  MemoryMachine machine;
  Console console{machine};
};

TEST_F(ConsoleTest, WritesWrapAtTheWindowEdgeAndBreaksGoToColumnOne) {
  console.WINDOW(10, 5, 14, 7);
  console.Write("abcdefg");
  EXPECT_EQ(Row(5, 10, 14), "abcde");
  EXPECT_EQ(Row(6, 10, 11), "fg");
  EXPECT_EQ(console.Cursor().column, 12);
  console.LineBreak();
  EXPECT_EQ(console.Cursor().column, 10);
  // WHEREY counts within the window: screen row 7 is row 3 of a window that starts at row 5.
  EXPECT_EQ(console.WHEREY(), 3);
  EXPECT_EQ(console.screen().At(15, 5).character, ' ');  // nothing past the edge
}

TEST_F(ConsoleTest, ABreakBelowTheLastRowScrollsTheWindowOnly) {
  console.FASTWRITE("outside", 4, 10, 0x1F);
  console.WINDOW(10, 5, 14, 6);
  console.SetTextAttr(0x5F);
  console.WriteLine("one");
  console.WriteLine("two");
  // The window has two rows: the break after "one" only moves down, the one after "two" scrolls.
  EXPECT_EQ(console.ScrollCount(), 1u);
  EXPECT_EQ(Row(5, 10, 12), "two");
  EXPECT_EQ(Row(6, 10, 14), "     ");
  EXPECT_EQ(console.screen().AttributeAt(10, 6), 0x5F);  // the new row takes the current attribute
  EXPECT_EQ(Row(4, 10, 16), "outside");
}

TEST_F(ConsoleTest, FillingTheLastCellMovesTheCursorOnAtOnce) {
  console.WINDOW(1, 1, 4, 2);
  console.Write("abcd");
  // No wrap is held back here: the fourth character already puts the cursor on row 2, and so the
  // eighth scrolls "efgh" up to row 1.
  EXPECT_EQ(console.WHEREY(), 2);
  console.Write("efgh");
  EXPECT_EQ(console.ScrollCount(), 1u);
  EXPECT_EQ(Row(1, 1, 4), "efgh");
}

TEST_F(ConsoleTest, ClearingUsesTheCurrentAttribute) {
  console.TEXTBACKGROUND(1);
  console.TEXTCOLOR(14);
  EXPECT_EQ(console.TextAttr(), 0x1E);
  console.WINDOW(3, 3, 6, 4);
  console.CLRSCR();
  EXPECT_EQ(console.screen().AttributeAt(3, 3), 0x1E);
  EXPECT_EQ(console.screen().AttributeAt(6, 4), 0x1E);
  EXPECT_EQ(console.screen().AttributeAt(7, 4), 0x07);
  console.TEXTBACKGROUND(5);
  // Window position (2, 2) is screen column 4, row 4. Clearing runs from there to the window's
  // edge at column 6, with the new background 5 over the kept colour 14, hence 0x5E.
  console.GOTOXY(2, 2);
  console.CLREOL();
  EXPECT_EQ(console.screen().AttributeAt(3, 4), 0x1E);
  EXPECT_EQ(console.screen().AttributeAt(4, 4), 0x5E);
  EXPECT_EQ(console.screen().AttributeAt(6, 4), 0x5E);
  EXPECT_EQ(console.screen().AttributeAt(7, 4), 0x07);
}

TEST_F(ConsoleTest, GotoxyIsRelativeAndIgnoredOutsideTheWindow) {
  console.WINDOW(10, 10, 20, 12);
  console.GOTOXY(3, 2);
  EXPECT_EQ(console.Cursor().column, 12);
  EXPECT_EQ(console.Cursor().row, 11);
  // The window is 11 columns by 3 rows, so column 12 and row 4 are each one too far and both calls
  // leave the cursor where it was.
  console.GOTOXY(12, 1);
  console.GOTOXY(1, 4);
  EXPECT_EQ(console.Cursor().column, 12);
  console.GOTOXYABS(1, 21);
  EXPECT_EQ(console.Cursor().column, 1);
  EXPECT_EQ(console.Cursor().row, 21);
}

TEST_F(ConsoleTest, FastwriteRunsPastColumn80AndStopsAtTheScreenEnd) {
  // The row comes before the column here, the reverse of GOTOXY.
  console.FASTWRITE("abcd", 3, 79, 0x1E);
  EXPECT_EQ(Row(3, 79, 80), "ab");
  EXPECT_EQ(Row(4, 1, 2), "cd");
  EXPECT_EQ(console.screen().AttributeAt(1, 4), 0x1E);
  console.FASTWRITE("xyz", 25, 79, 0x07);
  EXPECT_EQ(Row(25, 79, 80), "xy");
  EXPECT_EQ(console.screen().At(1, 1).character, ' ');
  EXPECT_EQ(console.Cursor().column, 1);  // the cursor stays
}

TEST_F(ConsoleTest, DelayShowsTheScreenAndAdvancesTheClock) {
  console.FASTWRITE("seen", 1, 1, 0x07);
  console.DELAY(10);
  EXPECT_EQ(machine.ElapsedMilliseconds(), 10);
  EXPECT_EQ(machine.ShownScreen().At(1, 1).character, 's');
}

TEST_F(ConsoleTest, TheBreakKeyEndsTheProgramAtTheKeyRead) {
  machine.AddKey('x', 0);
  // The break wins over the waiting 'x', which is dropped and not returned.
  machine.PressBreak(0);
  console.WINDOW(1, 1, 20, 5);
  EXPECT_TRUE(console.KEYPRESSED());
  EXPECT_EQ(console.READKEY(), std::nullopt);  // no key: the run ends
  EXPECT_EQ(Row(1, 1, 2), "^C");
  EXPECT_EQ(console.WHEREY(), 2);
  EXPECT_EQ(machine.KeysLeft(), 0);  // the keyboard is emptied
  EXPECT_EQ(machine.ShownScreen().At(1, 1).character, '^');
}

TEST_F(ConsoleTest, CtrlCIsAnOrdinaryKey) {
  // The same code typed as a key, without PressBreak, is returned and does not end the run.
  machine.AddKey('\x03', 0);
  EXPECT_TRUE(console.KEYPRESSED());
  EXPECT_EQ(console.READKEY(), '\x03');
}

}  // namespace
}  // namespace greetpad
