/*
 * Pads, trims and searches strings. The padding functions measure in cells and build a new Text,
 * while the functions that return a view only narrow the caller's text, so their result lasts no
 * longer than that text does.
 */
#include "platform/text.h"

namespace greetpad {
namespace {

// Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and be
// trimmed as blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

// Two cells in a width of 7 get (7 - 2) / 2 = 2 blanks in front; the odd one goes behind. The fill
// stops at Text's capacity, whatever the width.
Text CENTER(std::string_view text, int width) {
  const int length = static_cast<int>(unicode::CellsOf(text));
  Text result(std::string(std::max(0, (width - length) / 2), ' '));
  result += text;
  while (static_cast<int>(result.Length()) < width && result.Length() < Text::kCapacity) result += ' ';
  return result;
}

Text LEFTPAD(std::string_view text, int width) {
  const int length = static_cast<int>(unicode::CellsOf(text));
  Text result(std::string(std::max(0, width - length), ' '));
  result += text;
  return result;
}

Text TRIMTRAIL(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return Text(text);
}

std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

Text TRIM(std::string_view text) { return Text(TrimmedView(text)); }

std::string_view StripBlanks(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string_view StripTrailingBlanks(std::string_view text, std::string_view blanks) {
  const std::size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Counts from 1, so that 0 can mean not found: "b" in "abc" gives 2. An empty needle gives 0.
std::size_t Pos(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  const std::size_t found = haystack.find(needle);
  return found == std::string_view::npos ? 0 : found + 1;
}

}  // namespace greetpad
