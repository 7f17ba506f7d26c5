/*
 * Simulates the machine on one virtual clock, now_, which moves only when the program pauses,
 * awaits a key or opens a file. Scripted keys and the break become visible once that clock reaches
 * their moments, and the time of day is worked out from it. Files are shared immutable strings, so
 * a source that is already open keeps its bytes when the file is replaced or removed.
 */
#include "platform/memory/memory_machine.h"

#include <algorithm>
#include <cstring>

namespace greetpad {
namespace {

// Reads the bytes the file held at the open, as a file replaced by another
// reads on from the old one.
class StringSource : public ByteSource {
 public:
  StringSource(std::shared_ptr<const std::string> bytes, int read_error, std::size_t chunk, FileIdentity identity,
               FileAccess access)
      : bytes_(std::move(bytes)), read_error_(read_error), chunk_(chunk), identity_(identity), access_(access) {}

  long Read(char* buffer, std::size_t size) override {
    // The error comes only after the readable bytes have been handed over; without one, the read
    // at the end returns 0.
    if (offset_ == bytes_->size() && read_error_ != 0) return -read_error_;
    const std::size_t count = std::min({size, chunk_, bytes_->size() - offset_});
    std::memcpy(buffer, bytes_->data() + offset_, count);
    offset_ += count;
    return static_cast<long>(count);
  }
  FileIdentity Identity() const override { return identity_; }
  FileAccess Access() const override { return access_; }

 private:
  std::shared_ptr<const std::string> bytes_;
  int read_error_;
  std::size_t chunk_;
  FileIdentity identity_;
  FileAccess access_;
  std::size_t offset_ = 0;
};

}  // namespace

void MemoryMachine::Present(const CellScreen& screen, const CursorState& cursor) {
  shown_ = screen;
  shown_cursor_ = cursor;
}

void MemoryMachine::Pause(int milliseconds) {
  now_ += milliseconds;
  paused_ += milliseconds;
  ++pauses_;
  if (keep_screens_) screens_.push_back(shown_);
}

// The wait ends when the next scripted key or the break comes, if sooner.
void MemoryMachine::AwaitKey(int milliseconds) {
  ++key_waits_;
  long until = now_ + milliseconds;
  // At 100 with a wait of 50, a key due at 120 ends the wait at 120. One due at 30 ends it at 100,
  // since the clock must not run backwards.
  if (!keys_.empty()) until = std::min(until, std::max(now_, keys_.front().at_milliseconds));
  if (break_at_ >= 0) until = std::min(until, std::max(now_, break_at_));
  paused_ += until - now_;
  now_ = until;
  if (keep_screens_) screens_.push_back(shown_);
}

bool MemoryMachine::KeyWaiting() {
  // Only the first key is looked at, so a key added behind a later one waits for it.
  return !keys_.empty() && keys_.front().at_milliseconds <= now_;
}

char MemoryMachine::TakeKey() {
  if (!KeyWaiting()) return '\0';
  const char key = keys_.front().key;
  keys_.erase(keys_.begin());
  ++keys_read_;
  return key;
}

void MemoryMachine::EmptyKeyboard() {
  while (KeyWaiting()) keys_.erase(keys_.begin());
}

TimeOfDay MemoryMachine::Now() {
  const long day = 24L * 60 * 60 * 1000;
  long ms = ((start_.hour * 60L + start_.minute) * 60 + start_.second) * 1000 +
            start_.hundredths * 10 + (clock_frozen_ ? 0 : now_);
  // Wraps past midnight: 23:59:59.50 plus 700 ms is 86400200, which leaves 200, or 00:00:00.20.
  ms %= day;
  return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
          static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000 / 10)};
}

void MemoryMachine::AddFile(const std::string& name, std::string bytes) {
  // A new serial gives the file another identity even when the bytes are the same, and its access
  // returns to the default.
  files_[name] = {std::make_shared<const std::string>(std::move(bytes)), 0, 0, "", ++file_serial_, {user_, 0644}};
}

void MemoryMachine::AddUnopenableFile(const std::string& name, int error, std::string reason) {
  files_[name] = {std::make_shared<const std::string>(), error, 0, std::move(reason), ++file_serial_, {user_, 0644}};
}

void MemoryMachine::AddUnreadableFile(const std::string& name, std::string readable, int error) {
  files_[name] = {std::make_shared<const std::string>(std::move(readable)), 0, error, "", ++file_serial_, {user_, 0644}};
}

void MemoryMachine::ChangeFileAtOpen(int open, const std::string& name, std::optional<std::string> bytes) {
  changes_.push_back({open, name, std::move(bytes)});
}

void MemoryMachine::ApplyChangesAtOpen() {
  for (FileChange& change : changes_) {
    // The open being made is already counted, so the first one matches 1.
    if (change.open != opens_) continue;
    if (change.bytes) {
      AddFile(change.name, *change.bytes);
    } else {
      files_.erase(change.name);
    }
  }
}

std::unique_ptr<ByteSource> MemoryMachine::OpenForReading(std::string_view name, FileError& error) {
  ++opens_;
  now_ += open_milliseconds_;
  ApplyChangesAtOpen();
  const auto found = files_.find(name);
  if (found == files_.end()) {
    error = {io_error::kFileNotFound, "no such file"};
    return nullptr;
  }
  if (found->second.open_error != 0) {
    // The caller's error holds only a view, so the text is copied to where a later change of the
    // files cannot free it; the next open that fails this way overwrites it.
    failure_reason_ = found->second.open_failure;
    error = {found->second.open_error, failure_reason_};
    return nullptr;
  }
  const File& file = found->second;
  // The serial stands in for the inode, so a replaced file differs although device and time are 0
  // for all.
  const FileIdentity identity{0, file.serial, static_cast<std::int64_t>(file.bytes->size()), 0};
  return std::make_unique<StringSource>(file.bytes, file.read_error, read_chunk_, identity, file.access);
}

}  // namespace greetpad
