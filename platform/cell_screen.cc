#include "platform/cell_screen.h"

#include "platform/cp437.h"

namespace greetpad {

void CellScreen::Put(int column, int row, Cell cell) {
  if (Contains(column, row)) cells_[(row - 1) * kWidth + (column - 1)] = cell;
}

Cell CellScreen::At(int column, int row) const {
  return Contains(column, row) ? cells_[(row - 1) * kWidth + (column - 1)] : Cell{};
}

std::string CellScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kWidth; ++column) text += Cp437Glyph(At(column, row).character);
  return text;
}

std::string CellScreen::ToString() const {
  std::string text;
  for (int row = 1; row <= kHeight; ++row) text += RowText(row) + "\n";
  return text;
}

}  // namespace greetpad
