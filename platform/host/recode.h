// Text in other encodings, through the C library's iconv.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace greetpad {

// Converts a text written in one encoding to UTF-8, in pieces of any size.
class ToUtf8 {
 public:
  ToUtf8() = default;
  ~ToUtf8();
  ToUtf8(const ToUtf8&) = delete;
  ToUtf8& operator=(const ToUtf8&) = delete;

  // False when iconv knows no such encoding.
  bool Open(const std::string& from);
  // Appends the UTF-8 of the next bytes; a sequence cut at their end waits
  // for the next ones. False at bytes that are no text of the encoding.
  bool Take(std::string_view bytes, std::string& out);
  // False when the text ends inside a sequence.
  bool Finish() const { return carry_.empty(); }
  // How many bytes were taken before the first that is no text of the encoding.
  std::size_t BytesTaken() const { return taken_; }

 private:
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  std::string carry_;
  std::size_t taken_ = 0;
};

// A character's plain ASCII form by iconv's transliteration ("--" for an
// em dash, "EUR" for the euro sign); empty where it has none.
std::string AsciiTransliteration(std::string_view utf8_character);

}  // namespace greetpad
