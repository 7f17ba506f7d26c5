#include "platform/text.h"

namespace greetpad {
namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

Text CENTER(std::string_view text, int width) {
  const int length = static_cast<int>(text.size());
  Text result(std::string(std::max(0, (width - length) / 2), ' '));
  result += text;
  while (static_cast<int>(result.Length()) < width && result.Length() < Text::kCapacity) result += ' ';
  return result;
}

Text LEFTPAD(std::string_view text, int width) {
  const int length = static_cast<int>(text.size());
  Text result(std::string(std::max(0, width - length), ' '));
  result += text;
  return result;
}

Text TRIMTRAIL(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return Text(text);
}

Text TRIM(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  return TRIMTRAIL(text);
}

std::size_t Pos(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  const std::size_t found = haystack.find(needle);
  return found == std::string_view::npos ? 0 : found + 1;
}

}  // namespace greetpad
