/*
 * Draws daily texts in their framed window on an in-memory machine and compares cells, attributes,
 * timing and tones with values worked out by hand. Text builds the input, and Show runs
 * ShowDailyText with the indent and sound the test chooses. Keys and breaks must be scripted
 * before Show, because it goes through the opening and, for trivia, the wait for a key before it
 * returns. Afterwards the console's screen holds the final cells, while the machine can keep the
 * screens it was shown, where the prompt can still be read.
 */
#include "screen/daily_window.h"

#include <gtest/gtest.h>

#include "core/site_settings.h"
#include "platform/memory/memory_machine.h"
#include "sources/notice.h"

namespace greetpad {
namespace {

// Lines are stored from index 1, as each counter is raised before it is used. The two lengths are
// passed in and not measured from the lines, so a test can set the window's width apart from its
// text.
DailyText Text(std::initializer_list<const char*> items, std::initializer_list<const char*> authors,
               std::uint16_t maxlength, std::uint16_t qlinelength, bool trivia = false) {
  DailyText text;
  text.HEADER = " Quote of the day... ";
  for (const char* line : items) text.QUOTELINES[++text.QLINENO] = line;
  for (const char* line : authors) text.AUTHORLINES[++text.ALINENO] = line;
  text.MAXLENGTH = maxlength;
  text.QLINELENGTH = qlinelength;
  text.ISTRIVIA = trivia;
  return text;
}

class DailyWindowTest : public ::testing::Test {
 protected:
  // Gives 0 when the text was shown to its end, otherwise the status the run ends with, such as
  // 255 after a break.
  int Show(const DailyText& text, int indent, bool sound = false) {
    VariantProfile profile = kQuoteProfile;
    profile.LineIndent = indent;
    profile.SOUND = sound;
    const Outcome shown = ShowDailyText(console, window, text, profile);
    return shown.Ends() ? shown.End().status : 0;
  }
  std::string Cells(int row, int from, int to) const {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(console.screen().At(column, row).character);
    return text;
  }
  Attribute AttributeAt(int column, int row) const { return console.screen().AttributeAt(column, row); }

  MemoryMachine machine;
  Console console{machine};
  TextWindow window;
};

TEST_F(DailyWindowTest, GeometryFollowsLinesWidthAndIndent) {
  struct GeometryCase {
    DailyText text;
    int indent;
    WindowRectangle expected;
  };
  // The width is MAXLENGTH plus the indent on both sides plus two frame columns: 30 + 2 * 2 + 2 =
  // 36, columns 23 to 58. The height is the number of quote and author lines plus 4, for the frame
  // and a blank row above and below the text: 3 + 4 = 7, rows 11 to 17.
  const GeometryCase cases[] = {
      {Text({"a", "b"}, {"- c"}, 30, 25), 2, {23, 11, 58, 17}},
      {Text({}, {}, 0, 0), 2, {38, 12, 43, 15}},
      {Text({"a", "b"}, {"- c"}, 30, 25), 1, {24, 11, 57, 17}},  // two columns narrower
      {Text({"1", "2", "3", "4", "5"}, {"- 6"}, 74, 74), 1, {2, 9, 79, 18}},
      {Text({"1"}, {"- 2"}, 72, 72), 2, {2, 11, 79, 16}},
  };
  for (const GeometryCase& c : cases) {
    const WindowRectangle r = DailyWindowRectangle(c.text, c.indent);
    EXPECT_EQ(r.WWMIN, c.expected.WWMIN);
    EXPECT_EQ(r.WHMIN, c.expected.WHMIN);
    EXPECT_EQ(r.WWMAX, c.expected.WWMAX);
    EXPECT_EQ(r.WHMAX, c.expected.WHMAX);
  }
}

TEST_F(DailyWindowTest, WorkedExampleCellByCell) {
  // Row 18 lies just below the frame. Its dots in attribute 23 make the shadow visible: it changes
  // the attribute to 7 from column 25 on, two columns right of the frame's left edge.
  console.FASTWRITE(std::string(80, '.'), 18, 1, 23);
  ASSERT_EQ(Show(Text({"Twenty-five characters...", "Second line"}, {"- Author"}, 30, 25), 2), 0);
  EXPECT_EQ(console.screen().At(23, 11).character, 0xC9);
  EXPECT_EQ(console.screen().At(58, 17).character, 0xBC);
  // The title has 21 characters, so the frame's line must go on directly beside it, at columns 30
  // and 52.
  EXPECT_EQ(Cells(11, 31, 51), " Quote of the day... ");
  EXPECT_EQ(console.screen().At(30, 11).character, 0xCD);
  EXPECT_EQ(console.screen().At(52, 11).character, 0xCD);
  EXPECT_EQ(Cells(12, 24, 57), std::string(34, ' '));
  EXPECT_EQ(Cells(13, 24, 28), std::string(5, ' '));
  // The first line starts three columns past the indent, at column 29; the second starts right
  // after the indent, at column 26.
  EXPECT_EQ(Cells(13, 29, 53), "Twenty-five characters...");
  EXPECT_EQ(Cells(14, 24, 36), "  Second line");
  // Author lines stand at the right: eight characters end at column 55, which leaves the indent of
  // two blanks before the frame.
  EXPECT_EQ(Cells(15, 48, 55), "- Author");
  EXPECT_EQ(Cells(15, 56, 57), "  ");
  EXPECT_EQ(Cells(16, 24, 57), std::string(34, ' '));
  for (int column = 23; column <= 58; ++column) EXPECT_EQ(AttributeAt(column, 14), 95) << column;
  EXPECT_EQ(AttributeAt(59, 12), 7);
  EXPECT_EQ(AttributeAt(60, 17), 7);
  EXPECT_EQ(AttributeAt(61, 17), 0x07);
  EXPECT_EQ(AttributeAt(59, 11), 0x07);
  EXPECT_EQ(AttributeAt(25, 18), 7);
  EXPECT_EQ(AttributeAt(24, 18), 23);
  EXPECT_EQ(Cells(18, 25, 26), "..");  // the shadow lets the characters show
  EXPECT_FALSE(console.CursorVisible());
  EXPECT_EQ(machine.KeysRead(), 0);
}

TEST_F(DailyWindowTest, NoLinesGiveASmallEmptyWindowWithACutTitle) {
  DailyText text = Text({}, {}, 0, 0);
  text.HEADER = " On this day in history... ";
  ASSERT_EQ(Show(text, 2), 0);
  // The window is only six columns wide. The title is cut to five characters and covers the left
  // corner, but the right corner at column 43 stays.
  EXPECT_EQ(Cells(12, 38, 42), " On t");
  EXPECT_EQ(console.screen().At(43, 12).character, 0xBB);
  EXPECT_EQ(console.screen().At(38, 13).character, 0xBA);
  EXPECT_EQ(Cells(13, 39, 42), "    ");
  EXPECT_EQ(Cells(14, 39, 42), "    ");
  EXPECT_EQ(console.screen().At(43, 15).character, 0xBC);
}

TEST_F(DailyWindowTest, IndentOneStandsOneColumnCloserToTheFrame) {
  ASSERT_EQ(Show(Text({"Item"}, {"- Reference"}, 30, 30), 1), 0);
  // Window (24,11)-(57,16): the item starts at column 1 of the text area after one blank.
  EXPECT_EQ(Cells(13, 25, 29), " Item");
  // The author line ends at column 55, one blank before the frame at column 57, to match the
  // indent of one on the left.
  EXPECT_EQ(Cells(14, 44, 56), " - Reference ");
  EXPECT_EQ(console.screen().At(57, 15).character, 0xBA);
}

TEST_F(DailyWindowTest, AnAuthorLineLongerThanTheWidthWrapsAndScrolls) {
  // Text area (24,12)-(57,15): 34 columns, 4 rows.
  ASSERT_EQ(Show(Text({"Item"}, {"- An author line that is far longer than thirty"}, 30, 30), 2), 0);
  // The indent and 32 characters fill row 14, and the other 15 characters go on row 15. The break
  // after them then scrolls everything up by one row.
  EXPECT_EQ(console.ScrollCount(), 1u);
  EXPECT_EQ(Cells(12, 24, 29), "  Item");  // scrolled up from row 13
  EXPECT_EQ(Cells(13, 24, 57), "  - An author line that is far lon");
  EXPECT_EQ(Cells(14, 24, 39), "ger than thirty ");
  EXPECT_EQ(Cells(15, 24, 57), std::string(34, ' '));
  EXPECT_EQ(console.screen().At(58, 13).character, 0xBA);  // the frame is untouched
}

TEST_F(DailyWindowTest, AKeyTypedBeforeThePromptEndsTheWaitAtOnce) {
  machine.AddKey('q', 0);
  ASSERT_EQ(Show(Text({"Question?"}, {"- Answer"}, 30, 9, true), 2), 0);
  EXPECT_EQ(machine.PauseCount(), 9);  // nine opening steps
  // The wait is entered even though a key is ready, but it adds no time: only the nine opening
  // steps of 5 ms count.
  EXPECT_EQ(machine.KeyWaits(), 1);
  EXPECT_EQ(machine.PausedMilliseconds(), 9 * 5);
  EXPECT_EQ(machine.KeysRead(), 1);
  // Window (23,11)-(58,16); the answer takes the prompt's row.
  EXPECT_EQ(Cells(14, 48, 55), "- Answer");
  EXPECT_EQ(Cells(14, 24, 47), std::string(24, ' '));
  EXPECT_EQ(Cells(15, 24, 57), std::string(34, ' '));
}

TEST_F(DailyWindowTest, WithoutAKeyTheWaitSleepsItsTenSecondsOnce) {
  machine.KeepEveryScreen();
  ASSERT_EQ(Show(Text({"Question?"}, {"- Answer"}, 30, 9, true), 2), 0);
  EXPECT_EQ(machine.PauseCount(), 9);
  EXPECT_EQ(machine.KeyWaits(), 1);
  EXPECT_EQ(machine.PausedMilliseconds(), 9 * 5 + kAnswerWaitMilliseconds);
  EXPECT_EQ(machine.KeysRead(), 0);
  // The last screen the machine kept is the one from the wait. The answer is by then on the
  // console's own screen, which is why the two checks below read different screens.
  const CellScreen& waiting = machine.Screens().back();
  std::string prompt;
  for (int column = 24; column <= 57; ++column) prompt += static_cast<char>(waiting.At(column, 14).character);
  EXPECT_EQ(prompt, " Press any key for the answer...  ");
  EXPECT_EQ(Cells(14, 48, 55), "- Answer");
}

TEST_F(DailyWindowTest, ThePromptIsPaddedToTheWidthAfterOneBlank) {
  machine.AddKey(' ', 0);
  machine.KeepEveryScreen();
  ASSERT_EQ(Show(Text({"Q"}, {"- A"}, 40, 1, true), 1), 0);
  // Window (19,11)-(62,16), text area from column 20: one blank, nine pad blanks, the prompt.
  std::string prompt;
  for (int column = 20; column <= 60; ++column) prompt += static_cast<char>(machine.Screens().back().At(column, 14).character);
  // The prompt has 31 characters, so a width of 40 takes nine blanks of padding, and the indent
  // adds one more.
  EXPECT_EQ(prompt, std::string(10, ' ') + "Press any key for the answer...");
}

TEST_F(DailyWindowTest, APromptThatFillsTheAreaScrollsAndTheAnswerTakesItsRow) {
  machine.AddKey('k', 0);
  machine.KeepEveryScreen();
  // Bible question deliverable: indent 1, width 30, text area 32 columns by 4 rows (24..55, 12..15).
  ASSERT_EQ(Show(Text({"Who built the ark?"}, {"- Noah"}, 30, 18, true), 1), 0);
  // One blank and the 31 characters of the prompt fill all 32 columns, so the cursor moves to the
  // next row by itself. The line break that follows then scrolls, and the question and prompt end
  // one row higher, on rows 12 and 13.
  EXPECT_EQ(console.ScrollCount(), 1u);
  std::string prompt;
  for (int column = 26; column <= 56; ++column) prompt += static_cast<char>(machine.Screens().back().At(column, 13).character);
  EXPECT_EQ(prompt, "Press any key for the answer...");
  EXPECT_EQ(Cells(12, 24, 55).find("Who built the ark?"), 7u);
  EXPECT_EQ(Cells(13, 49, 55), " - Noah");
  EXPECT_EQ(Cells(13, 25, 49), std::string(25, ' '));
  EXPECT_EQ(Cells(15, 25, 56), std::string(32, ' '));
}

TEST_F(DailyWindowTest, TheBreakKeyDuringTheWaitEndsWith255BeforeTheAnswer) {
  machine.PressBreak(500);
  EXPECT_EQ(Show(Text({"Question?"}, {"- Answer"}, 30, 9, true), 2), 255);
  // The opening takes 45 ms; the wait sleeps until the break, at 500 ms.
  EXPECT_EQ(machine.ElapsedMilliseconds(), 500);
  // "^C" and its line break on the last row scroll the text area by one.
  EXPECT_EQ(Cells(14, 24, 26), "^C ");
  EXPECT_EQ(Cells(13, 24, 40), " Press any key fo");
  // This searches the console's own screen, so the answer was not even written, let alone shown.
  EXPECT_EQ(console.screen().ToString().find("Answer"), std::string::npos);
}

TEST_F(DailyWindowTest, TheNoticeOpensWithRisingTones) {
  DailyText text;
  SetNotice(kNoticeProfile, SiteSettings().NoticeLines(), text);
  ASSERT_EQ(Show(text, 2, true), 0);
  // 62 columns wide: 30 half-steps, every second shown, from 30 down to 0.
  const std::vector<MemoryMachine::Tone> expected = {
      {0, 270},   {5, 340},   {10, 410},  {15, 480},  {20, 550},  {25, 620},  {30, 690},  {35, 760},  {40, 830},
      {45, 900},  {50, 970},  {55, 1040}, {60, 1110}, {65, 1180}, {70, 1250}, {75, 1320}, {80, 0}};
  // Sixteen steps, 5 ms apart, each raise the tone by 70, from 270 to 270 + 15 * 70 = 1320. The
  // entry {80, 0} ends the sound once the last step has had its 5 ms.
  EXPECT_EQ(machine.Tones(), expected);
  EXPECT_EQ(Cells(10, 30, 53), " Attention all users... ");
}

}  // namespace
}  // namespace greetpad
