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

  CellScreen() : lineage_(NextLineage()) {}

  static bool Contains(int column, int row) {
    return column >= 1 && column <= kWidth && row >= 1 && row <= kHeight;
  }

  // Positions count from 1. A write outside the grid goes nowhere and a read
  // there gives a blank cell, so edge cases need no tests at the callers.
  // Inline: the toolkit writes, and the screen encoder reads, the cells of
  // every frame.
  void Put(int column, int row, Cell cell) {
    if (!Contains(column, row)) return;
    Cell& slot = cells_[(row - 1) * kWidth + (column - 1)];
    if (slot == cell) return;
    slot = cell;
    marks_[row - 1][(column - 1) / 64] |= std::uint64_t{1} << ((column - 1) % 64);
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

  std::array<Cell, kWidth * kHeight> cells_{};
  std::array<std::array<std::uint64_t, 2>, kHeight> marks_{};
  std::uint64_t lineage_;
  std::uint64_t clears_ = 0;
};

}  // namespace greetpad
