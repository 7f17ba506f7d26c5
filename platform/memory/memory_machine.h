// platform/memory/: the in-memory machine for tests.
//
// A machine in memory, for tests: pauses move a virtual clock at once, keys
// and the break key arrive at scripted moments, the time of day and the
// date are fixed at the start, tones are recorded, and data files are byte
// strings held by name. Opening a file takes a virtual millisecond (or a set
// time), as a disk access takes time, so a draw that reopens its file again and again
// sees the clock move on.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace greetpad {

class MemoryMachine : public Display, public Clock, public Speaker, public StandardOutput, public Files {
 public:
  struct Tone {
    long at_milliseconds;
    int hertz;
    friend bool operator==(const Tone&, const Tone&) = default;
  };

  // Setting up.
  void SetClock(TimeOfDay start) { start_ = start; }
  // The time of day stands still at `at` while the virtual time runs on, as
  // under a frozen clock.
  void FreezeClock(TimeOfDay at) {
    start_ = at;
    clock_frozen_ = true;
  }
  void SetDate(CalendarDate date) { date_ = date; }
  void SetMonochrome(bool monochrome) { monochrome_ = monochrome; }
  // A display without cursor addressing, which takes lines of plain text.
  void SetPlain(bool plain) { plain_ = plain; }
  // At most this many bytes a read, so a reader meets its block ends
  // anywhere (no limit unless set).
  void SetReadChunk(std::size_t bytes) { read_chunk_ = bytes; }
  // How many virtual milliseconds an open takes (1 unless set).
  void SetOpenMilliseconds(long milliseconds) { open_milliseconds_ = milliseconds; }
  // The key becomes readable once the virtual clock has reached the moment.
  void AddKey(char key, long at_milliseconds = 0) { keys_.push_back({at_milliseconds, key}); }
  void PressBreak(long at_milliseconds) { break_at_ = at_milliseconds; }
  // Keeps a copy of the screen at every pause.
  void KeepEveryScreen() { keep_screens_ = true; }
  // Adds or replaces a file; an open file reads on from what it held.
  void AddFile(const std::string& name, std::string bytes);
  // The owner and permission bits of a file added (the user's, 0644 unless set).
  void SetFileAccess(const std::string& name, FileAccess access) { files_.at(name).access = access; }
  // The user the files are read for (1000 unless set).
  void SetUser(std::uint32_t user) { user_ = user; }
  // The open fails with the error number, and the reason in plain words.
  void AddUnopenableFile(const std::string& name, int error, std::string reason = "");
  // The reads fail with the error number once `readable` bytes are read.
  void AddUnreadableFile(const std::string& name, std::string readable, int error);
  // Just before the `open`-th open (from 1), the file becomes `bytes`, or is
  // removed when there are none.
  void ChangeFileAtOpen(int open, const std::string& name, std::optional<std::string> bytes);

  // What happened.
  long ElapsedMilliseconds() const { return now_; }
  int PauseCount() const { return pauses_; }
  int KeyWaits() const { return key_waits_; }
  long PausedMilliseconds() const { return paused_; }
  const std::vector<Tone>& Tones() const { return tones_; }
  const std::vector<std::string>& OutputLines() const { return output_; }
  const std::vector<std::string>& SystemLog() const { return system_log_; }
  const CellScreen& ShownScreen() const { return shown_; }
  const std::vector<CellScreen>& Screens() const { return screens_; }
  CursorState ShownCursor() const { return shown_cursor_; }
  int KeysRead() const { return keys_read_; }
  int KeysLeft() const { return static_cast<int>(keys_.size()); }
  int Opens() const { return opens_; }

  int RestRow() const { return rest_row_; }
  const std::vector<std::string>& TextLines() const { return text_lines_; }

  // Every part of a machine.
  operator Machine() { return {*this, *this, *this, *this, *this}; }
  void Present(const CellScreen& screen, const CursorState& cursor) override;
  void Pause(int milliseconds) override;
  void AwaitKey(int milliseconds) override;
  bool Monochrome() override { return monochrome_; }
  void RestCursorOnRow(int row) override { rest_row_ = row; }
  bool Addressable() override { return !plain_; }
  void WriteTextLine(std::string_view line) override { text_lines_.emplace_back(line); }
  bool KeyWaiting() override;
  char TakeKey() override;
  bool BreakFlag() override { return break_at_ >= 0 && now_ >= break_at_; }
  void EmptyKeyboard() override;
  TimeOfDay Now() override;
  CalendarDate Today() override { return date_; }
  void Sound(int hertz) override { tones_.push_back({now_, hertz}); }
  void WriteStandardOutput(std::string_view line) override { output_.emplace_back(line); }
  void WriteMessage(std::string_view message) override { output_.emplace_back(message); }
  void LogToSystem(std::string_view line) override { system_log_.emplace_back(line); }
  std::unique_ptr<ByteSource> OpenForReading(std::string_view name, FileError& error) override;
  std::uint32_t User() override { return user_; }

 private:
  struct ScriptedKey {
    long at_milliseconds;
    char key;
  };
  struct File {
    std::shared_ptr<const std::string> bytes;
    int open_error;
    int read_error;
    std::string open_failure;
    std::uint64_t serial;
    FileAccess access;
  };
  struct FileChange {
    int open;
    std::string name;
    std::optional<std::string> bytes;
  };
  void ApplyChangesAtOpen();

  TimeOfDay start_{12, 0, 0, 0};
  bool clock_frozen_ = false;
  CalendarDate date_{2026, 12, 22};
  bool monochrome_ = false;
  long open_milliseconds_ = 1;
  std::size_t read_chunk_ = static_cast<std::size_t>(-1);
  std::vector<ScriptedKey> keys_;
  long break_at_ = -1;
  std::map<std::string, File, std::less<>> files_;
  std::vector<FileChange> changes_;
  std::uint64_t file_serial_ = 0;

  long now_ = 0;
  int pauses_ = 0;
  int key_waits_ = 0;
  long paused_ = 0;
  std::vector<Tone> tones_;
  std::vector<std::string> output_;
  std::vector<std::string> system_log_;
  std::uint32_t user_ = 1000;
  CellScreen shown_;
  bool keep_screens_ = false;
  std::vector<CellScreen> screens_;
  CursorState shown_cursor_;
  int keys_read_ = 0;
  int opens_ = 0;
  std::string failure_reason_;  // of the last open that failed
  int rest_row_ = 0;
  bool plain_ = false;
  std::vector<std::string> text_lines_;
};

}  // namespace greetpad
