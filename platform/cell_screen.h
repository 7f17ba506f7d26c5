// The video memory: 80x25 cells of one character and one attribute.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace greetpad {

// An attribute byte: background * 16 + foreground.
using Attribute = std::uint8_t;

// A cell's character, compactly: the code page 437 byte of its glyph where
// code page 437 has it (0x01 is ☺, 0xB3 │, 0x82 é), so that the screens of
// code page 437 text are what they always were; any other code point is
// kUnicodeBase + the code point; a character of several code points (a
// letter with marks no code point composes, an emoji sequence) is
// kClusterBase + its number. The right half of a wide character is
// kWideContinuation. All of them fit in 24 bits, and a cell in 32.
using CellCharacter = std::uint32_t;
inline constexpr CellCharacter kUnicodeBase = 0x100;
inline constexpr CellCharacter kClusterBase = kUnicodeBase + 0x110000;
inline constexpr CellCharacter kWideContinuation = 0xFFFFFF;

// The character of one cluster (UTF-8, as unicode::NextCluster cuts it).
// Code points 0 to 31 and 127 are their code page 437 glyphs; the other
// controls, which no screen shows, are U+FFFD.
CellCharacter CellCharacterOf(std::string_view cluster);
// A cell character as UTF-8: "" for a wide character's right half.
std::string GlyphOf(CellCharacter character);
// Its nearest printable ASCII character, for a terminal outside UTF-8: a
// letter without its marks, Greek and Cyrillic by their nearest Latin
// letter, a frame's corner +; else '?'.
char PlainFormOf(CellCharacter character);

// Four bytes: a screen is 8 KB, which a login's every frame reads.
struct Cell {
  CellCharacter character : 24 = ' ';
  Attribute attribute : 8 = 0x07;

  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 4);

class CellScreen {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 25;

  CellScreen() : lineage_(NextLineage()) {}

  static bool Contains(int column, int row) {
    return column >= 1 && column <= kWidth && row >= 1 && row <= kHeight;
  }

  // Positions count from 1. A write outside the grid goes nowhere and a read
  // there gives a blank cell, so edge cases need no tests at the callers.
  // Inline: the toolkit writes, and the screen encoder reads, the cells of
  // every frame.
  // Writing into either half of a wide character blanks the other half.
  void Put(int column, int row, Cell cell) {
    if (!Contains(column, row)) return;
    Cell& slot = cells_[(row - 1) * kWidth + (column - 1)];
    if (slot == cell) return;
    if (slot.character == kWideContinuation && cell.character != kWideContinuation) {
      Set(column - 1, row, {' ', At(column - 1, row).attribute});
    }
    if (column < kWidth && At(column + 1, row).character == kWideContinuation) {
      Set(column + 1, row, {' ', At(column + 1, row).attribute});
    }
    Set(column, row, cell);
  }
  // Put of one narrow cell at every column from `first` to `last` of `row`,
  // clipped to the screen: only the span's two edges can split a wide
  // character, so only they are looked at for one.
  void Fill(int first, int last, int row, Cell cell) {
    first = first < 1 ? 1 : first;
    last = last > kWidth ? kWidth : last;
    if (row < 1 || row > kHeight || first > last) return;
    if (At(first, row).character == kWideContinuation) Set(first - 1, row, {' ', At(first - 1, row).attribute});
    if (At(last + 1, row).character == kWideContinuation) Set(last + 1, row, {' ', At(last + 1, row).attribute});
    Cell* const cells = &cells_[(row - 1) * kWidth];
    std::array<std::uint64_t, 2>& marks = marks_[row - 1];
    for (int at = first - 1; at < last; ++at) {
      if (cells[at] == cell) continue;
      cells[at] = cell;
      marks[at / 64] |= std::uint64_t{1} << (at % 64);
    }
  }
  // A wide character fills `column` and the cell after it; at the last
  // column it cannot be whole, and the cell is blank.
  void PutWide(int column, int row, Cell cell) {
    if (column >= kWidth) {
      Put(column, row, {' ', cell.attribute});
      return;
    }
    Put(column, row, cell);
    if (At(column + 2, row).character == kWideContinuation) Set(column + 2, row, {' ', At(column + 2, row).attribute});
    Set(column + 1, row, {kWideContinuation, cell.attribute});
  }
  // Another attribute, the character kept (both halves of a wide one stay).
  void Recolour(int column, int row, Attribute attribute) {
    if (Contains(column, row)) Set(column, row, {At(column, row).character, attribute});
  }
  Cell At(int column, int row) const { return Contains(column, row) ? cells_[(row - 1) * kWidth + (column - 1)] : Cell{}; }
  Attribute AttributeAt(int column, int row) const { return At(column, row).attribute; }
  // The cells of row `row` (1 to kHeight), columns 1 to kWidth in order.
  const Cell* RowCells(int row) const { return cells_.data() + (row - 1) * kWidth; }
  // True when row `row` (1 to kHeight) holds the same cells on both screens.
  bool SameRow(const CellScreen& other, int row) const;

  // The cells that Put has changed since the marks were last cleared. A copy
  // keeps the marks, the lineage of the screen it was made from and the
  // count of clears, so whoever reads a screen frame after frame can tell
  // whether the marks hold every change since its last look: the same
  // lineage, and at most one clear since.
  bool Changed(int column, int row) const {
    return (marks_[row - 1][(column - 1) / 64] >> ((column - 1) % 64) & 1) != 0;
  }
  bool RowChanged(int row) const { return (marks_[row - 1][0] | marks_[row - 1][1]) != 0; }
  // The marks of a row: bit c - 1 of word (c - 1) / 64 for column c.
  const std::array<std::uint64_t, 2>& RowMarks(int row) const { return marks_[row - 1]; }
  void ClearChanges() {
    marks_ = {};
    ++clears_;
  }
  std::uint64_t Lineage() const { return lineage_; }
  std::uint64_t Clears() const { return clears_; }

  // One row as UTF-8 glyphs, and the whole screen as 25 such lines.
  std::string RowText(int row) const;
  std::string ToString() const;

  // Two screens are the same when their cells are.
  friend bool operator==(const CellScreen& a, const CellScreen& b) { return a.cells_ == b.cells_; }

 private:
  static std::uint64_t NextLineage();
  void Set(int column, int row, Cell cell) {
    if (!Contains(column, row)) return;
    Cell& slot = cells_[(row - 1) * kWidth + (column - 1)];
    if (slot == cell) return;
    slot = cell;
    marks_[row - 1][(column - 1) / 64] |= std::uint64_t{1} << ((column - 1) % 64);
  }

  std::array<Cell, kWidth * kHeight> cells_{};
  std::array<std::array<std::uint64_t, 2>, kHeight> marks_{};
  std::uint64_t lineage_;
  std::uint64_t clears_ = 0;
};

}  // namespace greetpad
