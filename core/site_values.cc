#include "core/site_values.h"

#include "platform/cp437.h"

namespace greetpad {

TextValue SiteText(std::string_view utf8, std::size_t longest) {
  TextValue value;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character character = DecodeUtf8(utf8.substr(at));
    if (character.length == 0) return {"", "not valid UTF-8 at byte " + std::to_string(at + 1)};
    if (character.code < 0x20 || character.code == 0x7F) {
      return {"", "a control character at byte " + std::to_string(at + 1)};
    }
    const int byte = Cp437ByteOf(character.code);
    if (byte < 0) return {"", "\"" + std::string(utf8.substr(at, character.length)) + "\" has no code page 437 form"};
    value.bytes += static_cast<char>(byte);
    at += character.length;
  }
  if (value.bytes.size() > longest) {
    return {"", std::to_string(value.bytes.size()) + " characters, more than the " + std::to_string(longest) +
                    " that fit"};
  }
  return value;
}

CountValue SiteCount(std::string_view text) {
  const std::string range = "a count is a number from " + std::to_string(site_limits::kLeastCount) + " to " +
                            std::to_string(site_limits::kMostCount);
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return {0, range};
  }
  const long count = std::stol(std::string(text));
  if (count < site_limits::kLeastCount || count > site_limits::kMostCount) return {0, range};
  return {static_cast<std::uint16_t>(count), ""};
}

}  // namespace greetpad
