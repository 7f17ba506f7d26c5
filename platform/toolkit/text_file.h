// The text-file reader of the run time.
//
// A line ends at CR, and a LF right after the CR belongs to the line end; a
// LF alone is an ordinary character. A file with no CR in its first block
// (64 KiB, or all of a smaller file) ends its lines at LF instead. Ctrl-Z or
// the physical end ends the file. A file whose first block is UTF-8 with a
// character of two or more bytes in it, or that begins with a UTF-8
// byte-order mark, is read as UTF-8 (the mark dropped, the text composed);
// any other file as code page 437, a byte a character. Lines come out as
// the system's UTF-8 texts; only the first 255 cells of a line are kept and
// the rest of that line is skipped. The file is read in large blocks. A failure to open or
// read the file is kept, and the file reads as ended from there: the caller
// asks Error() and decides what the failure means.
#pragma once

#include <functional>
#include <memory>
#include <string>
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
  // The bytes of a line looked at for its first 255 cells.
  static constexpr std::size_t kLongestLineBytes = 4096;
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
  // the first line that begins with a byte of `stops` as it reads (but it
  // may stop at a line that begins with kilobytes of characters that reading
  // drops); returns how many it read past. The search runs through the blocks rather than line by line.
  // `raw` (if any) gets every byte passed, line ends included.
  std::size_t SkipLines(std::size_t most, FirstBytes stops, const RawBytes* raw = nullptr);
  // Whether the next `most` lines are all there in the block already and
  // none of them begins with a byte of `stops`; nothing is read.
  bool LinesAheadWithout(std::size_t most, FirstBytes stops) const;
  // At a line start of a code page 437 file: whether the line begins with a
  // byte of `stops`, so that SkipLines would pass nothing.
  bool AtStopByte(FirstBytes stops) const {
    return !utf8_ && !ended_ && position_ < length_ && block_[position_] != kEndOfFileByte &&
           IsStopByte(block_[position_], stops);
  }
  // In a code page 437 file, at a line start: reads past the lines that are
  // there whole in the block, each at most `longest` bytes of printable
  // ASCII that do not end in a blank, with the line end CR LF, and that do
  // not begin with a byte of `stops`; returns how many. Such lines tell
  // nothing but their count.
  std::size_t SkipPlainLines(FirstBytes stops, std::size_t longest);
  // In a code page 437 file, reads the next line when it is there whole in
  // the block, at most kLongestLine bytes of printable ASCII and its line
  // end (CR, or CR LF): `bytes` is the line as ReadLine would give it, and
  // stays valid until the next read. False, and nothing read, otherwise.
  bool ReadPlainLine(std::string_view& bytes, LineShape& shape);
  // Reads past the lines that follow while each is exactly `text` (at most
  // 255 bytes) with the line end `end` (CR LF or CR); returns how many. Long
  // runs of one line are compared a few kilobytes at a time.
  std::size_t SkipRepeats(std::string_view text, LineEnd end) { return MayRepeat(text) ? SkipRepeatsOf(text, end) : 0; }
  // False where the next line is told not to be `text` at once, by its first
  // byte: most lines are not repeated.
  bool MayRepeat(std::string_view text) const {
    return text.empty() || position_ + text.size() >= length_ || block_[position_] == text.front();
  }
  // After a Ctrl-Z ended the file: reads on to the physical end and counts
  // the bytes that were never read as lines.
  std::size_t CountBytesAfterEnd();
  void Close();
  // How the file is read, known once its first block is in.
  bool ReadsUtf8() const { return utf8_; }
  bool EndsLinesAtLineFeed() const { return line_feed_ends_; }
  // The first block that tells both.
  static constexpr std::size_t kSniffedBytes = 64 * 1024;
  // The open file's identity at its open.
  FileIdentity Identity() const { return source_ ? source_->Identity() : FileIdentity{}; }

 private:
  void Read(Text& line, LineShape* shape, const RawBytes* raw);
  // Whether a byte is there to read, reading the next block where needed:
  // inline, as every line asks.
  bool Fill() { return !ended_ && (position_ < length_ || RefillWhileEmpty()); }
  bool RefillWhileEmpty();
  std::size_t SkipRepeatsOf(std::string_view text, LineEnd end);
  bool Refill(std::size_t keep);
  enum class LineStart { kStop, kPass, kUnknown };
  FirstBytes StopsAsRead(FirstBytes stops) const;
  LineStart StopAsRead(std::size_t offset, FirstBytes stops) const;
  char ByteBefore(std::size_t offset, std::size_t back) const;
  bool AtLineStart(std::size_t offset) const;
  bool SkipLineFeedAfterCarriageReturn();
  void FailRead(long error);
  void LearnTheFormat();
  void LineFeedsToCarriageReturns(std::size_t from);

  Files& files_;
  FileError error_;
  std::unique_ptr<ByteSource> source_;
  // Left unset: a small file's run touches only the pages that its bytes fill.
  // Sixteen bytes after the block may be read, not used.
  static constexpr std::size_t kRoomAfterBlock = 16;
  std::unique_ptr<char[]> block_{new char[kBlockSize + kRoomAfterBlock]};
  std::size_t position_ = 0, length_ = 0;
  bool ended_ = true;
  // The two bytes before the block, which tell whether its first bytes start a line.
  char before_[2] = {'\r', '\n'};
  bool first_block_ = true;
  long pending_failure_ = 0;  // a read that failed after the first block's first bytes
  bool utf8_ = false;
  bool line_feed_ends_ = false;
  bool read_to_end_ = false;  // a read has found the end of the file
  char last_read_ = '\0';  // the last byte read, before any LF in it became CR
  std::string line_bytes_;  // the line being read, as it stands in the file
};

// Reads a whole small file (a settings file) into `bytes`, and tells who
// owns it and may write it. A file larger than `most` bytes is not read:
// error 8 with that reason.
FileError ReadSmallFile(Files& files, std::string_view name, std::size_t most, std::string& bytes,
                        FileAccess* access = nullptr);

}  // namespace greetpad
