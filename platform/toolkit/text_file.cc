#include "platform/toolkit/text_file.h"

#include <cstring>

namespace greetpad {
namespace {

constexpr char kCtrlZ = '\x1A';

}  // namespace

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
  if (block_[position_] == kCtrlZ) ended_ = true;
  return ended_;
}

void TextFile::ReadLine(Text& line) {
  line = "";
  while (Fill()) {
    const char* start = block_.data() + position_;
    const std::size_t available = length_ - position_;
    const void* cr = std::memchr(start, '\r', available);
    std::size_t span = cr ? static_cast<const char*>(cr) - start : available;
    if (const void* z = std::memchr(start, kCtrlZ, span)) {
      line += std::string_view(start, static_cast<const char*>(z) - start);
      position_ += static_cast<const char*>(z) - start;
      ended_ = true;
      return;
    }
    line += std::string_view(start, span);
    position_ += span;
    if (cr) {
      ++position_;
      SkipLineFeedAfterCarriageReturn();
      return;
    }
  }
}

void TextFile::SkipLineFeedAfterCarriageReturn() {
  if (Fill() && block_[position_] == '\n') ++position_;
}

void TextFile::Close() {
  source_.reset();
  ended_ = true;
}

}  // namespace greetpad
