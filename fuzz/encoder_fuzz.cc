// Arbitrary successions of screens through the terminal encoder, its bytes
// read back by libvterm (16 colours kept apart) and by a reader of the Linux
// console's rules (bright as bold over eight colours): both must show every
// frame's cells exactly, glyph and colours. Fails (aborts) where either
// shows anything else.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/cp437.h"
#include "platform/terminal/screen_encoder.h"
#include "tests/console_rules_screen.h"
#include "tests/pty_harness.h"

namespace {

using namespace greetpad;

int AnsiIndex(int pc_colour) {
  constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (pc_colour & 8) + kPcToAnsi[pc_colour & 7];
}

template <typename Screen>
void ExpectShown(const Screen& shown, const CellScreen& expected) {
  for (int row = 1; row <= CellScreen::kHeight; ++row) {
    for (int column = 1; column <= CellScreen::kWidth; ++column) {
      const Cell cell = expected.At(column, row);
      const bool blank = cell.character == ' ' || cell.character == 0;
      if (shown.Glyph(column, row) != GlyphOf(cell.character)) std::abort();
      if (shown.Background(column, row) != AnsiIndex(cell.attribute >> 4)) std::abort();
      if (!blank && shown.Foreground(column, row) != AnsiIndex(cell.attribute & 0x0F)) std::abort();
    }
  }
}

// A rectangle of one glyph and attribute, as windows, frames and texts are.
void Paint(CellScreen& screen, FuzzInput& input) {
  const int x1 = 1 + input.Byte() % 80, y1 = 1 + input.Byte() % 25;
  const int x2 = x1 + input.Byte() % 40, y2 = y1 + input.Byte() % 8;
  const Cell cell{input.Byte(), static_cast<Attribute>(input.Byte() & 0x7F)};
  for (int row = y1; row <= y2; ++row) {
    for (int column = x1; column <= x2; ++column) screen.Put(column, row, cell);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  TerminalTraits traits;
  traits.erase_keeps_background = input.Byte() % 2 == 1;
  ScreenEncoder encoder(traits);
  testing::EmulatedScreen vterm(traits.rows, traits.columns);
  testing::ConsoleRulesScreen console(traits.rows, traits.columns);
  CellScreen screen;
  for (int frame = 0; frame < 12 && !input.Empty(); ++frame) {
    for (int rectangles = 1 + input.Byte() % 4; rectangles > 0; --rectangles) Paint(screen, input);
    const CursorState cursor{1 + input.Byte() % 80, 1 + input.Byte() % 25, input.Byte() % 2 == 1};
    std::string bytes;
    // As the console hands frames over: its marks of changes cleared after
    // each frame is sent, or left to gather, or a copy without them.
    const std::uint8_t handing = input.Byte() % 3;
    encoder.Encode(handing == 2 ? CellScreen(screen) : screen, cursor, bytes);
    if (handing == 0) screen.ClearChanges();
    vterm.Feed(bytes);
    console.Feed(bytes);
    ExpectShown(vterm, screen);
    ExpectShown(console, screen);
  }
  return 0;
}
