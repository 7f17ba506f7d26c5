/*
 * Measures, checks and converts text for a screen of character cells, by grapheme cluster or by
 * code point. Outside bytes come in through FromUtf8 or FromCp437; the text they give can then be
 * measured with CellsOf and BytesWithin, which step through it with NextCluster and add up cells.
 * Measuring relies on valid UTF-8, so conversion or a check has to come before it. Several
 * functions ask IsAscii first and return early, which spares plain text the table lookups. Nothing
 * is kept from one call to the next.
 */
#include "platform/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace greetpad::unicode {
namespace {

// The joiner is itself a format control (category Cf), so IsFormatControl has to exempt it by
// value; dropped, an emoji sequence would fall apart into several clusters.
constexpr char32_t kJoiner = 0x200D;

// One code point at `text` (valid UTF-8).
char32_t CodeAt(std::string_view text, std::size_t& length) {
  utf8proc_int32_t code = 0;
  const utf8proc_ssize_t read = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                                 static_cast<utf8proc_ssize_t>(text.size()), &code);
  // A failed or empty read still counts as one byte and gives U+FFFD, so a loop that advances by
  // `length` moves on and ends whatever the bytes are.
  length = read > 0 ? static_cast<std::size_t>(read) : 1;
  return read > 0 ? static_cast<char32_t>(code) : 0xFFFD;
}

// The cells of a code point that starts a cluster. Every code page 437
// glyph is one cell, as on the PC.
int StartCells(char32_t code) {
  if (code < 0x80 || Cp437ByteOf(code) >= 0) return 1;
  // A width of 0 becomes 1 here: a mark with no base before it still takes a cell, so no cluster
  // is ever 0 cells wide.
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code)) >= 2 ? 2 : 1;
}

// FromUtf8 and DroppedAtFront both ask this, so what the one drops is what the other counts. A
// change here changes both.
bool IsFormatControl(char32_t code) {
  return code != kJoiner && utf8proc_category(static_cast<utf8proc_int32_t>(code)) == UTF8PROC_CATEGORY_CF;
}

}  // namespace

Cluster NextCluster(std::string_view text) {
  // front() of an empty view is undefined, which is why the callers here loop only while bytes
  // remain.
  const auto first = static_cast<unsigned char>(text.front());
  // ASCII before ASCII is a cluster of its own (CR LF never reaches here).
  if (first < 0x80 && (text.size() == 1 || static_cast<unsigned char>(text[1]) < 0x80)) return {1, 1};
  std::size_t length = 0;
  const char32_t start = CodeAt(text, length);
  Cluster cluster{length, StartCells(start)};
  // C0 controls and DEL are glyphs of their own: nothing joins them.
  if (start < 0x20 || start == 0x7F) return cluster;
  // Some break rules look back further than one pair, as for flags and for emoji linked by
  // joiners. The state therefore lives through the whole loop and starts at 0 for each cluster.
  utf8proc_int32_t state = 0;
  char32_t previous = start;
  while (cluster.length < text.size()) {
    std::size_t next_length = 0;
    const char32_t next = CodeAt(text.substr(cluster.length), next_length);
    // A control ends the cluster before utf8proc is asked. For "e", U+0301, LF the loop takes the
    // two bytes of the mark, then stops: length 3, one cell.
    if (next < 0x20 || next == 0x7F) break;
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous), static_cast<utf8proc_int32_t>(next),
                                         &state)) {
      break;
    }
    // What joins adds bytes but no cells: the width stays that of the first code point.
    cluster.length += next_length;
    previous = next;
  }
  return cluster;
}

bool IsZeroWidth(char32_t code) {
  // The lower bound keeps the control codes out: utf8proc gives them width 0 too, but here they
  // are drawn as glyphs of one cell.
  return code >= 0x300 && Cp437ByteOf(code) < 0 && utf8proc_charwidth(static_cast<utf8proc_int32_t>(code)) == 0;
}

bool IsInvisible(char32_t code) {
  const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(code));
  // The joiner counts as invisible here, though IsFormatControl exempts it.
  return property->ignorable || property->category == UTF8PROC_CATEGORY_CF ||
         property->category == UTF8PROC_CATEGORY_ZL || property->category == UTF8PROC_CATEGORY_ZP;
}

bool IsCombiningMark(char32_t code) {
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
  // Goes by category alone, so spacing marks (Mc) count whatever their width; IsZeroWidth goes by
  // width instead.
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC || category == UTF8PROC_CATEGORY_ME;
}

bool IsAscii(std::string_view text) {
  // Eight bytes at a time: every text a login or the checker reads is asked.
  const char* at = text.data();
  const char* const end = at + text.size();
  std::uint64_t high_bits = 0;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    // Copied rather than read through a cast pointer, since `at` need not be aligned for a 64-bit
    // read.
    std::memcpy(&word, at, sizeof word);
    high_bits |= word;
  }
  for (; at < end; ++at) high_bits |= static_cast<unsigned char>(*at);
  // A byte outside ASCII has its bit 7 set, and the mask tests that bit in all eight places, so
  // byte order does not matter. The leftover bytes were gathered in the lowest place. An empty
  // text counts as ASCII.
  return (high_bits & 0x8080808080808080) == 0;
}

std::size_t CellsOf(std::string_view text) {
  // In ASCII each byte is a cluster of one cell, controls included, so the byte count is the
  // width.
  if (IsAscii(text)) return text.size();
  std::size_t cells = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Cluster cluster = NextCluster(text.substr(at));
    cells += static_cast<std::size_t>(cluster.cells);
    at += cluster.length;
  }
  return cells;
}

std::size_t BytesWithin(std::string_view text, std::size_t cells, std::size_t* taken) {
  std::size_t at = 0, used = 0;
  while (at < text.size()) {
    const Cluster cluster = NextCluster(text.substr(at));
    // A wide cluster is never split, so `used` may stay below `cells`: with two wide characters of
    // 3 bytes each and 3 cells, the result is 3 bytes and `taken` is 2.
    if (used + static_cast<std::size_t>(cluster.cells) > cells) break;
    used += static_cast<std::size_t>(cluster.cells);
    at += cluster.length;
  }
  if (taken != nullptr) *taken = used;
  return at;
}

bool IsValidUtf8(std::string_view bytes, bool may_be_cut) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const Utf8Character character = DecodeUtf8(bytes.substr(at));
    // Length 0 means that no character could be decoded here; it has to be caught before the step
    // forward, which would otherwise stand still.
    if (character.length == 0) {
      const std::size_t wanted = Utf8LengthAfterLead(lead);
      return may_be_cut && wanted > bytes.size() - at && wanted != 0 &&
             DecodeUtf8(std::string(bytes.substr(at)) + std::string(wanted - (bytes.size() - at), '\x80')).length != 0;
    }
    at += character.length;
  }
  return true;
}

namespace {

// Greek from U+0391 and Cyrillic from U+0410, capital and small, by their
// nearest Latin letter.
constexpr char kGreek[] = "ABGDEZHTIKLMNXOPRSSTYFXPO";   // U+0391 to U+03A9 (U+03C2 is the final s)
// A letter's place is its code point less U+0410, so inserting or removing one shifts all that
// follow. The '?' at U+042A and U+042C stands for no Latin letter.
constexpr char kCyrillic[] = "ABVGDEZZIJKLMNOPRSTUFHCCSS?Y?EUY";  // U+0410 to U+042F
constexpr char kLower = 'a' - 'A';

// Gives 0 both outside the table and for a '?', so callers can try one table after another.
char FromTable(char32_t code, char32_t first, const char* table, std::size_t size) {
  if (code < first || code >= first + size) return 0;
  const char letter = table[code - first];
  return letter == '?' ? 0 : letter;
}

char GreekOrCyrillic(char32_t code) {
  if (char c = FromTable(code, 0x0391, kGreek, sizeof kGreek - 1)) return c;
  // The capitals' table serves the small letters too: U+03C0 is place 15, 'P', and adding kLower
  // (32) gives 'p'.
  if (char c = FromTable(code, 0x03B1, kGreek, sizeof kGreek - 1)) return static_cast<char>(c + kLower);
  if (char c = FromTable(code, 0x0410, kCyrillic, sizeof kCyrillic - 1)) return c;
  if (char c = FromTable(code, 0x0430, kCyrillic, sizeof kCyrillic - 1)) return static_cast<char>(c + kLower);
  // This letter lies outside the unbroken run from U+0410, so the table cannot reach it.
  if (code == 0x0401) return 'E';  // Ё
  if (code == 0x0451) return 'e';
  return 0;
}

// Letters that no decomposition takes to ASCII.
char LetterWithoutDecomposition(char32_t code) {
  // The result is a single character, so Æ and Œ give only their first letter and ß one s.
  switch (code) {
    case 0x0141: return 'L';  // Ł
    case 0x0142: return 'l';
    case 0x00D8: return 'O';  // Ø
    case 0x00F8: return 'o';
    case 0x00DF: return 's';  // ß
    case 0x0110: return 'D';  // Đ
    case 0x0111: return 'd';
    case 0x0131: return 'i';  // ı
    case 0x00C6: return 'A';  // Æ
    case 0x00E6: return 'a';
    case 0x0152: return 'O';  // Œ
    case 0x0153: return 'o';
    case 0x00D0: return 'D';  // Ð
    case 0x00F0: return 'd';
    case 0x00DE: return 'T';  // Þ
    case 0x00FE: return 't';
    case 0x0406: return 'I';  // Ukrainian І
    case 0x0456: return 'i';
    case 0x0404: return 'E';  // Є
    case 0x0454: return 'e';
    case 0x0490: return 'G';  // Ґ
    case 0x0491: return 'g';
    default: return 0;
  }
}

}  // namespace

char PlainLetterOf(char32_t code) {
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  if (char c = LetterWithoutDecomposition(code)) return c;
  if (char c = GreekOrCyrillic(code)) return c;
  utf8proc_int32_t decomposed[8];
  int last_boundclass = 0;
  const utf8proc_ssize_t length =
      utf8proc_decompose_char(static_cast<utf8proc_int32_t>(code), decomposed, 8,
                              static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT), &last_boundclass);
  // A negative length is an error, and one above 8 means that the buffer was too small: U+FDFA,
  // for one, decomposes into 18 code points. Neither leaves a usable first entry.
  if (length <= 0 || length > 8) return 0;
  const auto first = static_cast<char32_t>(decomposed[0]);
  if (first >= 0x20 && first < 0x7F) return static_cast<char>(first);
  // A base that is not ASCII goes through the tables in a second round: U+03AC decomposes to
  // U+03B1 and an accent, and U+03B1 gives 'a'. A code point that decomposes to itself ends the
  // recursion with 0.
  return first != code ? PlainLetterOf(first) : 0;
}

std::string Utf8Of(char32_t code) {
  // Four bytes hold the longest UTF-8 form. For a value above U+10FFFF utf8proc writes nothing and
  // returns 0, which gives an empty string.
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code), bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

// Replacements can be longer than what they replace, so byte offsets into `text` do not hold in
// the result.
std::string AsShown(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    const char32_t code = CodeAt(text.substr(at), length);
    if (code < 0x20 || code == 0x7F) {
      shown += Cp437Glyph(static_cast<unsigned char>(code));
    } else if (code >= 0x80 && code < 0xA0) {
      // U+0080 to U+009F are control codes that a terminal may act on, so none of them is passed
      // through.
      shown += "\uFFFD";
    } else {
      shown += text.substr(at, length);
    }
    at += length;
  }
  return shown;
}

std::string FromCp437(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  std::string text;
  // Two bytes for each one is only a starting size: box-drawing glyphs take three, and the string
  // then grows.
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += Cp437Glyph(byte);
    }
  }
  return text;
}

namespace {

// Whether composing could change the text: a combining mark, a character
// that composition leaves decomposed (a singleton such as the ohm sign), or
// a Hangul jamo. Most lines of a file hold none, and are already composed.
bool MayCompose(std::string_view valid) {
  for (std::size_t at = 0; at < valid.size();) {
    std::size_t length = 0;
    const char32_t code = CodeAt(valid.substr(at), length);
    at += length;
    if (code < 0x300) continue;
    const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(code));
    // Jamo have combining class 0, so only their ranges tell them apart. They do compose: U+1112,
    // U+1161 and U+11AB become the one syllable U+D55C.
    const bool jamo = (code >= 0x1100 && code <= 0x11FF) || (code >= 0xA960 && code <= 0xA97F) ||
                      (code >= 0xD7B0 && code <= 0xD7FF);
    if (property->combining_class != 0 || property->comp_exclusion || jamo) return true;
  }
  return false;
}

}  // namespace

std::string ComposedNfc(std::string_view valid) {
  if (IsAscii(valid) || !MayCompose(valid)) return std::string(valid);
  utf8proc_uint8_t* composed = nullptr;
  // The length is passed and UTF8PROC_NULLTERM is not set, so a NUL inside the text does not end
  // it. utf8proc allocates the result with malloc, and it is freed here once copied.
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()), static_cast<utf8proc_ssize_t>(valid.size()),
                   &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // When utf8proc fails, the text comes back as it was, and there is no buffer to free.
  if (length < 0) return std::string(valid);
  std::string text(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(length));
  std::free(composed);
  return text;
}

std::string FromUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  std::string valid;
  valid.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const Utf8Character character = lead < 0x80 ? Utf8Character{lead, 1} : DecodeUtf8(bytes.substr(at));
    if (character.length == 0) {
      // Only the one bad byte is replaced, and the next is tried afresh: C3 41 gives the glyph of
      // C3, then "A".
      valid += Cp437Glyph(lead);
      ++at;
      continue;
    }
    if (!IsFormatControl(character.code)) valid += bytes.substr(at, character.length);
    at += character.length;
  }
  // Composing comes last because a dropped control can bring a letter and its mark together: "e",
  // U+200E, U+0301 becomes é.
  return ComposedNfc(valid);
}

std::size_t DroppedAtFront(std::string_view bytes, bool& cut) {
  std::size_t at = 0;
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0x80) {
    const Utf8Character character = DecodeUtf8(bytes.substr(at));
    if (character.length == 0) {
      // Here the front ends in something undecodable; it is cut only if its lead byte asks for
      // more bytes than are left. EF BB alone returns 0 with `cut` set, as a byte-order mark may
      // follow.
      cut = Utf8LengthAfterLead(static_cast<unsigned char>(bytes[at])) > bytes.size() - at;
      return at;
    }
    if (!IsFormatControl(character.code)) break;
    at += character.length;
  }
  // Reached at the end of the dropped characters: `cut` is true if they fill all of `bytes`, or if
  // it is empty, since more may follow. EF BB BF 41 returns 3 with `cut` false.
  cut = at == bytes.size();
  return at;
}

}  // namespace greetpad::unicode
