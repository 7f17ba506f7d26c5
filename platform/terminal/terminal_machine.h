// platform/terminal/: the terminal backend (this machine, its screen encoder and terminfo).
//
// The real display, speaker and standard output: the controlling terminal
// and the process's standard output.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/terminal/screen_encoder.h"

namespace greetpad {

class TerminalMachine : public Display, public Speaker, public StandardOutput {
 public:
  // Takes the terminal: keys without echo or line buffering, the break key
  // caught into a flag. The destructor gives it back exactly as found, the
  // cursor on the row the run rests it on; every ending signal does the same.
  TerminalMachine();
  ~TerminalMachine() override;
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  void Present(const CellScreen& screen, const CursorState& cursor) override;
  void Pause(int milliseconds) override;
  bool Monochrome() override { return monochrome_; }
  void RestCursorOnRow(int row) override;
  bool KeyWaiting() override;
  char TakeKey() override;
  bool BreakFlag() override;
  void EmptyKeyboard() override;
  void Sound(int hertz) override;
  void WriteStandardOutput(std::string_view line) override;
  void WriteMessage(std::string_view message) override;

 private:
  void TakeTerminal();
  TerminalTraits DescribeTraits() const;
  std::string EndBytes() const;
  void RepaintAfterStop();
  void SendAll(const std::string& bytes);

  int tty_ = -1;           // the screen and the keyboard; -1 when there is none
  termios saved_{};        // the modes as found
  unsigned char quit_key_ = 0x1C;
  bool monochrome_ = false;
  bool console_tones_ = false;  // a Linux virtual console's tone generator
  bool sounding_ = false;
  int pending_key_ = -1;
  long long pause_deadline_ = 0;  // monotonic nanoseconds when the last pause ended
  int rows_ = CellScreen::kHeight;
  int rest_row_ = 0;              // where the cursor rests at the end; 0: where it stands
  bool message_written_ = false;  // a message stands on the rest row, the cursor after it
  int columns_ = CellScreen::kWidth;

  std::optional<ScreenEncoder> encoder_;  // none without a terminal
  bool presented_ = false;
  CursorState last_cursor_;  // of the screen last presented, for a repaint after a stop
  std::string frame_;        // the bytes of one frame
};

}  // namespace greetpad
