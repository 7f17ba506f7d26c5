// platform/terminal/: the terminal backend (this machine, its screen encoder and terminfo).
//
// The real machine: the controlling terminal, the clock, the files of the
// current directory and the process's standard output.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/terminal/screen_encoder.h"

namespace greetpad {

class TerminalMachine : public Machine {
 public:
  // Takes the terminal: keys without echo or line buffering, the break key
  // caught into a flag. The destructor gives it back exactly as found.
  TerminalMachine();
  ~TerminalMachine() override;
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  void Present(const CellScreen& screen, const CursorState& cursor) override;
  void Pause(int milliseconds) override;
  bool KeyWaiting() override;
  char TakeKey() override;
  bool BreakFlag() override;
  void EmptyKeyboard() override;
  TimeOfDay Clock() override;
  CalendarDate Today() override;
  void Sound(int hertz) override;
  void WriteStandardOutput(std::string_view line) override;
  bool Monochrome() override { return monochrome_; }
  std::unique_ptr<ByteSource> OpenForReading(std::string_view name, int& error) override;

 private:
  void TakeTerminal();
  void SendAll(const std::string& bytes);

  int tty_ = -1;           // the screen; -1 when there is no terminal
  int keyboard_ = -1;      // standard input when it is a terminal
  termios saved_{};        // the modes as found
  bool modes_taken_ = false;
  unsigned char quit_key_ = 0x1C;
  bool monochrome_ = false;
  bool console_tones_ = false;  // a Linux virtual console's tone generator
  bool sounding_ = false;
  int pending_key_ = -1;
  long long pause_deadline_ = 0;  // monotonic nanoseconds when the last pause ended

  std::optional<ScreenEncoder> encoder_;  // none without a terminal
};

}  // namespace greetpad
