// Code page 437: the glyph of every byte the PC screen can show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace greetpad {

// The glyph of a code page 437 byte as UTF-8. Bytes 0 to 31 and 127 are
// glyphs too (smileys, arrows, the house), exactly as the PC screen draws them.
std::string_view Cp437Glyph(unsigned char byte);
// A text of code page 437 bytes as the screen shows it, in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

// One UTF-8 character at the start of `bytes`: its code point and length in
// bytes. `length` is 0 where the bytes are not a valid UTF-8 character (a
// stray continuation byte, a cut or overlong sequence, a surrogate).
struct Utf8Character {
  char32_t code = 0;
  std::size_t length = 0;
};
Utf8Character DecodeUtf8(std::string_view bytes);
// The length of the UTF-8 character a lead byte begins (1 for ASCII); 0 for
// a byte that begins none.
std::size_t Utf8LengthAfterLead(unsigned char lead);

// The nearest printable ASCII character to a byte's glyph, for a terminal
// that shows nothing else: é is e, ▒ is #, a corner or a tee of a frame +.
char Cp437Ascii(unsigned char byte);

// The code page 437 byte for a character: itself below 128, else the byte
// whose glyph it is; -1 where code page 437 has no such glyph.
int Cp437ByteOf(char32_t code);

}  // namespace greetpad
