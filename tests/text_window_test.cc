/*
 * These tests draw framed text windows on a console backed by a MemoryMachine and then read back
 * cells, pauses, tones and kept screens. A window is first given its rectangle and attributes,
 * then its options such as title, shadow or opening animation, and DRAW comes last and puts it all
 * on the screen. Expected cells are a character byte with an attribute byte. The animation tests
 * recompute the size of each box independently and compare it with the screens the machine kept.
 */
#include "platform/toolkit/text_window.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/memory/memory_machine.h"

namespace greetpad {
namespace {

// The code page 437 bytes for the full block (0xDB) and the upper half block (0xDF), which the
// overwriting shadow is made of.
constexpr std::uint8_t kFullBlock = 219, kUpperHalf = 223;

class TextWindowTest : public ::testing::Test {
 protected:
  // Takes the column before the row, both from 1, while FASTWRITE takes the row before the column.
  Cell At(int column, int row) const { return console.screen().At(column, row); }

  // Builds a window with a different attribute for each part, so that a cell shows which part
  // painted it. The first attribute of each pair is for colour, the second for monochrome. The
  // result of INITCUSTOM is not looked at, so callers pass rectangles that fit on the screen.
  TextWindow Framed(int x1, int y1, int x2, int y2) {
    TextWindow window;
    window.INITCUSTOM(x1, y1, x2, y2, DEFAULTCOLORSET, DEFWINDOWOPTIONS);
    window.SETFRAMEATTR(0x5F, 0x07);
    window.SETTEXTATTR(0x5E, 0x70);
    window.SETFRAMETYPE(DBLWINDOWFRAME);
    return window;
  }

  // Must stay declared before the console, which is constructed from it; members are initialised
  // in declaration order.
  MemoryMachine machine;
  Console console{machine};
};

TEST_F(TextWindowTest, TitleColumnFollowsTheWidthAndLength) {
  struct TitleCase {
    int x1, x2;
    std::string title;
    int column;
  };
  // A title that fits starts at x1 + (width - length) / 2 + 1, with the half rounded down: for 23
  // to 58 that is 23 + 15 / 2 + 1 = 31. A title longer than the window starts at x1 itself.
  const TitleCase cases[] = {
      {23, 58, " Quote of the day... ", 31},  // 36 wide, 21 long
      {38, 43, " On this day in history... ", 38},  // longer than the window
      {1, 80, "ab", 1 + 39 + 1},
      {10, 20, "abcd", 10 + 3 + 1},
  };
  for (const TitleCase& c : cases) {
    TextWindow window = Framed(c.x1, 5, c.x2, 9);
    window.ADDHEADERCOLOR(c.title, HETC, 0x5F, 0x07);
    EXPECT_EQ(window.TitleColumn(), c.column) << c.title;
  }
}

TEST_F(TextWindowTest, DrawPaintsFrameBlankAreaAndTitle) {
  // Six columns wide, so the title has room for five characters, in columns 38 to 42, and column
  // 43 keeps its corner.
  TextWindow window = Framed(38, 12, 43, 15);
  window.ADDHEADERCOLOR(" On this day in history... ", HETC, 0x5F, 0x07);
  window.DRAW(console);
  EXPECT_EQ(At(43, 12), (Cell{0xBB, 0x5F}));
  EXPECT_EQ(At(38, 15), (Cell{0xC8, 0x5F}));
  EXPECT_EQ(At(43, 15), (Cell{0xBC, 0x5F}));
  EXPECT_EQ(At(38, 13), (Cell{0xBA, 0x5F}));
  EXPECT_EQ(At(40, 15), (Cell{0xCD, 0x5F}));
  EXPECT_EQ(At(39, 13), (Cell{' ', 0x5E}));
  // The title starts on the corner and stops before the top-right corner.
  EXPECT_EQ(At(38, 12).character, ' ');
  EXPECT_EQ(At(39, 12).character, 'O');
  EXPECT_EQ(At(42, 12).character, 't');
  EXPECT_EQ(At(42, 12).attribute, 0x5F);
  // DRAW leaves the text window on the rectangle, its attribute and a normal cursor.
  EXPECT_EQ(console.Cursor().column, 38);
  EXPECT_EQ(console.Cursor().row, 12);
  EXPECT_EQ(console.TextAttr(), 0x5E);
  EXPECT_TRUE(console.CursorVisible());
}

TEST_F(TextWindowTest, OverwriteShadowWritesBlocksAndIsCutAtTheScreenEdge) {
  TextWindow window = Framed(16, 3, 65, 5);
  window.ADDSHADOW(SHBR, SHOVERWRITE);
  window.SETSHADOWATTR(0, 119, true);
  window.DRAW(console);
  // The shadow is one column wide, at x2 + 1, and starts a row below the window's top. Its bottom
  // row is at y2 + 1, from x1 + 1 to x2 + 1: here columns 17 to 66 of row 6.
  EXPECT_EQ(At(66, 4), (Cell{kFullBlock, 0}));
  EXPECT_EQ(At(66, 5), (Cell{kFullBlock, 0}));
  EXPECT_EQ(At(66, 3), (Cell{' ', 7}));
  EXPECT_EQ(At(17, 6), (Cell{kUpperHalf, 0}));
  EXPECT_EQ(At(66, 6), (Cell{kUpperHalf, 0}));
  EXPECT_EQ(At(16, 6), (Cell{' ', 7}));

  TextWindow corner = Framed(70, 20, 80, 25);
  corner.ADDSHADOW(SHBR, SHOVERWRITE);
  corner.DRAW(console);  // nothing to write: the shadow lies off the screen
  EXPECT_EQ(At(80, 25).character, 0xBC);
}

TEST_F(TextWindowTest, SeeThroughShadowRecoloursAndKeepsCharacters) {
  // The rows are filled before DRAW because this shadow changes only the attribute of what is
  // already there.
  console.FASTWRITE(std::string(80, 'x'), 18, 1, 0x1E);
  console.FASTWRITE(std::string(80, 'y'), 14, 1, 0x1E);
  TextWindow window = Framed(23, 11, 58, 17);
  window.ADDSHADOW(SHBR, SHSEETHRU);
  window.SETSHADOWATTR(7, 119, true);
  window.DRAW(console);
  // This shadow is two columns wide, so it covers columns 59 and 60, and the bottom row is shifted
  // right by two as well, running from column 25 to 60.
  EXPECT_EQ(At(59, 14), (Cell{'y', 7}));
  EXPECT_EQ(At(60, 14), (Cell{'y', 7}));
  EXPECT_EQ(At(61, 14), (Cell{'y', 0x1E}));
  EXPECT_EQ(At(59, 11), (Cell{' ', 7}));  // the top row has no shadow
  EXPECT_EQ(At(24, 18), (Cell{'x', 0x1E}));
  EXPECT_EQ(At(25, 18), (Cell{'x', 7}));
  EXPECT_EQ(At(60, 18), (Cell{'x', 7}));
  EXPECT_EQ(At(61, 18), (Cell{'x', 0x1E}));

  TextWindow edge = Framed(60, 20, 79, 24);
  edge.ADDSHADOW(SHBR, SHSEETHRU);
  edge.SETSHADOWATTR(7, 119, true);
  edge.DRAW(console);  // one shadow column on the screen, the bottom row under it
  // Of the shadow columns 80 and 81 only the first exists; the bottom row runs from column 62 to
  // the screen edge.
  EXPECT_EQ(At(80, 21).attribute, 7);
  EXPECT_EQ(At(80, 25).attribute, 7);
  EXPECT_EQ(At(62, 25).attribute, 7);
  EXPECT_EQ(At(61, 25).attribute, 0x07);
}

TEST_F(TextWindowTest, OpeningAnimationStepsAndPauses) {
  struct AnimationCase {
    int x1, y1, x2, y2;
    int steps;
  };
  // The number of half-steps is half the larger of x2 - x1 and y2 - y1, rounded down, and step 0
  // is shown too. Up to 10, all are shown: 10 gives 11 frames. Above 10, only the even ones are:
  // 39 gives 38, 36 and so on down to 0, which is 20 frames.
  const AnimationCase cases[] = {
      {1, 1, 80, 20, 20},   // 39 half-steps, every second one shown
      {16, 3, 65, 5, 13},   // 24 half-steps
      {10, 10, 20, 14, 6},  // 5 half-steps, all shown
      {10, 10, 30, 14, 11}, // 10 half-steps, the most that all show
      {10, 10, 32, 14, 6},  // 11 half-steps: the even ones
      {38, 12, 43, 15, 3},
  };
  for (const AnimationCase& c : cases) {
    // A new machine for each case starts the pause count and elapsed time from zero.
    MemoryMachine fresh;
    Console screen(fresh);
    TextWindow window;
    window.INITCUSTOM(c.x1, c.y1, c.x2, c.y2, DEFAULTCOLORSET, DEFWINDOWOPTIONS);
    window.ENABLEEXPLOSIONS(5);
    EXPECT_EQ(window.ExplosionSteps(), c.steps);
    window.DRAW(screen);
    EXPECT_EQ(fresh.PauseCount(), c.steps) << c.x1;
    EXPECT_EQ(fresh.ElapsedMilliseconds(), 5 * c.steps);
    EXPECT_TRUE(fresh.Tones().empty());
  }
}

TEST_F(TextWindowTest, AnimationFramesGrowFromTheCentre) {
  // Has to come before DRAW, or the intermediate screens would not be kept for the checks below.
  machine.KeepEveryScreen();
  TextWindow window = Framed(10, 10, 20, 14);
  window.ENABLEEXPLOSIONS(5);
  window.DRAW(console);
  const std::vector<CellScreen>& frames = machine.Screens();
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[0].At(15, 12).character, 0xC9);  // one cell at the centre
  EXPECT_EQ(frames[0].At(14, 11), Cell{});
  // The second frame is step 4 of 5: the sides are 4 columns in, and the top and bottom 4 * 4 / 10
  // = 1 row, giving the box 14,11 to 16,13.
  EXPECT_EQ(frames[1].At(14, 11), (Cell{0xC9, 0x5F}));
  EXPECT_EQ(frames[1].At(16, 13), (Cell{0xBC, 0x5F}));
  EXPECT_EQ(frames[1].At(15, 12), (Cell{' ', 0x5E}));
  EXPECT_EQ(frames[1].At(17, 12), Cell{});
  EXPECT_EQ(frames[5].At(10, 10).character, 0xC9);  // the last frame is the whole window
}

// Each frame of an opening is its step's whole box over what was there:
// the frame on its edge, blanks inside, the screen before outside it.
TEST_F(TextWindowTest, EveryAnimationFrameIsItsStepsWholeBox) {
  // The last rectangle is taller than wide, so there the rows follow the step and the columns are
  // scaled.
  for (const auto& [x1, y1, x2, y2] : {std::array{1, 1, 80, 20}, std::array{16, 3, 65, 5}, std::array{10, 10, 20, 14},
                                       std::array{38, 12, 43, 15}, std::array{5, 2, 7, 24}}) {
    MemoryMachine fresh;
    fresh.KeepEveryScreen();
    Console screen(fresh);
    // A filled screen makes any cell painted outside the current box show up.
    for (int row = 1; row <= 25; ++row) screen.FASTWRITE(std::string(80, 'x'), row, 1, 0x12);
    TextWindow window = Framed(x1, y1, x2, y2);
    window.ENABLEEXPLOSIONS(5);
    window.DRAW(screen);
    const int width = x2 - x1, height = y2 - y1, longer = std::max(width, height), shorter = std::min(width, height);
    std::size_t frame = 0;
    for (int step = longer / 2; step >= 0; --step) {
      if (longer / 2 > 10 && step % 2 != 0) continue;
      // The shorter side shrinks in proportion, rounded down. For 1,1 to 80,20 at step 38 this is
      // 38 * 19 / 79 = 9, so the box is 39,10 to 42,11.
      const int down = longer > 0 ? step * shorter / longer : 0;
      const int dx = width >= height ? step : down, dy = width >= height ? down : step;
      const int bx1 = x1 + dx, by1 = y1 + dy, bx2 = x2 - dx, by2 = y2 - dy;
      // Stops the test before the index below could run past the kept screens.
      ASSERT_LT(frame, fresh.Screens().size());
      const CellScreen& shown = fresh.Screens()[frame++];
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
          const bool inside = column >= bx1 && column <= bx2 && row >= by1 && row <= by2;
          const bool edge = inside && (column == bx1 || column == bx2 || row == by1 || row == by2);
          const Cell cell = shown.At(column, row);
          if (!inside) {
            ASSERT_EQ(cell, (Cell{'x', 0x12})) << column << "," << row << " step " << step;
          } else if (edge) {
            // Only the attribute is compared, since the character differs between corners and
            // sides.
            ASSERT_EQ(cell.attribute, 0x5F) << column << "," << row << " step " << step;
          } else {
            ASSERT_EQ(cell, (Cell{' ', 0x5E})) << column << "," << row << " step " << step;
          }
        }
      }
    }
    // Catches surplus frames, which the loop alone would not notice.
    EXPECT_EQ(frame, fresh.Screens().size());
  }
}

TEST_F(TextWindowTest, SoundEffectsRiseWithEachStepThenStop) {
  TextWindow window = Framed(10, 10, 20, 14);
  window.ENABLEEXPLOSIONS(5);
  window.WOPTIONSON(WSOUNDEFFECTS);
  window.DRAW(console);
  // Each pair is a time in milliseconds and a pitch. The six steps are 5 ms apart and rise by 35
  // each; the closing pitch of 0 at 30 ms is the silence after the last one.
  const std::vector<MemoryMachine::Tone> expected = {
      {0, 1145}, {5, 1180}, {10, 1215}, {15, 1250}, {20, 1285}, {25, 1320}, {30, 0}};
  EXPECT_EQ(machine.Tones(), expected);
}

TEST_F(TextWindowTest, MonochromeDisplayTakesTheMonochromeAttributes) {
  // The console already exists at this point, so the kind of display must not be fixed when it is
  // constructed.
  machine.SetMonochrome(true);
  TextWindow window = Framed(10, 10, 20, 14);
  window.ADDSHADOW(SHBR, SHSEETHRU);
  window.SETSHADOWATTR(7, 119, true);
  window.DRAW(console);
  EXPECT_EQ(At(10, 10).attribute, 0x07);
  EXPECT_EQ(At(11, 11).attribute, 0x70);
  EXPECT_EQ(At(21, 12).attribute, 119);
}

TEST_F(TextWindowTest, ARectangleOffTheScreenIsRefusedAndDrawsNothing) {
  TextWindow window;
  EXPECT_FALSE(window.INITCUSTOM(70, 20, 85, 24, DEFAULTCOLORSET, DEFWINDOWOPTIONS));
  EXPECT_FALSE(window.INITCUSTOM(0, 1, 10, 5, DEFAULTCOLORSET, DEFWINDOWOPTIONS));
  // After two refusals the window has no accepted rectangle, and drawing it must leave the screen
  // untouched.
  window.DRAW(console);
  EXPECT_EQ(At(70, 20), Cell{});
}

}  // namespace
}  // namespace greetpad
