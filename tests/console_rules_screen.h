// A small terminal that reads a program's output by the Linux console's
// rules for colours, where bright means bold intensity over eight colours:
// 0 resets; 1 and 90-97 set bold; 22 clears it; 30-37 and 39 change only the
// colour; 40-47 and 49 the background; bold over colour c shows c + 8.
// Cursor moves, erasing and UTF-8 glyphs as any VT100-like terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace greetpad::testing {

class ConsoleRulesScreen {
 public:
  ConsoleRulesScreen(int rows, int columns);

  void Feed(const std::string& bytes);

  // Positions count from 1. Colours are palette indexes, -1 for the default.
  std::string Glyph(int column, int row) const;
  int Foreground(int column, int row) const;
  int Background(int column, int row) const;

 private:
  struct Cell {
    char32_t glyph = ' ';
    int foreground = -1;  // 0-7, shown as foreground + 8 where bold
    bool bold = false;
    int background = -1;
  };
  struct Pen {
    int foreground = -1;
    bool bold = false;
    int background = -1;
  };

  void Byte(unsigned char byte);
  void Control(unsigned char byte);
  void Sequence(char final);
  void Rendition();
  void Print(char32_t glyph);
  void LineFeed();
  int Parameter(std::size_t index, int absent) const;
  Cell& At(int column, int row) { return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)]; }
  const Cell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }

  int rows_, columns_;
  std::vector<Cell> cells_;
  Pen pen_;
  int column_ = 1, row_ = 1;
  bool wrap_pending_ = false;
  enum class State { kGround, kEscape, kSequence } state_ = State::kGround;
  std::string parameters_;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};

}  // namespace greetpad::testing
