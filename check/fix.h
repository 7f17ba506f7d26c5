// greetpad-check --fix: a data file's bytes in the format the programs read.
//
// UTF-8 stays UTF-8, composed (NFC); with `to_cp437` it becomes code page
// 437. A lone LF or a lone CR becomes CR LF, a byte-order mark is dropped, a
// tab becomes the blanks to the next stop of every 8 columns, the blanks
// and tabs at the end of a line are dropped, and so are the stray controls
// (check/stray_controls.h): a backspace steps back a column as a printer
// does, so an overstruck letter is one letter (an underline yields to the
// letter, else the one struck last stays), and an escape goes with the
// control sequence it begins. Nothing else changes.
// A file in code page 437 keeps its bytes above 127. Written as code page
// 437, no character becomes a byte that ends a line or the file or starts
// a control (0x00, 0x09, 0x0A, 0x0D, 0x1A, 0x1B): such a character has no
// code page 437 form here. The bytes are taken in pieces of any size, and
// a line at a time is held: a file of any size is fixed in the memory of
// its longest line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace greetpad {

// A character that keeps the file from being rewritten: one without a code
// page 437 form, or a byte that is no UTF-8 in a file taken as UTF-8.
struct Unmappable {
  std::size_t line = 0, column = 0;  // from 1, counted in characters
  std::string character;             // its UTF-8 bytes, or the invalid byte
  bool invalid = false;              // not UTF-8 at all
};

// A character without a code page 437 form written in its plain form.
struct Replacement {
  std::size_t line = 0, column = 0;
  std::string character, plain;  // UTF-8, and the ASCII written for it
};

// The usual plain form of a character without a code page 437 form (" for
// the typographic quotes, - for the dashes, ... for the ellipsis, EUR for
// the euro sign, and iconv's transliteration for the rest); empty where it
// has none.
std::string PlainForm(std::string_view utf8_character);

// A line as a printer strikes it: each column's character, and the column
// where the next is struck. A backspace steps back, as far as kReach
// columns behind the line's last at least; what is struck over a column takes it, but an
// underline yields to a letter and a blank strikes nothing. Struck over is
// rare: that column is spliced into the row.
class StruckLine {
 public:
  static constexpr std::size_t kReach = 1 << 16;

  void Clear();
  std::size_t Cursor() const { return cursor_; }
  void Back() { cursor_ -= cursor_ > first_ ? 1 : 0; }
  void Blanks(std::size_t count);
  void Strike(std::string_view form);
  // A mark that joins the character before it.
  void Join(std::string_view mark);
  // The row without the blanks after its text.
  std::string_view Trimmed() const;
  bool EndsInBlanks() const { return !row_.empty() && row_.back() == ' '; }

 private:
  std::size_t Columns() const { return first_ + starts_.size(); }
  // Where a column ends in the row (the one before the first kept too).
  std::size_t End(std::size_t column) const {
    const std::size_t next = column + 1 - first_;
    return next < starts_.size() ? starts_[next] : row_.size();
  }
  void Append(std::string_view form);
  void Splice(std::size_t at, std::size_t length, std::string_view form, std::size_t first_after);

  std::string row_;
  std::vector<std::size_t> starts_;  // where each column from `first_` on begins in the row
  std::size_t first_ = 0, cursor_ = 0;
};

class DataFileFixer {
 public:
  // At most this many unmappable characters and replacements are kept; all are counted.
  static constexpr std::size_t kKeptUnmappable = 100;

  // With `to_cp437`, UTF-8 is written in code page 437; with `transliterate`
  // too, a character without a code page 437 form is written in its plain
  // form where it has one.
  explicit DataFileFixer(bool utf8, bool to_cp437 = false, bool transliterate = false)
      : utf8_(utf8), to_cp437_(to_cp437), transliterate_(transliterate) {}

  // Takes the file's next bytes and appends what is fixed of them to `out`.
  void Take(std::string_view bytes, std::string& out);
  // After the last bytes.
  void Finish(std::string& out);

  bool Utf8() const { return utf8_; }
  // The fixed bytes differ from the file's.
  bool Changed() const { return changed_; }
  const std::vector<Unmappable>& KeptUnmappable() const { return unmappable_; }
  std::size_t UnmappableCount() const { return unmappable_count_; }
  const std::vector<Replacement>& KeptReplacements() const { return replacements_; }
  std::size_t ReplacementCount() const { return replacement_count_; }
  std::size_t TabsExpanded() const { return tabs_expanded_; }
  std::size_t ControlsDropped() const { return controls_dropped_; }
  // Where the text taken so far ends: its line, and the characters on it.
  std::size_t Line() const { return line_; }
  std::size_t Column() const { return column_; }
  std::size_t LinesTrimmed() const { return lines_trimmed_; }

 private:
  std::size_t Step(std::string_view bytes, std::size_t at, bool last, std::string& out);
  void FlushLine(std::string& out);
  std::string ValidUtf8Line();
  std::string TakeLineText();
  void StrikeLine(std::string_view text);
  void PutCharacter(std::string_view character);
  std::string OutputForm(std::string_view text);
  void Refuse(std::string_view character, bool invalid);
  std::size_t SkipControl(std::string_view line, std::size_t at);
  void EndLine(std::string& out);

  bool utf8_, to_cp437_, transliterate_;
  std::string line_bytes_;  // the line's bytes, taken whole
  bool changed_ = false, at_start_ = true;
  std::vector<Replacement> replacements_;
  std::size_t replacement_count_ = 0;
  std::string carry_;  // bytes that need the next ones to be understood
  std::size_t line_ = 1, column_ = 0;  // column_ in the file's characters
  StruckLine struck_;  // the fixed line
  std::size_t tabs_expanded_ = 0, lines_trimmed_ = 0, controls_dropped_ = 0;
  std::vector<Unmappable> unmappable_;
  std::size_t unmappable_count_ = 0;
};

// The whole file at once, for the tests and the fuzz target.
struct FixedFile {
  std::string bytes;
  bool utf8 = false;
  bool changed = false;
  std::size_t tabs_expanded = 0, lines_trimmed = 0, controls_dropped = 0;
  std::vector<Unmappable> unmappable;
};

// Whether bytes are UTF-8 as the checker sees it: bytes above 127, all of
// them forming valid UTF-8 characters (a byte-order mark is one).
bool LooksLikeUtf8(std::string_view bytes);

FixedFile FixDataFile(std::string_view bytes, bool to_cp437 = false);

// Whether bytes are UTF-16: they begin with its byte-order mark, or every
// other byte of their first ones is NUL.
bool LooksLikeUtf16(std::string_view first_bytes);

}  // namespace greetpad
