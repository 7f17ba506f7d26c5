// platform/terminal/: the terminal backend (this machine, its screen encoder and terminfo).
//
// The real display, speaker and standard output: the controlling terminal,
// or standard output where there is none, and the process's standard
// output.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/terminal/screen_encoder.h"

namespace greetpad {

class TerminalMachine : public Display, public Speaker, public StandardOutput {
 public:
  // Takes the terminal: keys without echo, line buffering or flow control,
  // the break key caught into a flag. The destructor gives it back exactly
  // as found, the cursor on the row the run rests it on; every ending
  // signal does the same.
  TerminalMachine();
  ~TerminalMachine() override;
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  void Present(const CellScreen& screen, const CursorState& cursor) override;
  void Pause(int milliseconds) override;
  void AwaitKey(int milliseconds) override;
  bool Monochrome() override { return monochrome_; }
  void RestCursorOnRow(int row) override;
  bool Addressable() override { return !plain_; }
  void WriteTextLine(std::string_view line) override;
  bool KeyWaiting() override;
  char TakeKey() override;
  bool BreakFlag() override;
  void EmptyKeyboard() override;
  void Sound(int hertz) override;
  void WriteStandardOutput(std::string_view line) override;
  void WriteMessage(std::string_view message) override;
  void LogToSystem(std::string_view line) override;

 private:
  void OpenTerminal();
  void TakeTerminal();
  TerminalTraits DescribeTraits();
  std::string EndBytes() const;
  void Send(const std::string& bytes);
  void SendFrame(const CellScreen& screen, const CursorState& cursor);
  void SendHeldFrame();
  void Flush();
  void FollowTerminal(bool now);
  bool FramesWaitedFor() const;

  int out_ = -1;           // the screen; -1 when there is none
  int in_ = -1;            // the keyboard; -1 when there is none
  bool own_terminal_ = false;  // out_ and in_ are the controlling terminal, opened here
  termios saved_{};        // the keyboard's modes as found
  bool saved_known_ = false;
  bool newline_returns_ = false;  // the tty sends LF as CR LF
  unsigned char quit_key_ = 0x1C;
  bool monochrome_ = false;
  bool plain_ = false;     // no cursor addressing: plain lines of text, no escape at all
  bool slow_ = false;      // a slow line: only the screens a person waits on are sent
  bool utf8_ = true;
  std::string leave_line_drawing_;
  bool console_tones_ = false;
  bool sounding_ = false;
  bool gone_ = false;      // a write failed: the terminal takes nothing more
  bool hung_up_ = false;   // the keyboard is gone: no key will come
  bool keys_asked_ = false;  // the run has looked for a key: a person waits on the screen
  int pending_key_ = -1;
  long long pause_deadline_ = 0;  // monotonic nanoseconds when the last pause ended
  int rows_ = CellScreen::kHeight;
  int columns_ = CellScreen::kWidth;
  int wanted_rest_row_ = 0;       // as the run asked; 0: where the cursor stands
  int rest_row_ = 0;              // the same, on a terminal of rows_ rows
  bool message_written_ = false;  // a message stands on the rest row, the cursor after it

  std::optional<ScreenEncoder> encoder_;  // none without a terminal, or for plain text
  bool presented_ = false;
  CursorState last_cursor_;                // of the screen last sent, for a repaint
  std::unique_ptr<CellScreen> held_;       // on a slow line: the screen not sent yet
  CursorState held_cursor_;
  std::string pending_;                    // frames and bells not sent yet
};

}  // namespace greetpad
