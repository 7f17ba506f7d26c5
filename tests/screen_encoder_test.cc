// The encoder's bytes, fed to a real terminal emulator, show exactly the
// cell screen: over random successions of screens, terminal sizes and traits.
#include "platform/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include "core/random.h"
#include "platform/cp437.h"
#include "tests/pty_harness.h"

namespace greetpad {
namespace {

int AnsiIndex(int pc_colour) {
  constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (pc_colour & 8) + kPcToAnsi[pc_colour & 7];
}

// Changes a few rectangles of the screen: runs of one glyph and attribute,
// as windows, frames and texts do; with `wide`, some of them runs of a wide
// character over and between the others.
void Mutate(CellScreen& screen, RandomState& random, bool wide = false) {
  const std::uint8_t glyphs[] = {' ', ' ', 0, 'A', 'z', 0xC9, 0xCD, 0xBA, 0xDB, 0x01, 0x7F, 0x82, 0xFF};
  constexpr CellCharacter kHan = kUnicodeBase + 0x5B66;  // 学
  const int changes = 1 + RandomBelow(random, 4);
  for (int i = 0; i < changes; ++i) {
    const int x1 = 1 + RandomBelow(random, 80), y1 = 1 + RandomBelow(random, 25);
    const int x2 = x1 + RandomBelow(random, 30), y2 = y1 + RandomBelow(random, 4);
    Cell cell{glyphs[RandomBelow(random, sizeof glyphs)], static_cast<Attribute>(RandomBelow(random, 256) & 0x7F)};
    if (RandomBelow(random, 4) == 0) cell = Cell{};  // back to the blank a new screen starts with
    const bool han = wide && RandomBelow(random, 4) == 0;
    if (han) cell.character = kHan;
    for (int row = y1; row <= y2; ++row) {
      for (int column = x1; column <= x2; column += han ? 2 : 1) {
        if (han) {
          screen.PutWide(column, row, cell);
        } else {
          screen.Put(column, row, cell);
        }
      }
    }
  }
}

// The screen as a frame may reach the encoder: with its marks of changed
// cells as they are, cleared after it is sent (as the console does), as a
// copy, as another screen with the same cells, or after a frame that was
// never sent. Only where the marks hold every change may the encoder trust
// them.
const CellScreen& ReachingTheEncoder(CellScreen& screen, RandomState& random) {
  static CellScreen other;
  switch (RandomBelow(random, 5)) {
    case 0:
      return screen;
    case 1:
      other = screen;
      screen.ClearChanges();
      return other;
    case 2:
      other = screen;
      return other;
    case 3: {
      CellScreen fresh;  // as many clears as the screen, so only its lineage tells it apart
      for (std::uint64_t i = 0; i < screen.Clears(); ++i) fresh.ClearChanges();
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) fresh.Put(column, row, screen.At(column, row));
      }
      other = fresh;
      return other;
    }
    default:
      screen.ClearChanges();
      Mutate(screen, random);
      screen.ClearChanges();
      return screen;
  }
}

// What a tty with ONLCR makes of the bytes: every LF goes out as CR LF.
std::string AsTtySends(const std::string& bytes) {
  std::string sent;
  for (char c : bytes) sent += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return sent;
}

void ExpectShown(const testing::EmulatedScreen& shown, const CellScreen& expected, const TerminalTraits& traits,
                 const CursorState& cursor) {
  for (int row = 1; row <= std::min(traits.rows, 25); ++row) {
    for (int column = 1; column <= std::min(traits.columns, 80); ++column) {
      const Cell cell = expected.At(column, row);
      // A wide character that the terminal's last column would split is a blank there.
      const bool split = column == traits.columns && expected.At(column + 1, row).character == kWideContinuation;
      ASSERT_EQ(shown.Glyph(column, row), split ? " " : GlyphOf(cell.character)) << column << "," << row;
      if (cell.character == kWideContinuation) continue;  // the emulator keeps colours with the left half
      if (traits.monochrome) {
        EXPECT_EQ(shown.Reverse(column, row), (cell.attribute & 0x70) == 0x70) << column << "," << row;
        continue;
      }
      ASSERT_EQ(shown.Background(column, row), AnsiIndex(cell.attribute >> 4)) << column << "," << row;
      if (cell.character != ' ' && cell.character != 0) {
        ASSERT_EQ(shown.Foreground(column, row), AnsiIndex(cell.attribute & 0x0F)) << column << "," << row;
      }
    }
  }
  if (cursor.column <= traits.columns && cursor.row <= traits.rows) {
    EXPECT_EQ(shown.CursorColumn(), cursor.column);
    EXPECT_EQ(shown.CursorRow(), cursor.row);
  }
  EXPECT_EQ(shown.CursorVisible(), cursor.visible);
  EXPECT_EQ(shown.LinesScrolledOff(), 0);
}

TEST(ScreenEncoder, AnEmulatorShowsExactlyTheScreenFrameAfterFrame) {
  // The emulator takes bytes as they are, so LF alone is tried only where
  // the test turns it into CR LF as the tty would.
  const TerminalTraits kinds[] = {
      {25, 80, false, true, false}, {25, 80, false, false, false}, {24, 80, false, true, true},
      {20, 60, false, true, false}, {40, 132, false, true, true},  {25, 80, true, false, true},
      {25, 80, true, true, true},
  };
  RandomState random{2026};
  for (const TerminalTraits& traits : kinds) {
    for (int trial = 0; trial < 20; ++trial) {
      testing::EmulatedScreen shown(traits.rows, traits.columns);
      ScreenEncoder encoder(traits);
      CellScreen screen;
      for (int frame = 0; frame < 15; ++frame) {
        Mutate(screen, random, !traits.monochrome);
        const CursorState cursor{1 + RandomBelow(random, 80), 1 + RandomBelow(random, 25), RandomBelow(random, 2) == 1};
        std::string bytes;
        encoder.Encode(ReachingTheEncoder(screen, random), cursor, bytes);
        if (traits.newline_returns) bytes = AsTtySends(bytes);
        shown.Feed(bytes);
        ExpectShown(shown, screen, traits, cursor);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// Outside UTF-8: every cell as the terminal's line drawing shows it where
// the terminal has the glyph, else its nearest ASCII form; no byte above
// 0x7F, frame after frame.
TEST(ScreenEncoder, OutsideUtf8EveryGlyphIsAsciiOrTheTerminalsLineDrawing) {
  const std::map<char, std::string> kDecGraphics = {
      {'q', "\u2500"}, {'x', "\u2502"}, {'l', "\u250c"}, {'k', "\u2510"}, {'m', "\u2514"}, {'j', "\u2518"},
      {'t', "\u251c"}, {'u', "\u2524"}, {'v', "\u2534"}, {'w', "\u252c"}, {'n', "\u253c"}, {'a', "\u2592"},
      {'0', "\u2588"}};
  const std::string xterm_pairs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  RandomState random{437};
  for (const bool has_line_drawing : {true, false}) {
    SCOPED_TRACE(has_line_drawing ? "with line drawing" : "ASCII only");
    TerminalTraits traits;
    traits.utf8 = false;
    if (has_line_drawing) {
      traits.line_drawing_pairs = xterm_pairs;
      traits.enter_line_drawing = "\x1b(0";
      traits.leave_line_drawing = "\x1b(B";
    }
    testing::EmulatedScreen shown(traits.rows, traits.columns);
    shown.SetUtf8(false);
    ScreenEncoder encoder(traits);
    CellScreen screen;
    for (int frame = 0; frame < 30; ++frame) {
      Mutate(screen, random);
      std::string bytes;
      encoder.Encode(screen, {1, 1, false}, bytes);
      for (unsigned char c : bytes) ASSERT_LE(c, 0x7F);
      shown.Feed(bytes);
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
          const unsigned char byte = screen.At(column, row).character;
          const char drawn = has_line_drawing ? LineDrawingOf(byte, xterm_pairs) : '\0';
          const std::string expected = drawn != '\0' ? kDecGraphics.at(drawn)
                                       : byte == 0   ? " "
                                                     : std::string(1, Cp437Ascii(byte));
          ASSERT_EQ(shown.Glyph(column, row), expected) << "byte " << int(byte) << " at " << column << "," << row;
        }
      }
    }
  }
  EXPECT_EQ(LineDrawingOf(0xC9, xterm_pairs), 'l');  // a double corner becomes a single one
  EXPECT_EQ(LineDrawingOf(0xCD, xterm_pairs), 'q');
  EXPECT_EQ(LineDrawingOf(0xDC, xterm_pairs), '\0');  // a half block has no line-drawing glyph
  EXPECT_EQ(LineDrawingOf(0xC9, "qqxx"), '\0');
  EXPECT_EQ(Cp437Ascii(0x82), 'e');
  EXPECT_EQ(Cp437Ascii(0xE1), 's');
  EXPECT_EQ(Cp437Ascii(0xC9), '+');
  EXPECT_EQ(Cp437Ascii(0xCD), '=');
}

// A set that must be loaded first ("enacs") is loaded once, before the
// first line-drawing glyph, and again only after the terminal is forgotten.
TEST(ScreenEncoder, TheLineDrawingSetIsLoadedOnceBeforeItIsFirstUsed) {
  TerminalTraits traits;
  traits.utf8 = false;
  traits.line_drawing_pairs = "llqqkkxxjjmm";
  traits.enter_line_drawing = "\x0e";
  traits.leave_line_drawing = "\x0f";
  traits.enable_line_drawing = "\x1b)0";
  ScreenEncoder encoder(traits);
  CellScreen screen;
  std::string bytes;
  encoder.Encode(screen, {1, 1, false}, bytes);
  EXPECT_EQ(bytes.find("\x1b)0"), std::string::npos);  // nothing drawn yet
  for (int column = 1; column <= 80; ++column) screen.Put(column, 1, {0xCD, 0x1F});
  screen.Put(1, 3, {'A', 0x07});
  screen.Put(1, 4, {0xBA, 0x1F});
  bytes.clear();
  encoder.Encode(screen, {1, 1, false}, bytes);
  const std::size_t enabled = bytes.find("\x1b)0");
  ASSERT_NE(enabled, std::string::npos);
  EXPECT_LT(enabled, bytes.find('\x0e'));
  EXPECT_EQ(bytes.find("\x1b)0", enabled + 1), std::string::npos);  // once
  encoder.ForgetEverything();
  bytes.clear();
  encoder.EncodeAgain({1, 1, false}, bytes);
  EXPECT_NE(bytes.find("\x1b)0"), std::string::npos);
}

TEST(ScreenEncoder, AnUnchangedScreenCostsNothing) {
  ScreenEncoder encoder(TerminalTraits{});
  CellScreen screen;
  screen.Put(5, 5, {'x', 0x1E});
  std::string first, second;
  encoder.Encode(screen, {1, 21, true}, first);
  encoder.Encode(screen, {1, 21, true}, second);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(second, "");
}

TEST(ScreenEncoder, OneChangedCellIsOneMoveOneRenditionOneGlyph) {
  ScreenEncoder encoder(TerminalTraits{});
  CellScreen screen;
  std::string bytes;
  encoder.Encode(screen, {1, 1, false}, bytes);
  bytes.clear();
  screen.Put(40, 12, {0xC9, 0x5F});
  encoder.Encode(screen, {1, 1, false}, bytes);
  EXPECT_EQ(bytes, "\x1b[12;40H\x1b[97;45m\u2554\x1b[H");
}

// Text and the blanks after it in the same colours: where erasing keeps the
// background, the blanks are erased at once, not sent one by one.
TEST(ScreenEncoder, BlanksAfterTextAreErasedAtOnce) {
  TerminalTraits traits;
  traits.erase_keeps_background = true;
  ScreenEncoder encoder(traits);
  CellScreen screen;
  std::string bytes;
  encoder.Encode(screen, {1, 1, false}, bytes);
  bytes.clear();
  screen.Put(10, 5, {'a', 0x1F});
  screen.Put(11, 5, {'b', 0x1F});
  screen.Fill(12, 41, 5, {' ', 0x1F});
  encoder.Encode(screen, {1, 1, false}, bytes);
  EXPECT_EQ(bytes, "\x1b[5;10H\x1b[97;44mab\x1b[30X\x1b[H");
}

// Between two changed cells the unchanged ones may be sent again instead of
// moving the cursor, but only where a cell's byte is its own glyph: the
// house (127) goes out as "⌂", never as the DEL control.
TEST(ScreenEncoder, CellsSentAgainAreSentAsTheirGlyphs) {
  const struct {
    std::uint8_t between;
    std::string expected;
  } cases[] = {
      {'a', "\x1b[9C\x1b[97;47mxaax"},
      {0x7F, "\x1b[9C\x1b[97;47mx\x1b[2Cx"},
  };
  for (const auto& c : cases) {
    ScreenEncoder encoder(TerminalTraits{});
    CellScreen screen;
    for (int column = 10; column <= 13; ++column) screen.Put(column, 1, {c.between, 0x7F});
    std::string bytes;
    encoder.Encode(screen, {1, 1, false}, bytes);
    bytes.clear();
    screen.Put(10, 1, {'x', 0x7F});
    screen.Put(13, 1, {'x', 0x7F});
    encoder.Encode(screen, {1, 1, false}, bytes);
    EXPECT_EQ(bytes.substr(0, c.expected.size()), c.expected) << int(c.between);
  }
}

}  // namespace
}  // namespace greetpad
