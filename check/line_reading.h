// Reading a data file for the checker: every line with the programs' own
// reader, and what the bytes tell beyond the lines. Lines that cannot matter
// one by one are passed through the blocks with their bytes counted, and a
// line repeated again and again is passed as a run: a file of any size and
// shape is read in flat memory and about the time the page cache takes.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "check/check.h"
#include "check/encoding.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/toolkit/byte_search.h"
#include "platform/toolkit/text_file.h"

namespace greetpad {

// Places in a file of one kind, by line and column: the first of them kept,
// the rest counted, and the last.
struct Places {
  std::vector<std::pair<std::size_t, std::size_t>> first;
  std::size_t more = 0;
  std::pair<std::size_t, std::size_t> last;
  void Note(std::size_t line, std::size_t column);
  // The same place on `count` lines from `line`.
  void NoteRun(std::size_t line, std::size_t count, std::size_t column);
};

// What the reader's line shapes and the raw bytes tell beyond the lines: the
// kinds of line end, a Ctrl-Z before the physical end, lines too long to be
// read whole, tabs and blanks at the ends of lines, stray controls, and
// whether the file is written in UTF-8.
struct ByteFacts {
  Places tabs;             // each tab
  Places trailing_blanks;  // each line with blanks or tabs after its text: its last one
  std::map<char32_t, Places> stray_controls;  // by the control's code
  std::size_t cr_lf = 0, lone_cr = 0, lone_lf = 0;
  std::size_t first_lone_lf_line = 0;
  std::size_t ctrl_z_line = 0, bytes_after_ctrl_z = 0;
  std::vector<std::pair<std::size_t, std::size_t>> long_lines;  // line, length: the first of them
  std::size_t more_long_lines = 0;
  std::pair<std::size_t, std::size_t> last_long_line;
  Utf8Finding utf8;
  // How the programs read the file, from its first block.
  bool read_as_utf8 = false, line_feed_ends = false;
  bool utf16 = false;  // its first bytes are UTF-16's
};

// The facts of lines that are passed unread, from their raw bytes, line ends
// included: sixteen bytes at a time where they hold nothing but short lines,
// else a byte at a time.
class PassedBytes {
 public:
  PassedBytes(ByteFacts& facts, Utf8Detector& detector, std::size_t longest_kept)
      : facts_(facts), detector_(detector), longest_kept_(longest_kept) {}

  // The next lines passed begin with line `number`.
  void StartAt(std::size_t number) { number_ = number; }
  void Take(std::string_view bytes);
  // The walk has stopped at a line start or the end of the file; true when
  // it ended inside a line (at a Ctrl-Z or the physical end).
  bool Stop();
  // Lines longer than `longest_kept`, by number and length as read.
  std::vector<std::pair<std::size_t, std::size_t>> over_limit;

 private:
  void TakeByte(char c);
  void EndOfText();
  bool TakeSixteen(std::string_view bytes, std::size_t& at);
  void EndLine();

  ByteFacts& facts_;
  Utf8Detector& detector_;
  std::size_t longest_kept_;
  std::size_t number_ = 1, length_ = 0;
  bool after_cr_ = false, detecting_ = false;
  char last_ = '\0';  // of the line so far
};

// How ReadLines may pass lines without reading them whole, while `wanted`
// says so: lines that do not begin with a byte of `read_whole` (`passed`
// gets the number of the first and how many), and the same line again and
// again after one read whole that `may_repeat` allows (`repeated` gets them).
struct LinePassing {
  FirstBytes read_whole;
  std::function<bool()> wanted;
  std::function<void(std::size_t first, std::size_t count, const PassedBytes& bytes)> passed;
  std::size_t longest_kept = TextFile::kLongestLine;
  std::function<bool(const Text& line)> may_repeat = [](const Text&) { return false; };
  std::function<void(std::size_t first, std::size_t count, const Text& line)> repeated = [](std::size_t, std::size_t,
                                                                                           const Text&) {};
  // Where set, a short line of printable ASCII taken straight from the file
  // goes here instead of to ReadLines' `take`, with no text built for it:
  // its width is its size.
  std::function<void(std::size_t number, std::string_view line)> take_plain = nullptr;
};

// Reads every line with the programs' reader, once, handing each read whole
// to `take`; false when the file cannot be opened or read, with the error
// number and its reason in the report.
bool ReadLines(Files& files, std::string_view name, FileReport& report, ByteFacts& facts,
               const LinePassing& passing, const std::function<void(std::size_t, const Text&)>& take);

}  // namespace greetpad
