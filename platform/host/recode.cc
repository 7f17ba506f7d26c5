/*
 * Converts text through iconv. ToUtf8 must be opened before Take, which prepends the bytes carried
 * over from the last piece and carries over any cut sequence in turn; Finish then tells whether
 * something was left waiting.
 */
#include "platform/host/recode.h"

#include <cerrno>
#include <clocale>

namespace greetpad {

ToUtf8::~ToUtf8() {
  if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_);
}

bool ToUtf8::Open(const std::string& from) {
  converter_ = iconv_open("UTF-8", from.c_str());
  return converter_ != reinterpret_cast<iconv_t>(-1);
}

bool ToUtf8::Take(std::string_view bytes, std::string& out) {
  std::string in = carry_ + std::string(bytes);
  carry_.clear();
  char* from = in.data();
  std::size_t left = in.size();
  char buffer[4096];
  while (left > 0) {
    char* to = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = iconv(converter_, &from, &left, &to, &room);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (result != static_cast<std::size_t>(-1)) continue;
    // The output buffer was full: the next turn empties it and goes on from where the input
    // stopped.
    if (errno == E2BIG) continue;
    if (errno == EINVAL) break;  // a sequence cut at the end: it waits for the rest
    taken_ += static_cast<std::size_t>(from - in.data());
    return false;
  }
  // Carried bytes are not counted until they are converted: with é split as C3 and A9, the first
  // piece adds 0 and the second 2.
  taken_ += static_cast<std::size_t>(from - in.data());
  carry_.assign(from, left);
  return true;
}

std::string AsciiTransliteration(std::string_view utf8_character) {
  // The transliteration tables come with a UTF-8 locale; C has none.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  // The locale belongs to the whole process, so the previous one is restored before returning.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const iconv_t converter = iconv_open("ASCII//TRANSLIT", "UTF-8");
  std::string plain;
  if (converter != reinterpret_cast<iconv_t>(-1)) {
    std::string in(utf8_character);
    char* from = in.data();
    std::size_t left = in.size();
    char buffer[64];
    char* to = buffer;
    std::size_t room = sizeof buffer;
    if (iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0) {
      plain.assign(buffer, static_cast<std::size_t>(to - buffer));
    }
    iconv_close(converter);
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  // A question mark is what iconv writes for a character it cannot transliterate.
  return plain.find('?') == std::string::npos ? plain : "";
}

}  // namespace greetpad
