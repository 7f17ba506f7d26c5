// Bounded texts and the toolkit's text routines.
//
// Every text of the system is UTF-8 and holds at most a fixed number of
// cells (a character is one cell, a wide one two: platform/unicode.h); an
// assignment or an append that would pass the capacity keeps the leading
// whole characters, so no caller has to remember the cut.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/unicode.h"

namespace greetpad {

template <std::size_t Capacity>
class BoundedText {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  BoundedText() = default;
  BoundedText(std::string_view text) { Assign(text); }  // NOLINT: texts convert freely
  BoundedText(const char* text) { Assign(text); }       // NOLINT
  template <std::size_t Other>
  BoundedText(const BoundedText<Other>& text) { Assign(text.View()); }  // NOLINT

  BoundedText& operator=(std::string_view text) { return Assign(text); }
  BoundedText& operator=(const char* text) { return Assign(text); }

  BoundedText& operator+=(std::string_view text) {
    const std::size_t room = Capacity - cells_;
    if (text.size() <= room && unicode::IsAscii(text)) {
      chars_.append(text);
      cells_ += text.size();
    } else {
      std::size_t taken = 0;
      chars_.append(text.substr(0, unicode::BytesWithin(text, room, &taken)));
      cells_ += taken;
    }
    return *this;
  }
  BoundedText& operator+=(char c) { return *this += std::string_view(&c, 1); }

  // The width in cells.
  std::size_t Length() const { return cells_; }
  bool Empty() const { return chars_.empty(); }
  // The byte at a 1-based position; 0 past the end.
  char At(std::size_t position) const {
    return position >= 1 && position <= chars_.size() ? chars_[position - 1] : '\0';
  }
  std::string_view View() const { return chars_; }
  const std::string& Str() const { return chars_; }
  operator std::string_view() const { return chars_; }  // NOLINT

  // Keeps only the first `cells` cells, in whole characters.
  void Cut(std::size_t cells) {
    if (cells_ <= cells) return;
    if (cells_ == chars_.size()) {
      chars_.resize(cells);
      cells_ = cells;
      return;
    }
    chars_.resize(unicode::BytesWithin(chars_, cells, &cells_));
  }
  // Removes the first `count` cells (all of them when shorter).
  void DropFront(std::size_t count) {
    std::size_t dropped = 0;
    const std::size_t bytes = cells_ == chars_.size() ? std::min(count, chars_.size())
                                                       : unicode::BytesWithin(chars_, count, &dropped);
    if (cells_ == chars_.size()) dropped = bytes;
    chars_.erase(0, bytes);
    cells_ -= dropped;
  }

  friend bool operator==(const BoundedText& a, std::string_view b) { return a.View() == b; }
  template <std::size_t Other>
  friend bool operator==(const BoundedText& a, const BoundedText<Other>& b) {
    return a.View() == b.View();
  }

 private:
  BoundedText& Assign(std::string_view text) {
    if (text.size() <= Capacity && unicode::IsAscii(text)) {
      chars_.assign(text);
      cells_ = text.size();
    } else {
      chars_.assign(text.substr(0, unicode::BytesWithin(text, Capacity, &cells_)));
    }
    return *this;
  }

  std::string chars_;
  std::size_t cells_ = 0;
};

// The program's texts: at most 255 cells.
using Text = BoundedText<255>;

// (w - length) div 2 blanks, the text, then blanks up to w characters in all.
Text CENTER(std::string_view text, int width);
// Blanks before the text up to n characters; a longer text comes back unchanged.
Text LEFTPAD(std::string_view text, int width);
// Drops characters of codes 0 to 32 at both ends.
Text TRIM(std::string_view text);
// The same without building a text: the part of `text` that TRIM keeps.
std::string_view TrimmedView(std::string_view text);
// Drops characters of codes 0 to 32 at the end.
Text TRIMTRAIL(std::string_view text);

// The text without the characters of `blanks` at both ends, or at its end.
std::string_view StripBlanks(std::string_view text, std::string_view blanks = " \t");
std::string_view StripTrailingBlanks(std::string_view text, std::string_view blanks = " ");
// The last part of a path, after its last "/".
std::string_view BaseName(std::string_view path);

// 1-based position of `needle` inside `haystack`, 0 when absent (also for an
// empty needle), as the run time's substring search reports it.
std::size_t Pos(std::string_view needle, std::string_view haystack);

}  // namespace greetpad
