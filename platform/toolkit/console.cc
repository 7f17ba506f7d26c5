/*
 * Turns text and cursor commands into cells of one screen, with a window rectangle, a cursor and a
 * current attribute shared by the calls. Write splits text into clusters for PutAtCursor, which
 * wraps and scrolls inside the window, while FASTWRITE bypasses window and cursor. Changes reach
 * the display only through Present, which the keyboard and pause calls run first, so the screen is
 * current before the program waits.
 */
#include "platform/toolkit/console.h"

#include "platform/unicode.h"

namespace greetpad {

void Console::TEXTBACKGROUND(int colour) {
  // Keeps the foreground and bit 7; only three bits of the colour count, so 0x07 with colour 1
  // gives 0x17.
  attribute_ = static_cast<Attribute>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void Console::TEXTCOLOR(int colour) {
  // Bit 7 comes from the new colour: 0x17 with 0x8E gives 0x9E, and a colour without that bit
  // clears it.
  attribute_ = static_cast<Attribute>((attribute_ & 0x70) | (colour & 0x8F));
}

void Console::WINDOW(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > CellScreen::kWidth || y2 > CellScreen::kHeight || x1 > x2 || y1 > y2) {
    return;
  }
  left_ = x1, top_ = y1, right_ = x2, bottom_ = y2;
  cursor_column_ = left_, cursor_row_ = top_;
}

void Console::GOTOXY(int x, int y) {
  const int column = left_ + x - 1, row = top_ + y - 1;
  if (x < 1 || y < 1 || column > right_ || row > bottom_) return;
  cursor_column_ = column, cursor_row_ = row;
}

void Console::GOTOXYABS(int column, int row) {
  // Checked against the whole screen, so the cursor may land outside the text window.
  if (!CellScreen::Contains(column, row)) return;
  cursor_column_ = column, cursor_row_ = row;
}

void Console::CLRSCR() {
  for (int row = top_; row <= bottom_; ++row) screen_.Fill(left_, right_, row, {' ', attribute_});
  cursor_column_ = left_, cursor_row_ = top_;
}

void Console::CLREOL() {
  screen_.Fill(cursor_column_, right_, cursor_row_, {' ', attribute_});
}

void Console::Write(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const unicode::Cluster cluster = unicode::NextCluster(text.substr(at));
    PutAtCursor(CellCharacterOf(text.substr(at, cluster.length)), cluster.cells);
    at += cluster.length;
  }
}

// A wide character that would not fit on the window's row goes to the next
// one, the cell it leaves blank.
void Console::PutAtCursor(CellCharacter character, int cells) {
  if (cells == 2 && cursor_column_ == right_) {
    screen_.Put(cursor_column_, cursor_row_, {' ', attribute_});
    LineBreak();
  }
  // In a window one column wide the cursor is still at the right edge after the break, so the
  // character goes into a single cell.
  if (cells == 2 && cursor_column_ < right_) {
    screen_.PutWide(cursor_column_, cursor_row_, {character, attribute_});
    ++cursor_column_;
  } else {
    screen_.Put(cursor_column_, cursor_row_, {character, attribute_});
  }
  // Wraps as soon as the last column is filled, so filling the bottom row scrolls at once.
  if (++cursor_column_ > right_) LineBreak();
}

void Console::LineBreak() {
  cursor_column_ = left_;
  NextRow();
}

void Console::NextRow() {
  if (cursor_row_ < bottom_) {
    ++cursor_row_;
  } else {
    ScrollUp();
  }
}

void Console::ScrollUp() {
  // Runs downwards so that each row is copied before it is overwritten.
  for (int row = top_; row < bottom_; ++row) {
    for (int column = left_; column <= right_; ++column) {
      screen_.Put(column, row, screen_.At(column, row + 1));
    }
  }
  for (int column = left_; column <= right_; ++column) screen_.Put(column, bottom_, {' ', attribute_});
  ++scrolls_;
}

// Straight into video memory: a text longer than the row runs on into the
// next; a wide character at a row's last column leaves that cell blank.
void Console::FASTWRITE(std::string_view text, int row, int column, Attribute attribute) {
  int offset = (row - 1) * CellScreen::kWidth + (column - 1);
  for (std::size_t at = 0; at < text.size();) {
    const unicode::Cluster cluster = unicode::NextCluster(text.substr(at));
    const Cell cell{CellCharacterOf(text.substr(at, cluster.length)), attribute};
    at += cluster.length;
    // Clusters off the screen are skipped but still advance the offset.
    if (offset >= 0 && offset < CellScreen::kWidth * CellScreen::kHeight) {
      const int x = offset % CellScreen::kWidth + 1, y = offset / CellScreen::kWidth + 1;
      if (cluster.cells == 2) {
        screen_.PutWide(x, y, cell);
      } else {
        screen_.Put(x, y, cell);
      }
    }
    offset += cluster.cells == 2 && offset % CellScreen::kWidth != CellScreen::kWidth - 1 ? 2 : 1;
  }
}

bool Console::KEYPRESSED() {
  Present();
  // A break counts as a key, so a polling caller goes on to READKEY, which reports it.
  return machine_.display.BreakFlag() || machine_.display.KeyWaiting();
}

std::optional<char> Console::READKEY() {
  Present();
  if (machine_.display.BreakFlag()) {
    machine_.display.EmptyKeyboard();
    WriteLine("^C");
    Present();
    return std::nullopt;
  }
  return machine_.display.TakeKey();
}

void Console::WaitForKey(int milliseconds) {
  Present();
  machine_.display.AwaitKey(milliseconds);
}

void Console::DELAY(int milliseconds) {
  Present();
  machine_.display.Pause(milliseconds);
}

}  // namespace greetpad
