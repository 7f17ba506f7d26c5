// Escape sequences of the encoder, all ECMA-48 or VT100/VT220 ones:
//   CSI row ; column H   cursor position (1-based; a 1 is left out)
//   CSI n C              cursor forward n columns on the same row
//   CR LF                to column 1 of the next row (never on the last row);
//                        LF alone where the tty itself sends it as CR LF
//   CSI n X              erase n cells from the cursor, without moving it
//                        (only where erasing takes the current background)
//   CSI ... m            rendition: 0 reset, 1 bold, 4 underline, 7 reverse,
//                        8 concealed, 22 normal intensity; 30-37 / 90-97
//                        foreground and 40-47 / 100-107 background for the
//                        16 PC colours
// The colours come out the same under both families of rules: where 16
// colours are kept apart (xterm, VTE, tmux) and where 90-97 mean bold over
// 30-37 and a later 30-37 leaves the bold on (the Linux console): a dark
// foreground after a bright one is sent with 22 before it.
//   CSI ? 25 l / h       hide / show the cursor
// Each cell's glyph is sent as the UTF-8 form of its code page 437 glyph, so
// no byte of program text can reach the terminal as a control character.
// Outside UTF-8 it is sent as printable ASCII, or as a character of the
// terminal's line-drawing set between its own "smacs" and "rmacs".
#include "platform/terminal/screen_encoder.h"

#include <algorithm>
#include <charconv>

#include "platform/cp437.h"

namespace greetpad {
namespace {

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Unchanged cells up to this many are sent again rather than jumped over.
constexpr int kLongestResend = 3;

bool IsBright(Attribute attribute) { return (attribute & 0x08) != 0; }

int ForegroundCode(Attribute attribute) {
  const int colour = attribute & 0x0F;
  return (colour & 8 ? 90 : 30) + kPcToAnsi[colour & 7];
}

int BackgroundCode(Attribute attribute) {
  const int colour = (attribute >> 4) & 0x0F;
  return (colour & 8 ? 100 : 40) + kPcToAnsi[colour & 7];
}

// The PC monochrome adapter shows light grey on black plainly, black on light
// grey reversed, blue foreground underlined and black on black not at all.
std::string MonochromeCodes(Attribute attribute) {
  const int foreground = attribute & 0x07, background = (attribute >> 4) & 0x07;
  std::string codes = "0";
  if (background == 7) {
    codes += ";7";
  } else if (foreground == 0) {
    codes += ";8";
  } else if (foreground == 1) {
    codes += ";4";
  }
  if ((attribute & 0x08) != 0) codes += ";1";
  return codes;
}

bool IsBlank(Cell cell) { return cell.character == ' ' || cell.character == 0; }

bool BlanksOnOneBackground(Cell a, Cell b) {
  return IsBlank(a) && IsBlank(b) && (a.attribute & 0xF0) == (b.attribute & 0xF0);
}

// Most glyphs are one to three bytes, which this appends without a call.
void AppendGlyph(std::string& out, std::string_view glyph) {
  for (const char byte : glyph) out.push_back(byte);
}

int Digits(int number) {
  int digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

void AppendDecimal(std::string& out, int number) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void Csi(std::string& out, int number, char final) {
  out += "\x1b[";
  if (number != 1) AppendDecimal(out, number);
  out += final;
}

// The lengths of the moves, told without making them.
std::size_t ForwardLength(int columns) { return 3 + static_cast<std::size_t>(columns != 1 ? Digits(columns) : 0); }

std::size_t PositionLength(int column, int row) {
  return 3 + static_cast<std::size_t>((row != 1 || column != 1 ? Digits(row) : 0) + (column != 1 ? 1 + Digits(column) : 0));
}

void AppendPosition(std::string& out, int column, int row) {
  out += "\x1b[";
  if (row != 1 || column != 1) AppendDecimal(out, row);
  if (column != 1) {
    out += ';';
    AppendDecimal(out, column);
  }
  out += 'H';
}

}  // namespace

// A blank shows only its background, so in colour two blanks on the same
// background look the same whatever their foreground.
bool ScreenEncoder::LooksSame(Cell shown, Cell wanted) const {
  return shown == wanted || (!traits_.monochrome && BlanksOnOneBackground(shown, wanted));
}

void ScreenEncoder::MarkChanges(const CellScreen& screen, int row, int columns) {
  const Cell* shown = shown_.RowCells(row);
  const Cell* wanted = screen.RowCells(row);
  const bool monochrome = traits_.monochrome;
  const auto mark = [&](int column) {
    const Cell a = shown[column - 1], b = wanted[column - 1];
    const bool changed = !shown_known_ || (!(a == b) && (monochrome || !BlanksOnOneBackground(a, b)));
    changed_[column] = changed;
    changed_bits_[(column - 1) / 64] |= static_cast<std::uint64_t>(changed) << ((column - 1) % 64);
  };
  changed_bits_ = {};
  if (!shown_known_) {
    // A first paint sends every cell.
    std::fill(changed_.begin() + 1, changed_.begin() + 1 + columns, true);
    for (int column = 1; column <= columns; ++column) {
      changed_bits_[(column - 1) / 64] |= std::uint64_t{1} << ((column - 1) % 64);
    }
    return;
  }
  if (!marks_hold_) {
    for (int column = 1; column <= columns; ++column) mark(column);
    return;
  }
  // Only the marked cells can have changed.
  changed_.fill(false);
  const auto& marks = screen.RowMarks(row);
  for (std::size_t word = 0; word < marks.size(); ++word) {
    for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1) {
      const int column = static_cast<int>(word * 64) + __builtin_ctzll(bits) + 1;
      if (column <= columns) mark(column);
    }
  }
}

int ScreenEncoder::NextChanged(int column) const {
  for (std::size_t word = static_cast<std::size_t>(column - 1) / 64; word < changed_bits_.size(); ++word) {
    std::uint64_t bits = changed_bits_[word];
    if (word == static_cast<std::size_t>(column - 1) / 64) bits &= ~std::uint64_t{0} << ((column - 1) % 64);
    if (bits != 0) return static_cast<int>(word * 64) + __builtin_ctzll(bits) + 1;
  }
  return CellScreen::kWidth + 1;
}

void ScreenEncoder::Encode(const CellScreen& screen, const CursorState& cursor, std::string& out) {
  const int rows = std::min(traits_.rows, CellScreen::kHeight);
  // The screen's marks of changed cells hold all that differs from what was
  // sent when it is the screen sent last, at most one frame on.
  marks_hold_ = shown_known_ && screen.Lineage() == lineage_ &&
                (screen.Clears() == clears_ || screen.Clears() == clears_ + 1);
  for (int row = 1; row <= rows; ++row) {
    const bool unchanged = marks_hold_ ? !screen.RowChanged(row) : shown_known_ && shown_.SameRow(screen, row);
    if (!unchanged) EncodeRow(screen, row, out);
  }
  shown_known_ = true;
  lineage_ = screen.Lineage();
  clears_ = screen.Clears();
  const bool inside = cursor.column <= traits_.columns && cursor.row <= traits_.rows;
  if (inside && (cursor.column != at_column_ || cursor.row != at_row_)) MoveTo(cursor.column, cursor.row, out);
  const int visible = cursor.visible ? 1 : 0;
  if (visible != cursor_visible_) out += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursor_visible_ = visible;
}

void ScreenEncoder::EncodeAgain(const CursorState& cursor, std::string& out) {
  const CellScreen shown = shown_;
  ForgetEverything();
  Encode(shown, cursor, out);
}

void ScreenEncoder::EncodeRow(const CellScreen& screen, int row, std::string& out) {
  const int columns = std::min(traits_.columns, CellScreen::kWidth);
  MarkChanges(screen, row, columns);
  // Where erasing a run of blanks does not pay, it pays for no shorter
  // rest of that run either: the run is sent cell by cell without asking again.
  int sent_one_by_one_until = 0;
  for (int column = NextChanged(1); column <= columns; column = NextChanged(column)) {
    const Cell cell = screen.At(column, row);
    const int run = column < sent_one_by_one_until ? 0 : BlankRun(screen, column, row);
    if (run > 0 && !ErasePays(column, run)) sent_one_by_one_until = column + run;
    if (run > 0 && column >= sent_one_by_one_until) {
      MoveTo(column, row, out);
      const Cell blank = BlankAs(cell, out);
      Csi(out, run, 'X');
      shown_.Fill(column, column + run - 1, row, blank);
      column += run;
      continue;
    }
    if (cell.character == kWideContinuation) {
      // The right half changed alone: its left half is sent again.
      if (column > 1) Put(column - 1, row, screen.At(column - 1, row), true, out);
      ++column;
      continue;
    }
    const bool left_half = column < CellScreen::kWidth && screen.At(column + 1, row).character == kWideContinuation;
    Put(column, row, cell, left_half, out);
    column = PutPlainRun(screen, column + (left_half && column < traits_.columns ? 2 : 1), row, out);
  }
}

// The changed cells that follow a cell just put, in the same pen, of code
// page 437 (so narrow, and no wide character's half) and before the row's
// last column, need no move and no rendition: they go out as they come. A
// blank where erasing may pay is left to the row's loop, which weighs the
// erase.
int ScreenEncoder::PutPlainRun(const CellScreen& screen, int column, int row, std::string& out) {
  if (!traits_.utf8 || at_row_ != row || at_column_ != column) return column;
  const Cell* cells = screen.RowCells(row);
  const int before_last = std::min(traits_.columns, CellScreen::kWidth) - 1;
  const bool blanks_may_erase = traits_.erase_keeps_background && !traits_.monochrome;
  for (; column <= before_last && changed_[column]; ++column) {
    const Cell cell = cells[column - 1];
    if (cell.attribute != pen_ || cell.character >= kUnicodeBase) break;
    if (blanks_may_erase && IsBlank(cell)) break;
    AppendGlyph(out, Cp437Glyph(static_cast<unsigned char>(cell.character)));
    shown_.Put(column, row, cell);
  }
  at_column_ = column;
  return column;
}

// Blanks of one attribute from `column` on that are worth erasing at once:
// the run ends at another cell, or where only unchanged cells remain.
int ScreenEncoder::BlankRun(const CellScreen& screen, int column, int row) const {
  // Terminals differ in whether an erase keeps reverse video: monochrome
  // renditions always send their blanks.
  if (!traits_.erase_keeps_background || traits_.monochrome) return 0;
  const Cell* cells = screen.RowCells(row);
  const Cell first = cells[column - 1];
  if (!IsBlank(first)) return 0;
  const int columns = std::min(traits_.columns, CellScreen::kWidth);
  int end = column, last_changed = column;
  for (; end <= columns && IsBlank(cells[end - 1]) && cells[end - 1].attribute == first.attribute; ++end) {
    if (changed_[end]) last_changed = end;
  }
  return last_changed - column + 1;
}

// A blank takes the pen as it is where that gives the same background.
Cell ScreenEncoder::BlankAs(Cell cell, std::string& out) {
  if (!traits_.monochrome && pen_ >= 0 && (pen_ & 0xF0) == (cell.attribute & 0xF0)) {
    return {cell.character, static_cast<Attribute>(pen_)};
  }
  SetRendition(cell.attribute, out);
  return cell;
}

// Erasing leaves the cursor where it was: it pays where the sequence, and the
// move past the run that the next change on the row then needs, are shorter
// than sending the run's changed blanks one by one and moving over the
// unchanged ones between them.
bool ScreenEncoder::ErasePays(int column, int run) const {
  const int columns = std::min(traits_.columns, CellScreen::kWidth);
  int erase = 3 + Digits(run);
  for (int next = column + run; next <= columns; ++next) {
    if (changed_[next]) {
      erase += static_cast<int>(ForwardLength(run));
      break;
    }
  }
  int one_by_one = 0, gap = 0;
  for (int c = column; c < column + run; ++c) {
    if (!changed_[c]) {
      ++gap;
      continue;
    }
    if (gap > 0) one_by_one += std::min(gap, static_cast<int>(ForwardLength(gap)));
    gap = 0;
    ++one_by_one;
  }
  return erase < one_by_one;
}

// A wide character is sent from its left half and moves the terminal's
// cursor two columns; at the terminal's last column it would be split, and
// a blank goes there instead.
void ScreenEncoder::Put(int column, int row, Cell cell, bool left_half, std::string& out) {
  const bool wide = left_half && cell.character != kWideContinuation;
  if (wide && column >= traits_.columns) cell.character = ' ';
  MoveTo(column, row, out);
  if (IsBlank(cell)) {
    cell = BlankAs(cell, out);
  } else {
    SetRendition(cell.attribute, out);
  }
  PutGlyph(cell.character, out);
  const int cells = wide && column < traits_.columns ? 2 : 1;
  if (cells == 2) {
    if (!traits_.utf8) out += ' ';  // the plain form fills one of the two
    shown_.PutWide(column, row, cell);
  } else {
    shown_.Put(column, row, cell);
  }
  // After the last column the terminal's cursor waits at the edge: unknown.
  at_column_ = column + cells <= traits_.columns ? column + cells : 0;
  at_row_ = at_column_ == 0 ? 0 : row;
}

// The shortest way there: the unchanged cells in between sent again, a move
// forward, new lines (never from the last row, which would scroll), or a
// full position.
void ScreenEncoder::MoveTo(int column, int row, std::string& out) {
  if (at_row_ == row && at_column_ == column) return;
  enum class Way { kPosition, kResend, kForward, kDown } way = Way::kPosition;
  std::size_t shortest = PositionLength(column, row);
  const int lines = row - at_row_;
  if (at_row_ == row && at_column_ > 0 && column > at_column_) {
    const bool resend = CanResend(at_column_, column, row);
    const std::size_t along = resend ? static_cast<std::size_t>(column - at_column_) : ForwardLength(column - at_column_);
    if (along < shortest) way = resend ? Way::kResend : Way::kForward;
  } else if (at_row_ > 0 && lines > 0 && row <= traits_.rows && lines <= 3) {
    // A LF that the tty sends as CR LF costs two bytes on the line.
    const std::size_t down = static_cast<std::size_t>(2 * lines) + (column > 1 ? ForwardLength(column - 1) : 0);
    if (down < shortest) way = Way::kDown;
  }
  switch (way) {
    case Way::kPosition: AppendPosition(out, column, row); break;
    case Way::kForward: Csi(out, column - at_column_, 'C'); break;
    case Way::kResend:
      for (int c = at_column_; c < column; ++c) {
        const Cell between = shown_.At(c, row);
        out += static_cast<char>(between.character);
        shown_.Put(c, row, {between.character, static_cast<Attribute>(pen_)});
      }
      break;
    case Way::kDown:
      for (int r = at_row_; r < row; ++r) out += traits_.newline_returns ? "\n" : "\r\n";
      if (column > 1) Csi(out, column - 1, 'C');
      break;
  }
  at_column_ = column;
  at_row_ = row;
}

// Whether the unchanged cells between the cursor and the column are few, one
// byte each and look the same in the pen, so that sending them again moves
// the cursor there.
bool ScreenEncoder::CanResend(int from, int to, int row) const {
  if (to - from > kLongestResend || pen_ < 0 || line_drawing_ == 1) return false;
  for (int c = from; c < to; ++c) {
    const Cell between = shown_.At(c, row);
    const Cell again{between.character, static_cast<Attribute>(pen_)};
    // Only a printable ASCII byte is its own glyph: 127 is the house, "⌂".
    if (between.character < 0x20 || between.character >= 0x7F || !LooksSame(between, again)) return false;
  }
  return true;
}

void ScreenEncoder::PutGlyph(CellCharacter character, std::string& out) {
  if (traits_.utf8) {
    if (character < kUnicodeBase) {
      AppendGlyph(out, Cp437Glyph(static_cast<unsigned char>(character)));
    } else {
      out += GlyphOf(character);
    }
    return;
  }
  const bool can_draw = !traits_.enter_line_drawing.empty() && !traits_.leave_line_drawing.empty();
  const bool cp437 = character < kUnicodeBase;
  const char drawn = can_draw && cp437 ? LineDrawingOf(static_cast<unsigned char>(character), traits_.line_drawing_pairs) : '\0';
  const int wanted = drawn != '\0' ? 1 : 0;
  if (can_draw && line_drawing_ != wanted) {
    if (wanted == 1 && !line_drawing_enabled_) out += traits_.enable_line_drawing;
    line_drawing_enabled_ = line_drawing_enabled_ || wanted == 1;
    out += wanted == 1 ? traits_.enter_line_drawing : traits_.leave_line_drawing;
    line_drawing_ = wanted;
  }
  out += drawn != '\0' ? drawn : PlainFormOf(character);
}

char LineDrawingOf(unsigned char byte, std::string_view line_drawing_pairs) {
  // The VT100 line-drawing character of each glyph from 0xB0 to 0xDB; the
  // half blocks after them have none.
  static constexpr char kVt100[] = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl0";
  static_assert(sizeof kVt100 == 0xDB - 0xB0 + 2);
  if (byte < 0xB0 || byte > 0xDB) return '\0';
  const char vt100 = kVt100[byte - 0xB0];
  for (std::size_t at = 0; at + 1 < line_drawing_pairs.size(); at += 2) {
    if (line_drawing_pairs[at] == vt100) return line_drawing_pairs[at + 1];
  }
  return '\0';
}

void ScreenEncoder::SetRendition(Attribute attribute, std::string& out) {
  if (pen_ == attribute) return;
  out += "\x1b[";
  if (traits_.monochrome) {
    out += MonochromeCodes(attribute);
  } else if (pen_ < 0) {
    out += "0;";
    AppendDecimal(out, ForegroundCode(attribute));
    out += ';';
    AppendDecimal(out, BackgroundCode(attribute));
  } else {
    // Two attributes that differ differ in a foreground or background code.
    const Attribute before = static_cast<Attribute>(pen_);
    const bool foreground = ForegroundCode(before) != ForegroundCode(attribute);
    if (foreground) {
      if (IsBright(before) && !IsBright(attribute)) out += "22;";
      AppendDecimal(out, ForegroundCode(attribute));
    }
    if (BackgroundCode(before) != BackgroundCode(attribute)) {
      if (foreground) out += ';';
      AppendDecimal(out, BackgroundCode(attribute));
    }
  }
  out += 'm';
  pen_ = attribute;
}

}  // namespace greetpad
