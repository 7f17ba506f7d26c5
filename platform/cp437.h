// Code page 437: the glyph of every byte the PC screen can show.
#pragma once

#include <string_view>

namespace greetpad {

// The glyph of a code page 437 byte as UTF-8. Bytes 0 to 31 and 127 are
// glyphs too (smileys, arrows, the house), exactly as the PC screen draws them.
std::string_view Cp437Glyph(unsigned char byte);

}  // namespace greetpad
