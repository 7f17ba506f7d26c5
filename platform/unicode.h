// The characters of the screen: Unicode text measured in cells. Widths,
// categories, composition and cluster breaks come from utf8proc.
//
// Texts inside the system are UTF-8. A character is a grapheme cluster: a
// code point with the marks that belong to it. It fills one cell, or two for
// East Asian wide and fullwidth characters and emoji. The control codes 0 to
// 31 and 127 are characters of one cell too: the screen shows them as their
// code page 437 glyphs (smileys, arrows, the house).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace greetpad::unicode {

struct Cluster {
  std::size_t length = 0;  // in bytes
  int cells = 1;           // 1 or 2
};

// The cluster at the start of `text` (valid UTF-8, not empty).
Cluster NextCluster(std::string_view text);
// Whether a code point takes no cell of its own (a combining mark, a
// joiner): one that begins a cluster has nothing to stand on.
bool IsZeroWidth(char32_t code);
// A character that shows nothing of its own: a format control (a
// byte-order mark, a direction override, a zero-width space), a default
// ignorable one (a filler, a variation selector), a line or paragraph
// separator.
bool IsInvisible(char32_t code);
// A mark that joins the character before it.
bool IsCombiningMark(char32_t code);
// The width of a whole text in cells.
std::size_t CellsOf(std::string_view text);
// The longest start of `text` that fits in `cells`, in whole clusters: its
// length in bytes, and in `taken` its width.
std::size_t BytesWithin(std::string_view text, std::size_t cells, std::size_t* taken = nullptr);
bool IsAscii(std::string_view text);

// Whether `bytes` are valid UTF-8; a character cut short at the very end
// counts as valid where `may_be_cut` (a block of a longer file).
bool IsValidUtf8(std::string_view bytes, bool may_be_cut = false);
// Bytes read as UTF-8, composed to NFC: a byte that is no UTF-8 becomes the
// character of its code page 437 glyph, and format controls (such as the
// direction overrides) are dropped, but for the joiner that emoji need.
std::string FromUtf8(std::string_view bytes);
// How many bytes at the front of UTF-8 `bytes` are characters that FromUtf8
// drops; `cut` tells that they may go on past the end of `bytes`.
std::size_t DroppedAtFront(std::string_view bytes, bool& cut);
// Valid UTF-8 composed to NFC, nothing dropped.
std::string ComposedNfc(std::string_view utf8);
// Code page 437 bytes as text: each byte one character, 0 to 127 as
// themselves, the others as their glyphs.
std::string FromCp437(std::string_view bytes);
// A text as the screen shows it, for a terminal line: the codes 0 to 31 and
// 127 as their code page 437 glyphs, the other controls as U+FFFD.
std::string AsShown(std::string_view text);
// The nearest printable ASCII character to a code point, for a terminal
// that shows nothing else: a letter without its marks (é e, ł l, ø o),
// Greek and Cyrillic by their nearest Latin letter (К K); 0 where there is
// none.
char PlainLetterOf(char32_t code);
// The UTF-8 form of a code point.
std::string Utf8Of(char32_t code);

}  // namespace greetpad::unicode
