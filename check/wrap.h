// greetpad-check --fix --wrap: a record file's item lines that the window
// would cut, broken at the blanks between words into lines that fit.
//
// It takes the fixed file (CR LF lines) and passes it on a record at a
// time. Only a record with an item line longer than the limit changes: each
// such line is broken before the last word that would not fit, the lines
// after the first starting with its blanks, and the blanks at the break
// dropped; the other lines stay as they are. A record that would then have
// more lines than the window shows, or that holds a word longer than a
// line, is passed on as it was and told. Lines after a Ctrl-Z, which the
// programs never read, pass unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace greetpad {

struct UnwrappedRecord {
  std::size_t first_line = 0;  // from 1
  std::size_t lines = 0;       // that it would have: 0 for a word too long
};

class RecordWrapper {
 public:
  static constexpr std::size_t kKeptUnwrapped = 100;

  // `limit` in cells; `utf8` tells how the lines are measured.
  RecordWrapper(std::size_t limit, bool utf8) : limit_(limit), utf8_(utf8) {}

  void Take(std::string_view bytes, std::string& out);
  void Finish(std::string& out);

  std::size_t RecordsWrapped() const { return wrapped_; }
  const std::vector<UnwrappedRecord>& KeptUnwrapped() const { return unwrapped_; }
  std::size_t UnwrappedCount() const { return unwrapped_count_; }

 private:
  void TakeLine(std::string_view line, std::string& out);
  void FlushRecord(std::string& out);
  void PassRecord(std::string& out);
  void Unwrapped(std::size_t lines, std::string& out);
  std::size_t Cells(std::string_view text) const;
  // The line broken to the limit, or none where a word is longer than it.
  bool Broken(std::string_view line, std::vector<std::string>& pieces) const;

  std::size_t limit_;
  bool utf8_;
  std::string partial_;                // a line whose end has not come yet
  std::vector<std::string> record_;    // the record's lines so far, with their ends
  std::size_t record_bytes_ = 0;
  std::size_t line_ = 0, first_line_ = 1;  // the line taken last, the record's first
  bool passing_ = false;  // the record is too large to hold: passed as it comes
  bool after_end_ = false;
  std::size_t wrapped_ = 0, unwrapped_count_ = 0;
  std::vector<UnwrappedRecord> unwrapped_;
};

}  // namespace greetpad
