// Runs a built program under a pseudo-terminal and reads the screen back
// through a real terminal emulator.
#pragma once

#include <termios.h>

#include <map>
#include <memory>
#include <string>
#include <cstdint>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace greetpad::testing {

// A terminal emulator screen fed with the bytes a program wrote.
class EmulatedScreen {
 public:
  EmulatedScreen(int rows, int columns);
  ~EmulatedScreen();
  EmulatedScreen(const EmulatedScreen&) = delete;
  EmulatedScreen& operator=(const EmulatedScreen&) = delete;

  void Feed(const std::string& bytes);
  // The terminal takes another size, as after SIGWINCH; lines scrolled off
  // are counted anew from there.
  void Resize(int rows, int columns);
  // Reads bytes as a terminal outside UTF-8 mode does (one byte a character).
  void SetUtf8(bool utf8);

  // Positions count from 1, as on the PC screen.
  std::string Glyph(int column, int row) const;
  std::string RowText(int row) const;  // trailing blanks kept
  int Foreground(int column, int row) const;  // palette index, -1 for the default
  int Background(int column, int row) const;
  bool Reverse(int column, int row) const;
  bool Bold(int column, int row) const;
  bool Underline(int column, int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }
  int LinesScrolledOff() const { return scrolled_off_; }
  // Cell changes over the whole run: every time a cell's glyph or rendition
  // became different from what it was, as the emulator reports damage.
  long CellsChanged() const { return changed_; }
  // The pen the next character would take has the terminal's default colours.
  bool PenIsDefault() const;
  int Bells() const { return bells_; }

 private:
  friend struct ScreenCallbacks;

  VTerm* vt_;
  VTermScreen* screen_;
  bool cursor_visible_ = true;
  int scrolled_off_ = 0;
  int bells_ = 0;
  long changed_ = 0;
  std::vector<std::uint64_t> shown_;  // a key of each cell's glyph and rendition
};

struct ScriptedInput {
  int after_milliseconds;  // from the program's start
  std::string bytes;
};

struct PtyOptions {
  std::vector<std::string> arguments;
  std::string directory = ".";
  int rows = 25;
  int columns = 80;
  std::vector<ScriptedInput> input;
  int signal_after_milliseconds = -1;  // sends `signal_number` then
  int signal_number = 0;
  bool stdin_from_dev_null = false;
  bool stdout_to_pipe = false;
  bool stdout_pipe_closed = false;  // the pipe's reader is gone before the program starts
  int stop_after_milliseconds = -1;  // SIGTSTP then; SIGCONT `continue_after_milliseconds` after the stop
  int continue_after_milliseconds = 300;
  bool no_controlling_terminal = false;
  // Standard input, output and error on the terminal, which is not the
  // controlling terminal (su -c, setsid, runuser).
  bool stdio_without_controlling_terminal = false;
  speed_t output_speed = 0;  // the line's speed (B9600, ...); 0 leaves it
  int resize_after_milliseconds = -1;  // the terminal takes resize_rows x resize_columns then
  int resize_rows = 0, resize_columns = 0;
  int hang_up_after_milliseconds = -1;  // the terminal's master side is closed then
  bool ignore_sighup = false;           // started with the hang-up signal ignored, as under nohup
  bool emulator_utf8 = true;
  int user_id = -1;  // run as this user (the test must be root)
  std::map<std::string, std::string> environment;
  int timeout_milliseconds = 20000;
};

struct PtyResult {
  bool exited = false;
  int exit_status = -1;
  int terminated_by_signal = 0;
  bool timed_out = false;
  std::string terminal_bytes;  // everything written to the terminal
  std::size_t bytes_before_resize = 0;
  std::string standard_output; // with stdout_to_pipe
  termios modes_before{};
  termios modes_after{};
  bool was_stopped = false;
  termios modes_while_stopped{};
  std::string bytes_when_stopped;  // what the terminal had received when the stop was seen
  std::unique_ptr<EmulatedScreen> screen;
  long wall_microseconds = 0;
  long cpu_microseconds = 0;   // user and system time of the program, as the reaped child's usage says
  long user_microseconds = 0;  // of which in the program's own code
};

std::string ProgramPath(const std::string& name);
// A code point as UTF-8.
std::string Utf8(char32_t code);
// A new directory under /tmp, removed with all it holds when the program ends.
std::string TemporaryDirectory();
PtyResult RunInPty(const std::string& program, const PtyOptions& options);
bool SameModes(const termios& a, const termios& b);

}  // namespace greetpad::testing
