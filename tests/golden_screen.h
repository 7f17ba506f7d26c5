// Golden screens: what a run leaves on the 80x25 screen (every glyph and
// attribute, the cursor) and its exit status, written as text so that a
// change reads as a diff. The files stand in tests/golden; after a wanted
// change, scripts/update-golden writes them anew.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/cp437.h"
#include "core/profile.h"
#include "platform/machine.h"
#include "platform/memory/memory_machine.h"
#include "run/run_sequence.h"

namespace greetpad::testing {

struct ScreenImage {
  static constexpr int kWidth = CellScreen::kWidth;
  static constexpr int kHeight = CellScreen::kHeight;

  std::array<std::string, kWidth * kHeight> glyphs;  // each cell's glyph, UTF-8
  std::array<Attribute, kWidth * kHeight> attributes{};
  int cursor_column = 0, cursor_row = 0;
  bool cursor_visible = false;
  int status = -1;

  std::string& Glyph(int column, int row) { return glyphs[(row - 1) * kWidth + column - 1]; }
  const std::string& Glyph(int column, int row) const { return glyphs[(row - 1) * kWidth + column - 1]; }
  Attribute& AttributeAt(int column, int row) { return attributes[(row - 1) * kWidth + column - 1]; }
  Attribute AttributeAt(int column, int row) const { return attributes[(row - 1) * kWidth + column - 1]; }
};

// The golden runs: the shipped sample files in the working directory, this
// date and time (the draw's seed and the slogan are the clock's), and for
// the programs that wait, a space as the key. The clock stands still, so
// that every reading of it is the same in memory and under a pty.
constexpr CalendarDate kGoldenDate{2026, 12, 22};
constexpr TimeOfDay kGoldenClock{9, 15, 30, 0};
constexpr const char* kGoldenFaketime = "2026-12-22 09:15:30";  // the same moment, frozen

inline std::string ExampleBytes(const std::string& name) {
  std::ifstream in(std::string(GREETPAD_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline ScreenImage ImageOf(const CellScreen& screen) {
  ScreenImage image;
  for (int row = 1; row <= ScreenImage::kHeight; ++row) {
    for (int column = 1; column <= ScreenImage::kWidth; ++column) {
      const Cell cell = screen.At(column, row);
      image.Glyph(column, row) = GlyphOf(cell.character);
      image.AttributeAt(column, row) = cell.attribute;
    }
  }
  return image;
}

// A row's attributes as runs of columns: "1-80 1F" for a row of white on blue.
inline std::string AttributeRuns(const ScreenImage& image, int row) {
  std::string runs;
  for (int from = 1; from <= ScreenImage::kWidth;) {
    int to = from;
    while (to < ScreenImage::kWidth && image.AttributeAt(to + 1, row) == image.AttributeAt(from, row)) ++to;
    char run[24];
    std::snprintf(run, sizeof run, "%s%d-%d %02X", runs.empty() ? "" : ", ", from, to,
                  image.AttributeAt(from, row));
    runs += run;
    from = to + 1;
  }
  return runs;
}

inline std::string Render(const ScreenImage& image) {
  std::ostringstream text;
  text << "exit status " << image.status << "\n"
       << "cursor at column " << image.cursor_column << ", row " << image.cursor_row << ", "
       << (image.cursor_visible ? "shown" : "hidden") << "\n"
       << "screen:\n";
  for (int row = 1; row <= ScreenImage::kHeight; ++row) {
    text << (row < 10 ? "0" : "") << row << " |";
    for (int column = 1; column <= ScreenImage::kWidth; ++column) text << image.Glyph(column, row);
    text << "|\n";
  }
  text << "attributes (columns and background * 16 + foreground, in hex):\n";
  for (int row = 1; row <= ScreenImage::kHeight; ++row) {
    text << (row < 10 ? "0" : "") << row << " " << AttributeRuns(image, row) << "\n";
  }
  return text.str();
}

// A machine at the golden moment with the program's sample file.
inline void SetUpGoldenRun(MemoryMachine& machine, const VariantProfile& profile) {
  machine.SetDate(kGoldenDate);
  machine.FreezeClock(kGoldenClock);
  if (ReadsDataFile(profile.SourceKind)) {
    const std::string name(profile.DataFileName);
    machine.AddFile(name, ExampleBytes(name));
  }
}

inline ScreenImage GoldenRunInMemory(const VariantProfile& profile) {
  MemoryMachine machine;
  SetUpGoldenRun(machine, profile);
  if (profile.ISTRIVIA) machine.AddKey(' ');
  const int status = RunSequence(profile, machine);
  ScreenImage image = ImageOf(machine.ShownScreen());
  image.status = status;
  image.cursor_column = machine.ShownCursor().column;
  image.cursor_row = machine.ShownCursor().row;
  image.cursor_visible = machine.ShownCursor().visible;
  return image;
}

inline std::string GoldenPath(const std::string& name) { return std::string(GREETPAD_GOLDEN_DIR) + "/" + name + ".txt"; }

inline bool UpdatingGoldens() {
  const char* update = std::getenv("GREETPAD_UPDATE_GOLDEN");
  return update != nullptr && *update != '\0';
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The lines that differ, numbered as in the golden file.
inline std::string LineDiff(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = SplitLines(expected), got = SplitLines(actual);
  std::string diff;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string* a = i < want.size() ? &want[i] : nullptr;
    const std::string* b = i < got.size() ? &got[i] : nullptr;
    if (a && b && *a == *b) continue;
    diff += "line " + std::to_string(i + 1) + ":\n";
    if (a) diff += "  golden: " + *a + "\n";
    if (b) diff += "  shown:  " + *b + "\n";
  }
  return diff;
}

inline std::string ReadGolden(const std::string& name) {
  std::ifstream file(GoldenPath(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Compares a run's screen with its golden file, or writes the file when
// GREETPAD_UPDATE_GOLDEN is set and `may_update`.
inline void ExpectGolden(const std::string& name, const std::string& rendered, bool may_update) {
  if (may_update && UpdatingGoldens()) {
    std::ofstream(GoldenPath(name), std::ios::binary) << rendered;
    return;
  }
  const std::string golden = ReadGolden(name);
  ASSERT_FALSE(golden.empty()) << GoldenPath(name) << " is missing: run scripts/update-golden";
  EXPECT_TRUE(golden == rendered) << name << " differs from its golden screen "
                                  << "(scripts/update-golden writes it anew after a wanted change):\n"
                                  << LineDiff(golden, rendered);
}

}  // namespace greetpad::testing
