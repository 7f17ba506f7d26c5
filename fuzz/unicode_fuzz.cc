// Any bytes as a data file, read as the programs read it (UTF-8 or code
// page 437, CR or LF line ends): no line is wider than the 255 cells kept
// or, once cut, than its limit; a cut never splits a character; and no cell
// written from it shows a control byte, on a UTF-8 terminal or as its plain
// ASCII form. Fails (aborts) otherwise.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/cp437.h"
#include "platform/memory/memory_machine.h"
#include "platform/toolkit/console.h"
#include "platform/toolkit/text_file.h"
#include "platform/unicode.h"

namespace {

using namespace greetpad;

void Require(bool holds) {
  if (!holds) std::abort();
}

// The text is valid UTF-8 in whole characters, its width as it says.
void RequireWhole(const Text& text, std::size_t most) {
  Require(text.Length() <= most);
  Require(unicode::IsValidUtf8(text.View()));
  Require(unicode::CellsOf(text.View()) == text.Length());
  Require(unicode::BytesWithin(text.View(), text.Length()) == text.View().size());
}

bool IsControlFree(const std::string& glyph) {
  if (!unicode::IsValidUtf8(glyph)) return false;
  for (std::size_t at = 0; at < glyph.size();) {
    const Utf8Character character = DecodeUtf8(std::string_view(glyph).substr(at));
    if (character.length == 0) return false;
    const char32_t code = character.code;
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;
    at += character.length;
  }
  return true;
}

void RequireShownSafely(const CellScreen& screen) {
  for (int row = 1; row <= CellScreen::kHeight; ++row) {
    for (int column = 1; column <= CellScreen::kWidth; ++column) {
      const CellCharacter character = screen.At(column, row).character;
      Require(IsControlFree(GlyphOf(character)));
      const char plain = PlainFormOf(character);
      Require(plain >= 0x20 && plain < 0x7F);
      // A right half always has its left half before it.
      if (character == kWideContinuation) Require(column > 1 && screen.At(column - 1, row).character != kWideContinuation);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t limit = 1 + input.Byte() % 80;
  MemoryMachine machine;
  machine.SetReadChunk(1 + input.Byte() % 64);
  machine.AddFile("F.TXT", input.Rest());
  TextFile file(machine);
  file.Open("F.TXT");
  Console console(machine);
  int row = 1;
  for (int lines = 0; lines < 200 && !file.AtEnd(); ++lines) {
    Text line;
    file.ReadLine(line);
    RequireWhole(line, Text::kCapacity);
    Text cut = line;
    cut.Cut(limit);
    RequireWhole(cut, limit);
    console.FASTWRITE(cut, row, 1 + static_cast<int>(limit) % 40, 0x1F);
    console.GOTOXYABS(1, 1 + (row + 12) % 25);
    console.Write(line);
    row = row % 25 + 1;
  }
  RequireShownSafely(console.screen());
  return 0;
}
