/*
 * Turns a displayed character into one number for a cell and back again. Numbers below
 * kUnicodeBase are code page 437 bytes, those from there are single code points, and those from
 * kClusterBase index a table of longer sequences shared by the whole process. The way back tests
 * these ranges in ascending order, with kWideContinuation picked out first because it also lies
 * above kClusterBase.
 */
#include "platform/cell_screen.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"
#include "platform/unicode.h"

namespace greetpad {
namespace {

// The characters of several code points met so far, by number.
struct Clusters {
  std::vector<std::string> texts;
  std::unordered_map<std::string, CellCharacter> numbers;
};

Clusters& KnownClusters() {
  static Clusters clusters;
  return clusters;
}

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

}  // namespace

CellCharacter CellCharacterOf(std::string_view cluster) {
  const Utf8Character first = DecodeUtf8(cluster);
  // A mark with nothing before it stands on a blank, so that no terminal
  // puts it on the cell before.
  if (first.length > 0 && unicode::IsZeroWidth(first.code)) return CellCharacterOf(" " + std::string(cluster));
  // A single code point takes its code page 437 byte where it has one: é becomes 0x82, while €
  // becomes kUnicodeBase + 0x20AC.
  if (first.length == cluster.size()) {
    if (first.code < 0x80) return first.code;
    if (IsControl(first.code) || first.length == 0) return kUnicodeBase + 0xFFFD;
    const int byte = Cp437ByteOf(first.code);
    return byte >= 0 ? static_cast<CellCharacter>(byte) : kUnicodeBase + first.code;
  }
  Clusters& clusters = KnownClusters();
  // A full table still finds the sequences it already holds; only new ones become U+FFFD.
  if (kClusterBase + clusters.texts.size() >= kWideContinuation && !clusters.numbers.contains(std::string(cluster))) {
    return kUnicodeBase + 0xFFFD;  // more different characters than a cell can number
  }
  // The number offered is the next free index in texts, so the text must be appended exactly when
  // the insertion succeeds, or GlyphOf would return the wrong one.
  const auto [known, added] =
      clusters.numbers.emplace(std::string(cluster), kClusterBase + static_cast<CellCharacter>(clusters.texts.size()));
  if (added) clusters.texts.emplace_back(cluster);
  return known->second;
}

char PlainFormOf(CellCharacter character) {
  if (character < kUnicodeBase) return Cp437Ascii(static_cast<unsigned char>(character));
  if (character == kWideContinuation) return ' ';
  const std::string glyph = GlyphOf(character);
  const Utf8Character first = DecodeUtf8(glyph);
  // Only the first code point counts, so marks after a letter are dropped.
  const char plain = first.length > 0 ? unicode::PlainLetterOf(first.code) : '\0';
  return plain != '\0' ? plain : '?';
}

std::string GlyphOf(CellCharacter character) {
  if (character < kUnicodeBase) return std::string(Cp437Glyph(static_cast<unsigned char>(character)));
  // The right half adds nothing, so RowText shows a wide character once.
  if (character == kWideContinuation) return "";
  if (character < kClusterBase) return unicode::Utf8Of(character - kUnicodeBase);
  const std::vector<std::string>& texts = KnownClusters().texts;
  const std::size_t number = character - kClusterBase;
  return number < texts.size() ? texts[number] : "?";
}

std::uint64_t CellScreen::NextLineage() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// Rows count from 1, so row 3 starts at index 2 * kWidth; the row must lie on the screen.
bool CellScreen::SameRow(const CellScreen& other, int row) const {
  const auto first = cells_.begin() + (row - 1) * kWidth;
  return std::equal(first, first + kWidth, other.cells_.begin() + (row - 1) * kWidth);
}

std::string CellScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kWidth; ++column) text += GlyphOf(At(column, row).character);
  return text;
}

std::string CellScreen::ToString() const {
  std::string text;
  for (int row = 1; row <= kHeight; ++row) text += RowText(row) + "\n";
  return text;
}

}  // namespace greetpad
