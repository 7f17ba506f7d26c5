// The 8-bit text-file reader of the run time.
//
// A line ends at CR, and a LF right after the CR belongs to the line end; a
// LF alone is an ordinary character. Ctrl-Z or the physical end ends the
// file. Only the first 255 characters of a line are kept; the rest of that
// line is skipped. The file is read in large blocks. A failure to open or
// read the file is kept, and the file reads as ended from there: the caller
// asks Error() and decides what the failure means.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/toolkit/byte_search.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace greetpad {

// How a line ended.
enum class LineEnd { kCarriageReturn, kCarriageReturnLineFeed, kCtrlZ, kPhysicalEnd };

// What a line was before it was cut: its length and how it ended.
struct LineShape {
  std::size_t length = 0;
  LineEnd end = LineEnd::kPhysicalEnd;
};

class TextFile {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;
  // The longest line kept; the rest of a line is skipped.
  static constexpr std::size_t kLongestLine = Text::kCapacity;
  // The byte that ends the file wherever it stands.
  static constexpr char kEndOfFileByte = '\x1A';
  // Every byte of a line, in pieces, the skipped ones included.
  using RawBytes = std::function<void(std::string_view)>;

  explicit TextFile(Files& files) : files_(files) {}

  // Opens (or reopens at its beginning) the named file; false when it
  // cannot be opened.
  bool Open(std::string_view name);
  // The failure of the open, or of a read since: the first one, kept until
  // the next open. None while all is well.
  const FileError& Error() const { return error_; }
  bool AtEnd();
  // Reads the next line; at the end of the file the line is empty.
  void ReadLine(Text& line);
  // The same, telling the line's shape and handing every byte of it to `raw`.
  void ReadLine(Text& line, LineShape& shape, const RawBytes& raw);
  // Moves to the start of the next line that begins with `prefix` (not
  // empty, without CR or LF), reading past the lines before it as ReadLine
  // would; false at the end of the file. The search runs through the
  // blocks rather than line by line.
  bool SkipToLineStartingWith(std::string_view prefix);
  // Reads past up to `most` whole lines, as ReadLine would, and stops before
  // the first line that begins with a byte of `stops`; returns how many it
  // read past. The search runs through the blocks rather than line by line.
  // `raw` (if any) gets every byte passed, line ends included.
  std::size_t SkipLines(std::size_t most, FirstBytes stops, const RawBytes* raw = nullptr);
  // Whether the next `most` lines are all there in the block already and
  // none of them begins with a byte of `stops`; nothing is read.
  bool LinesAheadWithout(std::size_t most, FirstBytes stops) const;
  // Reads past the lines that follow while each is exactly `text` (at most
  // 255 bytes) with the line end `end` (CR LF or CR); returns how many. Long
  // runs of one line are compared a few kilobytes at a time.
  std::size_t SkipRepeats(std::string_view text, LineEnd end);
  // After a Ctrl-Z ended the file: reads on to the physical end and counts
  // the bytes that were never read as lines.
  std::size_t CountBytesAfterEnd();
  void Close();
  // The open file's identity at its open.
  FileIdentity Identity() const { return source_ ? source_->Identity() : FileIdentity{}; }

 private:
  void Read(Text& line, LineShape* shape, const RawBytes* raw);
  bool Fill();
  bool Refill(std::size_t keep);
  char ByteBefore(std::size_t offset, std::size_t back) const;
  bool AtLineStart(std::size_t offset) const;
  bool SkipLineFeedAfterCarriageReturn();
  void FailRead(long error);

  Files& files_;
  FileError error_;
  std::unique_ptr<ByteSource> source_;
  // Left unset: a small file's run touches only the pages that its bytes fill.
  std::unique_ptr<char[]> block_{new char[kBlockSize]};
  std::size_t position_ = 0, length_ = 0;
  bool ended_ = true;
  // The two bytes before the block, which tell whether its first bytes start a line.
  char before_[2] = {'\r', '\n'};
};

// Reads a whole small file (a settings file) into `bytes`. A file larger
// than `most` bytes is not read: error 8 with that reason.
FileError ReadSmallFile(Files& files, std::string_view name, std::size_t most, std::string& bytes);

}  // namespace greetpad
