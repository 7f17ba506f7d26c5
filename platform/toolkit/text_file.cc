#include "platform/toolkit/text_file.h"

#include "platform/toolkit/byte_search.h"
#include "platform/unicode.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace greetpad {

bool TextFile::Open(std::string_view name) {
  error_ = {};
  source_ = files_.OpenForReading(name, error_);
  position_ = length_ = 0;
  before_[0] = '\r', before_[1] = '\n';  // the file's first byte starts a line
  ended_ = source_ == nullptr;
  first_block_ = true;
  last_read_ = '\0';
  utf8_ = line_feed_ends_ = read_to_end_ = false;
  pending_failure_ = 0;
  return source_ != nullptr;
}

void TextFile::FailRead(long error) {
  error_ = {static_cast<int>(-error), {}};
  position_ = length_ = 0;
  ended_ = true;
}

bool TextFile::RefillWhileEmpty() {
  // A first block of only a byte-order mark holds no byte to read.
  while (position_ >= length_) {
    if (!Refill(0)) return false;
  }
  return true;
}

// Reads the next block after the last `keep` bytes of this one, which move
// to its front; the two bytes before them are kept in before_. False when
// nothing more was read.
bool TextFile::Refill(std::size_t keep) {
  const std::size_t from = length_ - keep;
  const char before[2] = {ByteBefore(from, 2), ByteBefore(from, 1)};
  before_[0] = before[0], before_[1] = before[1];
  std::memmove(block_.get(), block_.get() + from, keep);
  long count = pending_failure_ < 0 ? std::exchange(pending_failure_, 0)
                                    : source_->Read(block_.get() + keep, kBlockSize - keep);
  // The first block tells how the file is read: all of it is read first.
  while (first_block_ && count > 0 && keep + static_cast<std::size_t>(count) < kSniffedBytes) {
    const long more = source_->Read(block_.get() + keep + count, kBlockSize - keep - static_cast<std::size_t>(count));
    if (more <= 0) {
      pending_failure_ = more;  // the bytes before a failure are read first
      break;
    }
    count += more;
  }
  if (count < 0) {
    FailRead(count);
    return false;
  }
  position_ = 0;
  length_ = keep + static_cast<std::size_t>(count);
  if (count == 0) read_to_end_ = true;
  if (length_ == 0) ended_ = true;
  if (first_block_) LearnTheFormat();
  if (line_feed_ends_) LineFeedsToCarriageReturns(keep);
  return count > 0;
}

// From the first block: UTF-8 or code page 437, CR or LF line ends. A file
// read on after a reopen is the same file, read the same way.
void TextFile::LearnTheFormat() {
  first_block_ = false;
  const std::string_view first(block_.get(), std::min(length_, kSniffedBytes));
  line_feed_ends_ = first.find('\r') == std::string_view::npos;
  if (first.starts_with("\xEF\xBB\xBF")) {
    utf8_ = true;
    position_ = 3;
    // The mark is passed over as if it were a line end: the line after it is
    // the file's first, wherever a line's start is asked.
    block_[1] = '\r', block_[2] = '\n';
  } else {
    utf8_ = !unicode::IsAscii(first) && unicode::IsValidUtf8(first, length_ >= kSniffedBytes);
  }
}

// In a file whose lines end at LF every LF but one after a CR becomes the
// CR that ends a line for the rest of the reader; the byte before the new
// bytes is told as it was read, not as it was changed.
void TextFile::LineFeedsToCarriageReturns(std::size_t from) {
  if (from >= length_) return;
  char* block = block_.get();
  const char last_read = block[length_ - 1];
  greetpad::LineFeedsToCarriageReturns(block + from, block + length_, last_read_);
  last_read_ = last_read;
}

// The byte `back` (1 or 2) places before `offset` in the block, from the
// block or the bytes before it.
char TextFile::ByteBefore(std::size_t offset, std::size_t back) const {
  return offset >= back ? block_[offset - back] : before_[2 - (back - offset)];
}

// A line starts after a CR, or after a LF that follows a CR.
bool TextFile::AtLineStart(std::size_t offset) const {
  const char previous = ByteBefore(offset, 1);
  return previous == '\r' || (previous == '\n' && ByteBefore(offset, 2) == '\r');
}

bool TextFile::SkipToLineStartingWith(std::string_view prefix) {
  while (Fill()) {
    const char* block = block_.get();
    const char* end = block + length_;
    for (const char* at = block + position_;;) {
      at = FindNeedleAfterLineEndOrStop(at, end, prefix, kEndOfFileByte);
      if (at == end) break;
      position_ = static_cast<std::size_t>(at - block);
      if (*at == kEndOfFileByte) {
        ended_ = true;
        return false;
      }
      if (AtLineStart(position_)) return true;
      ++at;
    }
    // A match may run on into the next block: its first bytes go along.
    const std::size_t keep = std::min(prefix.size() - 1, length_ - position_);
    if (!Refill(keep)) position_ = length_;
  }
  return false;
}

// A line of a UTF-8 file that begins with characters that reading drops
// (a byte-order mark inside the file, a zero-width space) reads as beginning
// with the byte after them. So in such a file a walk asked to stop at some
// first bytes stops at every line that begins above 0x7F, and goes on past
// those that do not read as beginning with a stop.
FirstBytes TextFile::StopsAsRead(FirstBytes stops) const {
  stops.non_ascii = utf8_ && (stops.first != '\0' || stops.second != '\0' || stops.blanks_and_controls);
  return stops;
}

// Whether a walk's stop at `offset`, a line's start, stands; unknown when
// the characters dropped run on past the block.
TextFile::LineStart TextFile::StopAsRead(std::size_t offset, FirstBytes stops) const {
  if (!utf8_ || static_cast<unsigned char>(block_[offset]) < 0x80) return LineStart::kStop;
  bool cut = false;
  const std::size_t dropped = unicode::DroppedAtFront(std::string_view(block_.get() + offset, length_ - offset), cut);
  // At the file's end they, or a character cut short, make a line without a stop.
  if (cut) return read_to_end_ ? LineStart::kPass : LineStart::kUnknown;
  // Nothing but a line end or the file's end after them: an empty line.
  const char first = block_[offset + dropped];
  return first != kEndOfFileByte && IsStopByte(first, stops) ? LineStart::kStop : LineStart::kPass;
}

// A walk never stops inside a line but at the end of the file, where the
// line it was in counts as read when the walk passed some of its bytes.
std::size_t TextFile::SkipLines(std::size_t most, FirstBytes stops, const RawBytes* raw) {
  // A line start that needs more of the file to tell is walked again with
  // it, unless it would keep most of a block.
  constexpr std::size_t kMostKeptToTell = 4096;
  std::size_t skipped = 0;
  bool passed_bytes = false;
  while (skipped < most && Fill()) {
    const char before[2] = {ByteBefore(position_, 2), ByteBefore(position_, 1)};
    const char* block = block_.get();
    const LineWalk walk = WalkLines(block + position_, block + length_, before, most - skipped, StopsAsRead(stops));
    skipped += walk.lines;
    LineStart start = walk.stop == LineWalk::kFirstByte ? StopAsRead(walk.at - block, stops) : LineStart::kStop;
    if (start == LineStart::kUnknown && static_cast<std::size_t>(block + length_ - walk.at) > kMostKeptToTell) {
      start = LineStart::kStop;
    }
    // A line that reads as not beginning with a stop is passed from its second byte on.
    const char* passed_to = walk.at + (start == LineStart::kPass ? 1 : 0);
    passed_bytes = passed_bytes || passed_to != block + position_;
    if (raw != nullptr && passed_to != block + position_) {
      (*raw)(std::string_view(block + position_, static_cast<std::size_t>(passed_to - (block + position_))));
    }
    position_ = static_cast<std::size_t>(passed_to - block);
    switch (walk.stop) {
      case LineWalk::kCounted:
        if (SkipLineFeedAfterCarriageReturn() && raw != nullptr) (*raw)("\n");
        return skipped;
      case LineWalk::kFirstByte:
        if (start == LineStart::kStop) return skipped;
        if (start == LineStart::kUnknown) Refill(length_ - position_);
        break;
      case LineWalk::kEndOfFileByte:
        ended_ = true;
        return skipped + (passed_bytes && !AtLineStart(position_) ? 1 : 0);
      case LineWalk::kEndOfRange:
        break;
    }
  }
  // The last line of the file needs no line end.
  if (skipped < most && passed_bytes && !AtLineStart(position_)) ++skipped;
  return skipped;
}

bool TextFile::LinesAheadWithout(std::size_t most, FirstBytes stops) const {
  if (ended_ || position_ >= length_) return false;
  const char* block = block_.get();
  for (std::size_t from = position_;;) {
    const char before[2] = {ByteBefore(from, 2), ByteBefore(from, 1)};
    const LineWalk walk = WalkLines(block + from, block + length_, before, most, StopsAsRead(stops));
    if (walk.stop != LineWalk::kFirstByte) return walk.stop == LineWalk::kCounted;
    if (StopAsRead(static_cast<std::size_t>(walk.at - block), stops) != LineStart::kPass) return false;
    most -= walk.lines;
    from = static_cast<std::size_t>(walk.at - block) + 1;
  }
}

std::size_t TextFile::SkipRepeatsOf(std::string_view text, LineEnd end) {
  if (end != LineEnd::kCarriageReturnLineFeed && end != LineEnd::kCarriageReturn) return 0;
  const bool lone_cr = end == LineEnd::kCarriageReturn;
  // After a lone CR, a LF would make the line end CR LF: such a line can repeat
  // only when the next does not begin with LF.
  if (lone_cr && !text.empty() && text.front() == '\n') return 0;
  if (position_ + text.size() < length_ && std::memcmp(block_.get() + position_, text.data(), text.size()) != 0) {
    return 0;
  }
  const std::string line = std::string(text) + (lone_cr ? "\r" : "\r\n");
  // One line at a time first; a run that goes on is compared in kilobytes.
  std::string repeated(line);
  std::size_t count = 0;
  for (;;) {
    if (count == 8) {
      while (repeated.size() < 4096) repeated += line;
    }
    const std::size_t wanted = line.size() + (lone_cr ? 1 : 0);
    while (!ended_ && length_ - position_ < wanted && Refill(length_ - position_)) {
    }
    const std::size_t available = length_ - position_ - (lone_cr && !ended_ && length_ - position_ > line.size() ? 1 : 0);
    const std::size_t whole = std::min(available, repeated.size()) / line.size();
    if (whole == 0) return count;
    const char* at = block_.get() + position_;
    std::size_t same = whole;
    if (std::memcmp(at, repeated.data(), whole * line.size()) != 0) {
      same = 0;
      while (std::memcmp(at + same * line.size(), line.data(), line.size()) == 0) ++same;
    }
    if (lone_cr && same > 0 && position_ + same * line.size() < length_ && at[same * line.size()] == '\n') --same;
    count += same;
    position_ += same * line.size();
    if (same < whole) return count;
  }
}

bool TextFile::AtEnd() {
  if (!Fill()) return true;
  if (block_[position_] == kEndOfFileByte) ended_ = true;
  return ended_;
}

void TextFile::ReadLine(Text& line) { Read(line, nullptr, nullptr); }

void TextFile::ReadLine(Text& line, LineShape& shape, const RawBytes& raw) { Read(line, &shape, &raw); }

void TextFile::Read(Text& line, LineShape* shape, const RawBytes* raw) {
  line_bytes_.clear();
  std::size_t length = 0;
  LineEnd end = LineEnd::kPhysicalEnd;
  while (Fill()) {
    const char* start = block_.get() + position_;
    const std::size_t available = length_ - position_;
    const void* cr = std::memchr(start, '\r', available);
    std::size_t span = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : available;
    const void* z = std::memchr(start, kEndOfFileByte, span);
    if (z) span = static_cast<std::size_t>(static_cast<const char*>(z) - start);
    // Enough bytes for the cells kept, however a character is written.
    line_bytes_.append(start, std::min(span, kLongestLineBytes - std::min(kLongestLineBytes, line_bytes_.size())));
    if (raw != nullptr) (*raw)(std::string_view(start, span));
    length += span;
    position_ += span;
    if (z) {
      ended_ = true;
      end = LineEnd::kCtrlZ;
      break;
    }
    if (cr) {
      ++position_;
      end = SkipLineFeedAfterCarriageReturn() ? LineEnd::kCarriageReturnLineFeed : LineEnd::kCarriageReturn;
      break;
    }
  }
  line = utf8_ ? unicode::FromUtf8(line_bytes_) : unicode::FromCp437(line_bytes_);
  if (shape != nullptr) *shape = {length, end};
}

std::size_t TextFile::SkipPlainLines(FirstBytes stops, std::size_t longest) {
  if (utf8_ || ended_) return 0;
  // Locals, not members: a byte read through a char pointer could be any of them.
  const char* at = block_.get() + position_;
  const char* const end = block_.get() + length_;
  std::size_t count = 0;
  while (end - at >= 2 && !IsStopByte(*at, stops)) {
    // The byte after the span and the one after that must be in the block.
    const std::size_t most = std::min(longest + 1, static_cast<std::size_t>(end - at) - 1);
    const std::size_t length = PrintableAsciiSpanWithRoom(at, at + most);
    if (length == most || length > longest || at[length] != '\r' || at[length + 1] != '\n') break;
    if (length > 0 && at[length - 1] == ' ') break;
    at += length + 2;
    ++count;
  }
  position_ = static_cast<std::size_t>(at - block_.get());
  return count;
}

bool TextFile::ReadPlainLine(std::string_view& bytes, LineShape& shape) {
  if (!Fill() || utf8_) return false;
  const char* start = block_.get() + position_;
  // The line end and the byte after it must be in the block.
  const std::size_t most = std::min(kLongestLine, length_ - position_ - 1);
  const std::size_t length = PrintableAsciiSpanWithRoom(start, start + most);
  if (length == most || start[length] != '\r') return false;
  const bool line_feed = start[length + 1] == '\n';
  bytes = std::string_view(start, length);
  shape = {length, line_feed ? LineEnd::kCarriageReturnLineFeed : LineEnd::kCarriageReturn};
  position_ += length + (line_feed ? 2 : 1);
  return true;
}

bool TextFile::SkipLineFeedAfterCarriageReturn() {
  if (!Fill() || block_[position_] != '\n') return false;
  ++position_;
  return true;
}

std::size_t TextFile::CountBytesAfterEnd() {
  if (!source_) return 0;
  const bool at_ctrl_z = position_ < length_ && block_[position_] == kEndOfFileByte;
  std::size_t count = length_ - position_ - (at_ctrl_z ? 1 : 0);
  position_ = length_;
  long read;
  while ((read = source_->Read(block_.get(), kBlockSize)) > 0) count += static_cast<std::size_t>(read);
  if (read < 0) FailRead(read);
  return count;
}

FileError ReadSmallFile(Files& files, std::string_view name, std::size_t most, std::string& bytes, FileAccess* access) {
  FileError error;
  bytes.clear();
  const std::unique_ptr<ByteSource> source = files.OpenForReading(name, error);
  if (!source) return error;
  if (access != nullptr) *access = source->Access();
  // Read straight into `bytes`: a buffer on the stack would cost a login
  // its pages whatever the file's size.
  constexpr std::size_t kPiece = 4096;
  while (bytes.size() <= most) {
    const std::size_t held = bytes.size();
    bytes.resize(held + kPiece);
    const long count = source->Read(bytes.data() + held, kPiece);
    bytes.resize(held + static_cast<std::size_t>(std::max(count, 0L)));
    if (count < 0) return {static_cast<int>(-count), "a read of the file failed"};
    if (count == 0) return {};
  }
  bytes.clear();
  return {io_error::kFileTooLarge, "larger than the programs read"};
}

void TextFile::Close() {
  source_.reset();
  ended_ = true;
}

}  // namespace greetpad
