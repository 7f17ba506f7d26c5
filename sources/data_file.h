// A data file as a run reads it: the text-file reader, with a failure to
// open or read the file ending the run through the run time's error stop.
#pragma once

#include <string_view>

#include "platform/toolkit/console.h"
#include "platform/toolkit/text_file.h"

namespace greetpad {

class DataFile {
 public:
  explicit DataFile(Console& console) : console_(console), file_(console.machine().files) {}

  void Open(std::string_view name) {
    file_.Open(name);
    StopOnError();
  }
  bool AtEnd() { return Checked(file_.AtEnd()); }
  void ReadLine(Text& line) {
    file_.ReadLine(line);
    StopOnError();
  }
  void ReadLine(Text& line, LineShape& shape, const TextFile::RawBytes& raw) {
    file_.ReadLine(line, shape, raw);
    StopOnError();
  }
  bool SkipToLineStartingWith(std::string_view prefix) { return Checked(file_.SkipToLineStartingWith(prefix)); }
  std::size_t SkipLines(std::size_t most, FirstBytes stops) { return Checked(file_.SkipLines(most, stops)); }
  bool LinesAheadWithout(std::size_t most, FirstBytes stops) const { return file_.LinesAheadWithout(most, stops); }
  std::size_t SkipRepeats(std::string_view text, LineEnd end) { return Checked(file_.SkipRepeats(text, end)); }
  void Close() { file_.Close(); }
  FileIdentity Identity() const { return file_.Identity(); }

 private:
  template <typename Value>
  Value Checked(Value value) {
    StopOnError();
    return value;
  }
  void StopOnError() {
    if (file_.Error()) RunTimeError(console_, file_.Error().number);
  }

  Console& console_;
  TextFile file_;
};

}  // namespace greetpad
