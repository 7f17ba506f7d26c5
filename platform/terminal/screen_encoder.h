// The terminal backend's encoder: turns the cell screen into the bytes that
// bring a terminal from what it shows now to the new screen. Pure: it keeps
// its own idea of the terminal's state and touches no device, so a test can
// feed its output to a terminal emulator and compare.
#pragma once

#include <array>
#include <string>

#include "platform/cell_screen.h"
#include "platform/machine.h"

namespace greetpad {

struct TerminalTraits {
  int rows = CellScreen::kHeight;       // the real terminal's size; cells beyond it are not sent
  int columns = CellScreen::kWidth;
  bool monochrome = false;              // renditions instead of colours
  bool erase_keeps_background = false;  // erasing takes the current background (terminfo "bce")
  bool newline_returns = false;         // the tty sends LF as CR LF (ONLCR), so LF alone will do
  // Outside UTF-8 no byte above 0x7F is sent: frames take the terminal's
  // line drawing where it has one (terminfo "acsc", entered and left by
  // "smacs" and "rmacs"), every other glyph its nearest ASCII form.
  bool utf8 = true;
  std::string line_drawing_pairs = {}, enter_line_drawing = {}, leave_line_drawing = {};
  // Sent once before the line-drawing set is first entered (terminfo "enacs").
  std::string enable_line_drawing = {};
};

// The byte the terminal's line-drawing set shows for a code page 437 frame,
// shade or block glyph (double lines become single), or 0 where the set
// has no such glyph.
char LineDrawingOf(unsigned char byte, std::string_view line_drawing_pairs);

class ScreenEncoder {
 public:
  explicit ScreenEncoder(TerminalTraits traits) : traits_(traits) {}

  // Appends to `out` what brings the terminal to `screen` and `cursor`.
  void Encode(const CellScreen& screen, const CursorState& cursor, std::string& out);
  // Something else wrote to the terminal: where its cursor stands is unknown.
  void ForgetCursor() { at_column_ = at_row_ = 0; }
  // Appends what brings the terminal back to the screen last encoded, as if
  // it showed anything at all.
  void EncodeAgain(const CursorState& cursor, std::string& out);
  // The terminal's screen is unknown too: the next frame is sent whole.
  void ForgetEverything() {
    ForgetCursor();
    shown_known_ = false;
    marks_hold_ = false;
    pen_ = -1;
    cursor_visible_ = -1;
    line_drawing_ = -1;
    line_drawing_enabled_ = false;
  }
  // The terminal has another size now: later frames are clipped to it, and
  // the next is sent whole.
  void Resize(int rows, int columns) {
    traits_.rows = rows;
    traits_.columns = columns;
    ForgetEverything();
  }

 private:
  void EncodeRow(const CellScreen& screen, int row, std::string& out);
  void MarkChanges(const CellScreen& screen, int row, int columns);
  // The first changed column from `column` on, or one past the last.
  int NextChanged(int column) const;
  int BlankRun(const CellScreen& screen, int column, int row) const;
  bool ErasePays(int column, int run) const;
  bool LooksSame(Cell shown, Cell wanted) const;
  Cell BlankAs(Cell cell, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  bool CanResend(int from, int to, int row) const;
  void SetRendition(Attribute attribute, std::string& out);
  // `left_half`: the cell is the left half of a wide character.
  void Put(int column, int row, Cell cell, bool left_half, std::string& out);
  // Puts what follows a put cell while it needs nothing but its glyph;
  // gives the column after them.
  int PutPlainRun(const CellScreen& screen, int column, int row, std::string& out);
  void PutGlyph(CellCharacter character, std::string& out);

  TerminalTraits traits_;
  CellScreen shown_;          // what the terminal shows now
  bool shown_known_ = false;  // false until the first full paint
  int pen_ = -1;              // the attribute the terminal writes with, -1 when unknown
  int at_column_ = 0, at_row_ = 0;  // the terminal's cursor, 0 when unknown
  int cursor_visible_ = -1;
  bool line_drawing_enabled_ = false;  // enable_line_drawing has been sent
  int line_drawing_ = -1;  // whether the terminal is in its line-drawing set, -1 when unknown
  // Of the row being sent, by column: made before the row is sent, they hold
  // for every cell not yet sent, which is all that is asked of them.
  std::array<bool, CellScreen::kWidth + 2> changed_{};
  std::array<std::uint64_t, 2> changed_bits_{};  // the same, bit c - 1 for column c
  std::uint64_t lineage_ = 0, clears_ = 0;  // of the screen sent last
  bool marks_hold_ = false;                 // its marks of changes can be trusted this frame
};

}  // namespace greetpad
