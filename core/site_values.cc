/*
 * Each check returns either a usable value with an empty problem, or an empty or zero value with a
 * message saying why it was refused.
 */
#include "core/site_values.h"

#include "platform/cp437.h"
#include "platform/unicode.h"

namespace greetpad {

TextValue SiteText(std::string_view utf8, std::size_t longest) {
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character character = DecodeUtf8(utf8.substr(at));
    if (character.length == 0) return {"", "not valid UTF-8 at byte " + std::to_string(at + 1)};
    if (character.code < 0x20 || (character.code >= 0x7F && character.code < 0xA0)) {
      return {"", "a control character at byte " + std::to_string(at + 1)};
    }
    at += character.length;
  }
  // The width is measured on the converted text, not the input, because that is what gets shown,
  // and in cells, so a wide character uses two of `longest`.
  TextValue value{unicode::FromUtf8(utf8), ""};
  const std::size_t cells = unicode::CellsOf(value.bytes);
  if (cells > longest) {
    return {"", std::to_string(cells) + " characters, more than the " + std::to_string(longest) + " that fit"};
  }
  return value;
}

CountValue SiteCount(std::string_view text) {
  const std::string range = "a count is a number from " + std::to_string(site_limits::kLeastCount) + " to " +
                            std::to_string(site_limits::kMostCount);
  // Five digits at most keeps std::stol from throwing: "99999" passes here and fails the range
  // check below, while "00042" is accepted as 42.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return {0, range};
  }
  const long count = std::stol(std::string(text));
  if (count < site_limits::kLeastCount || count > site_limits::kMostCount) return {0, range};
  return {static_cast<std::uint16_t>(count), ""};
}

}  // namespace greetpad
