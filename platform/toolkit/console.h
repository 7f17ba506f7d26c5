// platform/toolkit/: what the run's steps call (console, windows, text routines, the text-file reader).
//
// The console: a text window over the cell screen, a cursor, the current
// attribute, and the keyboard, pauses and stops of the run time.
#pragma once

#include <optional>
#include <string_view>

#include "platform/cell_screen.h"
#include "platform/machine.h"

namespace greetpad {

class Console {
 public:
  explicit Console(Machine machine) : machine_(machine) {}

  Machine& machine() { return machine_; }
  CellScreen& screen() { return screen_; }
  const CellScreen& screen() const { return screen_; }

  void TEXTBACKGROUND(int colour);
  void TEXTCOLOR(int colour);
  Attribute TextAttr() const { return attribute_; }
  void SetTextAttr(Attribute attribute) { attribute_ = attribute; }

  // Text window in absolute screen positions; the cursor goes to its top left.
  void WINDOW(int x1, int y1, int x2, int y2);
  // Relative to the text window; a position outside it is ignored.
  void GOTOXY(int x, int y);
  void GOTOXYABS(int column, int row);
  int WHEREY() const { return cursor_row_ - top_ + 1; }

  void CLRSCR();
  void CLREOL();
  // Writes at the cursor in the current attribute, wrapping at the window's
  // right edge and scrolling the window up below its last row.
  void Write(std::string_view text);
  void LineBreak();
  void WriteLine(std::string_view text) {
    Write(text);
    LineBreak();
  }
  // How often the text window has scrolled so far.
  unsigned ScrollCount() const { return scrolls_; }

  // Direct screen write: unclipped, past column 80 onto the next row, cut at
  // the end of the screen. The cursor does not move.
  void FASTWRITE(std::string_view text, int row, int column, Attribute attribute);

  void HIDDENCURSOR() { cursor_visible_ = false; }
  void NORMALCURSOR() { cursor_visible_ = true; }
  bool CursorVisible() const { return cursor_visible_; }
  CursorState Cursor() const { return {cursor_column_, cursor_row_, cursor_visible_}; }

  bool KEYPRESSED();
  // One character from the keyboard. After the break key it empties the
  // keyboard, echoes "^C" and a line break and gives no key: the run ends.
  std::optional<char> READKEY();
  void DELAY(int milliseconds);
  // Shows the screen and sleeps until a key or the break, or for
  // `milliseconds` at most.
  void WaitForKey(int milliseconds);

  // Shows the screen as it is now; the next frame's changes are marked anew.
  void Present() {
    machine_.display.Present(screen_, Cursor());
    screen_.ClearChanges();
  }

  // Picks the colour or the monochrome attribute as the display needs.
  Attribute Pick(Attribute colour, Attribute mono) { return machine_.display.Monochrome() ? mono : colour; }

 private:
  void PutAtCursor(CellCharacter character, int cells);
  void NextRow();
  void ScrollUp();

  Machine machine_;
  CellScreen screen_;
  Attribute attribute_ = 0x07;
  int left_ = 1, top_ = 1, right_ = CellScreen::kWidth, bottom_ = CellScreen::kHeight;
  int cursor_column_ = 1, cursor_row_ = 1;
  bool cursor_visible_ = true;
  unsigned scrolls_ = 0;
};

}  // namespace greetpad
