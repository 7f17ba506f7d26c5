/*
 * Turns a stream of terminal output into a grid of cells, so that a test can ask which glyph and
 * colours stand at a position. Feed passes the bytes one at a time through a state machine whose
 * state lasts between calls, so a sequence or a UTF-8 glyph may be split over two calls. Printed
 * glyphs take the colours of the pen, which Rendition changes. Positions passed to the accessors
 * must lie on the screen, as they index the cells directly.
 */
#include "tests/console_rules_screen.h"

#include <algorithm>
#include <cstdlib>

#include "tests/pty_harness.h"

namespace greetpad::testing {

ConsoleRulesScreen::ConsoleRulesScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

void ConsoleRulesScreen::Feed(const std::string& bytes) {
  for (char byte : bytes) Byte(static_cast<unsigned char>(byte));
}

std::string ConsoleRulesScreen::Glyph(int column, int row) const { return Utf8(At(column, row).glyph); }

int ConsoleRulesScreen::Foreground(int column, int row) const {
  const Cell& cell = At(column, row);
  // Bold over the default colour still gives -1, while bold over colour 3 gives 11.
  return cell.foreground < 0 ? -1 : cell.foreground + (cell.bold ? 8 : 0);
}

int ConsoleRulesScreen::Background(int column, int row) const { return At(column, row).background; }

void ConsoleRulesScreen::Byte(unsigned char byte) {
  if (byte == 0x18 || byte == 0x1A) {  // CAN, SUB: a sequence ends unfinished
    state_ = State::kGround;
    return;
  }
  // ESC is tested before the state, so one inside an unfinished sequence starts a new one.
  if (byte == 0x1B) {
    state_ = State::kEscape;
    return;
  }
  if (state_ == State::kEscape) {
    state_ = byte == '[' ? State::kSequence : State::kGround;
    parameters_.clear();
    return;
  }
  if (state_ == State::kSequence) {
    if (byte >= 0x40 && byte <= 0x7E) {
      state_ = State::kGround;
      Sequence(static_cast<char>(byte));
    } else {
      parameters_ += static_cast<char>(byte);
    }
    return;
  }
  if (byte < 0x20) return Control(byte);
  if (byte < 0x80) return Print(byte);
  if (byte >= 0xC0) {
    utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    // The mask keeps the payload of the lead byte: for C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29
    // then gives 0xE9.
    utf8_ = byte & (0x3F >> utf8_left_);
    return;
  }
  utf8_ = utf8_ << 6 | (byte & 0x3F);
  if (--utf8_left_ == 0) Print(utf8_);
}

void ConsoleRulesScreen::Control(unsigned char byte) {
  if (byte == '\r') {
    column_ = 1;
    wrap_pending_ = false;
  } else if (byte == '\n') {
    LineFeed();
  }
}

void ConsoleRulesScreen::LineFeed() {
  wrap_pending_ = false;
  if (row_ < rows_) {
    ++row_;
    return;
  }
  // Rotating brings the top row to the end, where it is blanked in the default colours, not the
  // pen's.
  std::rotate(cells_.begin(), cells_.begin() + columns_, cells_.end());
  std::fill(cells_.end() - columns_, cells_.end(), Cell{});
}

void ConsoleRulesScreen::Print(char32_t glyph) {
  // The wrap waits for the next glyph, so a full row followed by CR LF moves down one row, not
  // two.
  if (wrap_pending_) {
    column_ = 1;
    LineFeed();
  }
  At(column_, row_) = {glyph, pen_.foreground, pen_.bold, pen_.background};
  if (column_ < columns_) {
    ++column_;
  } else {
    wrap_pending_ = true;
  }
}

int ConsoleRulesScreen::Parameter(std::size_t index, int absent) const {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start = parameters_.find(';', start);
    if (start == std::string::npos) return absent;
    ++start;
  }
  // In "1;;3" index 1 is empty and gives absent; index 2 gives 3. A number ends at the semicolon
  // because atoi stops there.
  if (start >= parameters_.size() || parameters_[start] == ';') return absent;
  return std::atoi(parameters_.c_str() + start);
}

void ConsoleRulesScreen::Sequence(char final) {
  if (!parameters_.empty() && parameters_[0] == '?') return;  // modes: the cursor's visibility
  wrap_pending_ = false;
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(Parameter(0, 1), 1, rows_);
      column_ = std::clamp(Parameter(1, 1), 1, columns_);
      break;
    case 'C': column_ = std::min(columns_, column_ + std::max(1, Parameter(0, 1))); break;
    case 'X':
      for (int c = column_; c < column_ + std::max(1, Parameter(0, 1)) && c <= columns_; ++c) {
        At(c, row_) = {' ', pen_.foreground, pen_.bold, pen_.background};
      }
      break;
    case 'm': Rendition(); break;
    default: break;
  }
}

void ConsoleRulesScreen::Rendition() {
  for (std::size_t i = 0;; ++i) {
    // An empty list counts as a single 0 and resets the pen; past the last parameter, -1 ends the
    // loop.
    const int code = Parameter(i, i == 0 ? 0 : -1);
    if (code < 0) return;
    if (code == 0) pen_ = Pen{};
    if (code == 1) pen_.bold = true;
    if (code == 22) pen_.bold = false;
    if (code >= 30 && code <= 37) pen_.foreground = code - 30;
    if (code == 39) pen_.foreground = -1;
    if (code >= 90 && code <= 97) pen_.foreground = code - 90, pen_.bold = true;
    if (code >= 40 && code <= 47) pen_.background = code - 40;
    if (code == 49) pen_.background = -1;
  }
}

}  // namespace greetpad::testing
