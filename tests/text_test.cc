/*
 * These tests pin down the text helpers: length-bounded strings, padding, trimming and searching,
 * date strings, the code page 437 glyph table and the UTF-8 decoder. Most compare a result with a
 * literal, so each expected value states a boundary rule. The date test sets the day on a
 * MemoryMachine instead of reading a clock. The glyph tests work in two directions: bytes become
 * UTF-8 glyphs, then DecodeUtf8 and Cp437ByteOf take those glyphs back to bytes.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp437.h"
#include "platform/toolkit/dates.h"
#include "platform/memory/memory_machine.h"

namespace greetpad {
namespace {

TEST(Text, KeepsAtMost255CharactersOnAssignmentAndAppend) {
  Text text(std::string(300, 'a'));
  EXPECT_EQ(text.Length(), 255u);
  text = std::string(250, 'b');
  // Appending ten characters to 250 would give 260, so only the first five fit: what was already
  // there stays and the tail of the addition is dropped.
  text += "0123456789";
  EXPECT_EQ(text.Length(), 255u);
  EXPECT_EQ(text.View().substr(250), "01234");
  BoundedText<50> word(std::string(60, 'w'));
  EXPECT_EQ(word.Length(), 50u);
}

TEST(Text, PositionsCountFromOne) {
  const Text text("abc");
  EXPECT_EQ(text.At(1), 'a');
  EXPECT_EQ(text.At(3), 'c');
  // Position 4 is one past the end and position 0 lies before the start; both read as a NUL
  // character.
  EXPECT_EQ(text.At(4), '\0');
  EXPECT_EQ(text.At(0), '\0');
}

struct PadCase {
  std::string text;
  int width;
  std::string centred;
  std::string left_padded;
};

TEST(TextRoutines, CenterAndLeftpad) {
  const PadCase cases[] = {
      {"ab", 6, "  ab  ", "    ab"},
      {"abc", 6, " abc  ", "   abc"},   // the odd blank goes after
      {"abcdef", 6, "abcdef", "abcdef"},
      {"abcdefgh", 6, "abcdefgh", "abcdefgh"},  // longer comes back unchanged
      {"", 3, "   ", "   "},
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(CENTER(c.text, c.width), c.centred) << c.text;
    EXPECT_EQ(LEFTPAD(c.text, c.width), c.left_padded) << c.text;
  }
}

TEST(TextRoutines, TrimDropsCodesUpTo32) {
  EXPECT_EQ(TRIM(" \t*\x01 "), "*");
  EXPECT_EQ(TRIMTRAIL("  text \t\r\x1f"), "  text");
  // The explicit length of 2 keeps the NUL in the argument; built from the literal alone, the
  // string would end before it.
  EXPECT_EQ(TRIMTRAIL(std::string("a\0", 2)), "a");
  EXPECT_EQ(TRIM("\x7f"), "\x7f");  // DEL is above 32 and stays
  EXPECT_EQ(TRIM(""), "");
}

TEST(TextRoutines, PosFindsTheFirstOccurrenceFromOne) {
  EXPECT_EQ(Pos("Digital", "Digitally"), 1u);
  EXPECT_EQ(Pos("ally", "Digitally"), 6u);
  EXPECT_EQ(Pos("digital", "Digitally"), 0u);  // case-sensitive
  EXPECT_EQ(Pos("", "abc"), 0u);
}

TEST(TextRoutines, TodayStringFillsWithZeros) {
  MemoryMachine machine;
  // A one-digit month and day show the filling: 2 and 9 become "02" and "09".
  machine.SetDate({2024, 2, 9});
  EXPECT_EQ(TODAYSTRING(machine, "mmdd"), "0209");
  machine.SetDate({2026, 12, 22});
  EXPECT_EQ(TODAYSTRING(machine, "mmdd"), "1222");
  EXPECT_EQ(TODAYSTRING(machine, "dd/mm/yyyy"), "22/12/2026");
}

// Decodes one UTF-8 code point; -1 when the bytes are not exactly one.
long SingleCodePoint(std::string_view bytes) {
  // The first byte is read before the size is checked, so the argument must not be empty.
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  // The lead byte gives the length: 110xxxxx starts two bytes and 1110xxxx three. Four-byte leads
  // count as length 0 and so return -1.
  std::size_t length = b0 < 0x80 ? 1 : b0 >> 5 == 6 ? 2 : b0 >> 4 == 14 ? 3 : 0;
  if (length == 0 || bytes.size() != length) return -1;
  long code = length == 1 ? b0 : length == 2 ? b0 & 0x1F : b0 & 0x0F;
  // Each further byte adds six bits. For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives 0xE9.
  for (std::size_t i = 1; i < length; ++i) code = code << 6 | (bytes[i] & 0x3F);
  return code;
}

TEST(Cp437, EveryByteIsOnePrintableGlyph) {
  std::set<long> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const long code = SingleCodePoint(Cp437Glyph(static_cast<unsigned char>(byte)));
    ASSERT_GE(code, 0x20) << byte;
    // DEL and the control codes 0x80 to 0x9F would pass the lower bound above, so they are ruled
    // out separately.
    EXPECT_FALSE(code >= 0x7F && code < 0xA0) << byte;
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 255u);  // byte 0 shows as a blank, like byte 32
}

TEST(Cp437, WellKnownGlyphs) {
  const std::pair<int, std::string_view> cases[] = {
      {0x01, "\u263A"}, {0x03, "\u2665"}, {0x7F, "\u2302"}, {0x82, "\u00E9"}, {0xB0, "\u2591"},
      {0xBA, "\u2551"}, {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xDB, "\u2588"}, {0xDF, "\u2580"},
      {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {'A', "A"}, {'~', "~"},
  };
  for (const auto& [byte, glyph] : cases) EXPECT_EQ(Cp437Glyph(byte), glyph) << byte;
}

}  // namespace
}  // namespace greetpad

namespace greetpad {
namespace {

// Every glyph maps back to its byte, and ASCII to itself.
TEST(Cp437, EveryGlyphMapsBackToItsByte) {
  // Starts at 1 because bytes 0 and 32 share the blank, which can map back to only one of them.
  for (int byte = 1; byte < 256; ++byte) {
    const Utf8Character glyph = DecodeUtf8(Cp437Glyph(static_cast<unsigned char>(byte)));
    ASSERT_EQ(glyph.length, Cp437Glyph(static_cast<unsigned char>(byte)).size()) << byte;
    EXPECT_EQ(Cp437ByteOf(glyph.code), byte) << byte;
  }
  // A tab character gives byte 9, and so does the glyph that byte 9 is drawn as: two code points
  // lead to the same byte.
  EXPECT_EQ(Cp437ByteOf(U'\t'), '\t');
  EXPECT_EQ(Cp437ByteOf(U'\u00E9'), 0x82);   // é
  EXPECT_EQ(Cp437ByteOf(U'\u00DC'), 0x9A);   // Ü
  EXPECT_EQ(Cp437ByteOf(U'\u20AC'), -1);     // € has no glyph
  EXPECT_EQ(Cp437ByteOf(U'\U0001F600'), -1);
}

TEST(Utf8, DecodesValidCharactersAndRefusesTheRest) {
  // A length of 0 means refusal. U+FFFD is listed as valid with length 3, so a replacement
  // character really present in the input is not taken for an error.
  const struct {
    std::string bytes;
    char32_t code;
    std::size_t length;
  } cases[] = {
      {"A", U'A', 1},           {"\xC3\xA9", U'\u00E9', 2}, {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4}, {"\xE0\xA4\x85", U'\u0905', 3}, {"\xDF\xBF", U'\u07FF', 2},
      {"\xEF\xBF\xBD", U'\uFFFD', 3},
      {"\x82", 0, 0},          // a continuation byte alone
      {"\xC3", 0, 0},          // cut short
      {"\xC0\x80", 0, 0},      // overlong
      {"\xE0\x80\x80", 0, 0},  // overlong
      {"\xED\xA0\x80", 0, 0},  // a surrogate
      {"\xF5\x80\x80\x80", 0, 0}, {"\xFF", 0, 0}, {"\xC3(", 0, 0},
  };
  for (const auto& c : cases) {
    const Utf8Character decoded = DecodeUtf8(c.bytes);
    EXPECT_EQ(decoded.length, c.length) << c.bytes;
    // The code is compared only for accepted input; for a refusal the length alone is checked.
    if (c.length > 0) {
      EXPECT_EQ(decoded.code, c.code) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace greetpad
