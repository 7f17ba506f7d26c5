#include "platform/cell_screen.h"

#include <algorithm>
#include <atomic>

#include "platform/cp437.h"

namespace greetpad {

std::uint64_t CellScreen::NextLineage() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

bool CellScreen::SameRow(const CellScreen& other, int row) const {
  const auto first = cells_.begin() + (row - 1) * kWidth;
  return std::equal(first, first + kWidth, other.cells_.begin() + (row - 1) * kWidth);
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
