// A fixed table indexed from 1, as the program's tables are.
//
// Every access checks its index: a slip past either end stops the program
// at once rather than reading or writing a neighbour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>

namespace greetpad {

template <typename T, std::size_t Size>
class OneBased {
 public:
  static constexpr std::size_t kSize = Size;

  T& operator[](std::size_t index) { return cells_[Checked(index)]; }
  const T& operator[](std::size_t index) const { return cells_[Checked(index)]; }

  void Fill(const T& value) { cells_.fill(value); }

 private:
  static std::size_t Checked(std::size_t index) {
    if (index < 1 || index > Size) std::abort();
    return index - 1;
  }

  std::array<T, Size> cells_{};
};

}  // namespace greetpad
