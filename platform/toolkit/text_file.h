// The 8-bit text-file reader of the run time.
//
// A line ends at CR, and a LF right after the CR belongs to the line end; a
// LF alone is an ordinary character. Ctrl-Z or the physical end ends the
// file. Only the first 255 characters of a line are kept; the rest of that
// line is skipped. The file is read in large blocks, and a failure stops the
// program through the run time's error stop.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/toolkit/console.h"
#include "platform/text.h"

namespace greetpad {

class TextFile {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  explicit TextFile(Console& console) : console_(console) {}

  // Opens (or reopens at its beginning) the named file in the current directory.
  void Open(std::string_view name);
  bool AtEnd();
  // Reads the next line; at the end of the file the line is empty.
  void ReadLine(Text& line);
  void Close();

 private:
  bool Fill();
  void SkipLineFeedAfterCarriageReturn();

  Console& console_;
  std::unique_ptr<ByteSource> source_;
  std::vector<char> block_ = std::vector<char>(kBlockSize);
  std::size_t position_ = 0, length_ = 0;
  bool ended_ = true;
};

}  // namespace greetpad
