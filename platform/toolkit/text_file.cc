#include "platform/toolkit/text_file.h"

#include <cstring>

namespace greetpad {

void TextFile::Open(std::string_view name) {
  int error = 0;
  source_ = console_.machine().OpenForReading(name, error);
  if (!source_) RunTimeError(console_, error);
  position_ = length_ = 0;
  ended_ = false;
}

bool TextFile::Fill() {
  if (ended_) return false;
  if (position_ < length_) return true;
  const long count = source_->Read(block_.data(), block_.size());
  if (count < 0) RunTimeError(console_, static_cast<int>(-count));
  position_ = 0;
  length_ = static_cast<std::size_t>(count);
  if (count == 0) ended_ = true;
  return !ended_;
}

bool TextFile::AtEnd() {
  if (!Fill()) return true;
  if (block_[position_] == kEndOfFileByte) ended_ = true;
  return ended_;
}

void TextFile::ReadLine(Text& line) { Read(line, nullptr, nullptr); }

void TextFile::ReadLine(Text& line, LineShape& shape, const RawBytes& raw) { Read(line, &shape, &raw); }

void TextFile::Read(Text& line, LineShape* shape, const RawBytes* raw) {
  line = "";
  std::size_t length = 0;
  LineEnd end = LineEnd::kPhysicalEnd;
  while (Fill()) {
    const char* start = block_.data() + position_;
    const std::size_t available = length_ - position_;
    const void* cr = std::memchr(start, '\r', available);
    std::size_t span = cr ? static_cast<const char*>(cr) - start : available;
    const void* z = std::memchr(start, kEndOfFileByte, span);
    if (z) span = static_cast<const char*>(z) - start;
    line += std::string_view(start, span);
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
  if (shape != nullptr) *shape = {length, end};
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
  for (long read; (read = source_->Read(block_.data(), block_.size())) > 0;) count += static_cast<std::size_t>(read);
  return count;
}

void TextFile::Close() {
  source_.reset();
  ended_ = true;
}

}  // namespace greetpad
