// The video memory: 80x25 cells of one code page 437 byte and one attribute.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace greetpad {

// An attribute byte: background * 16 + foreground.
using Attribute = std::uint8_t;

struct Cell {
  std::uint8_t character = ' ';
  Attribute attribute = 0x07;

  friend bool operator==(const Cell&, const Cell&) = default;
};

class CellScreen {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 25;

  static bool Contains(int column, int row) {
    return column >= 1 && column <= kWidth && row >= 1 && row <= kHeight;
  }

  // Positions count from 1. A write outside the grid goes nowhere and a read
  // there gives a blank cell, so edge cases need no tests at the callers.
  // Inline: the screen encoder reads every cell of every frame.
  void Put(int column, int row, Cell cell) {
    if (Contains(column, row)) cells_[(row - 1) * kWidth + (column - 1)] = cell;
  }
  Cell At(int column, int row) const { return Contains(column, row) ? cells_[(row - 1) * kWidth + (column - 1)] : Cell{}; }
  Attribute AttributeAt(int column, int row) const { return At(column, row).attribute; }
  // The cells of row `row` (1 to kHeight), columns 1 to kWidth in order.
  const Cell* RowCells(int row) const { return cells_.data() + (row - 1) * kWidth; }
  // True when row `row` (1 to kHeight) holds the same cells on both screens.
  bool SameRow(const CellScreen& other, int row) const;

  // One row as UTF-8 glyphs, and the whole screen as 25 such lines.
  std::string RowText(int row) const;
  std::string ToString() const;

  friend bool operator==(const CellScreen&, const CellScreen&) = default;

 private:
  std::array<Cell, kWidth * kHeight> cells_{};
};

}  // namespace greetpad
