/*
 * Runs a program on a pseudo-terminal and records what it writes, how it ends and what its screen
 * shows. RunInPty forks; StartChild sets up the child's descriptors and environment, while the
 * parent's loop collects output and sends input, signals and size changes by elapsed time. The
 * bytes go to EmulatedScreen, a wrapper around libvterm, only after the child has ended, so
 * emulation does not slow the run. EmulatedScreen counts columns and rows from 1, libvterm from 0.
 */
#include "tests/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <cstring>

namespace greetpad::testing {

// The functions libvterm calls as the screen changes. `user` is the EmulatedScreen given at
// registration, and returning 1 says the event was handled.
struct ScreenCallbacks {
  // Counts cells whose look really changes: a cell written again with the same content has the
  // same key and adds nothing. `shown_` is indexed by row * columns + column, so its size must
  // follow the emulator's.
  static int Damage(VTermRect rect, void* user) {
    auto* screen = static_cast<EmulatedScreen*>(user);
    int rows = 0, columns = 0;
    vterm_get_size(screen->vt_, &rows, &columns);
    for (int row = rect.start_row; row < rect.end_row; ++row) {
      for (int column = rect.start_col; column < rect.end_col; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen->screen_, VTermPos{row, column}, &cell);
        const std::uint32_t glyph = cell.chars[0] == 0 ? ' ' : cell.chars[0];  // an erased cell is a blank
        // The glyph fills the upper 32 bits, with colours and attributes below it. The type bits
        // keep a default colour apart from an indexed one of the same number.
        const std::uint64_t key = static_cast<std::uint64_t>(glyph) << 32 |
                                  static_cast<std::uint64_t>(cell.fg.indexed.idx) << 24 |
                                  static_cast<std::uint64_t>(cell.bg.indexed.idx) << 16 |
                                  (cell.fg.type & 0x0F) << 12 | (cell.bg.type & 0x0F) << 8 |
                                  cell.attrs.reverse << 2 | cell.attrs.bold << 1 | (cell.attrs.underline != 0);
        std::uint64_t& shown = screen->shown_[static_cast<std::size_t>(row * columns + column)];
        if (shown != key) ++screen->changed_;
        shown = key;
      }
    }
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<EmulatedScreen*>(user)->cursor_visible_ = value->boolean;
    return 1;
  }
  // Called when a line leaves the top of the screen for the scrollback.
  static int PushLine(int, const VTermScreenCell*, void* user) {
    ++static_cast<EmulatedScreen*>(user)->scrolled_off_;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<EmulatedScreen*>(user)->bells_;
    return 1;
  }
};

namespace {

// The entries go by position in libvterm's struct; a null one is an event not followed.
const VTermScreenCallbacks kCallbacks = {
    ScreenCallbacks::Damage, nullptr, nullptr, ScreenCallbacks::TermProp, ScreenCallbacks::Bell, nullptr,
    ScreenCallbacks::PushLine, nullptr};

// Turns 1-based column and row into libvterm's 0-based row and column: column 1, row 1 is {0, 0}.
VTermScreenCell CellAt(VTermScreen* screen, int column, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

// Gives -1 for the terminal's default colour and -2 for a direct RGB colour. The default is asked
// first, since libvterm marks it by a flag on a colour that may also hold an index.
int PaletteIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;
}

long Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

// Runs in the forked child and never returns: it becomes the program or leaves by _exit, with 125
// for a failed change of user, 126 for the directory and 127 for execv.
[[noreturn]] void StartChild(const std::string& program, const PtyOptions& options, int slave,
                             int output_pipe) {
  // An ignored signal stays ignored across execv, so the program starts that way.
  if (options.ignore_sighup) signal(SIGHUP, SIG_IGN);
  // The new session has no controlling terminal, though all three standard descriptors are the
  // slave.
  if (options.stdio_without_controlling_terminal) {
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
  } else if (options.no_controlling_terminal) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(output_pipe >= 0 ? output_pipe : null, 1);
    dup2(null, 2);
  } else {
    setsid();
    // TIOCSCTTY is for a session leader without a terminal, hence setsid first.
    ioctl(slave, TIOCSCTTY, 0);
    const int null = open("/dev/null", O_RDWR);
    dup2(options.stdin_from_dev_null ? null : slave, 0);
    // Only standard output moves to the pipe; errors still reach the terminal.
    dup2(output_pipe >= 0 ? output_pipe : slave, 1);
    dup2(slave, 2);
  }
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // the fatal signals of the tests leave no core files
  if (chdir(options.directory.c_str()) != 0) _exit(126);
  // The group goes first: once setuid has given up root, setgid would be refused.
  if (options.user_id >= 0 && (setgid(options.user_id) != 0 || setuid(options.user_id) != 0)) _exit(125);
  // A UTF-8 terminal in a UTF-8 locale unless the test says otherwise.
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
  // These two outrank LANG, so inherited values would undo the locale just set.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("NO_COLOR");
  // Comes last, so a test can override every default above.
  for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

long CpuMicroseconds(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

// Polls without waiting before each read, so a blocking descriptor never stalls the caller. An end
// of file or an error, such as a terminal whose other side is closed, ends it quietly.
void ReadAvailable(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) return;
    into.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

EmulatedScreen::EmulatedScreen(int rows, int columns)
    : vt_(vterm_new(rows, columns)), shown_(static_cast<std::size_t>(rows) * columns, 0) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Registered before the reset, so that Damage records the blank cells in `shown_`; the changes
  // this counts are cleared afterwards.
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
  changed_ = 0;  // the blank screen is the starting point
}

EmulatedScreen::~EmulatedScreen() { vterm_free(vt_); }

void EmulatedScreen::Resize(int rows, int columns) {
  vterm_set_size(vt_, rows, columns);
  // The old keys belong to the old width. Zero matches no cell, since even a blank has a space in
  // its upper half.
  shown_.assign(static_cast<std::size_t>(rows) * columns, 0);
  scrolled_off_ = 0;  // lines the emulator itself pushed off to fit the new size
}

void EmulatedScreen::SetUtf8(bool utf8) { vterm_set_utf8(vt_, utf8 ? 1 : 0); }

void EmulatedScreen::Feed(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  // Delivers damage still held back, so the change count is current when Feed returns.
  vterm_screen_flush_damage(screen_);
}

// A cell's character with the marks on it; "" for the right half of a wide
// character, which libvterm marks with (uint32_t)-1.
std::string EmulatedScreen::Glyph(int column, int row) const {
  const VTermScreenCell cell = CellAt(screen_, column, row);
  if (cell.chars[0] == 0) return " ";
  if (cell.chars[0] == static_cast<std::uint32_t>(-1)) return "";
  std::string glyph;
  // The base character comes first, then its combining marks, up to a zero or a full array.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) glyph += Utf8(cell.chars[i]);
  return glyph;
}

// A wide or accented character makes offsets in this text differ from screen columns.
std::string EmulatedScreen::RowText(int row) const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int column = 1; column <= columns; ++column) text += Glyph(column, row);
  return text;
}

int EmulatedScreen::Foreground(int column, int row) const {
  return PaletteIndex(CellAt(screen_, column, row).fg, true);
}
int EmulatedScreen::Background(int column, int row) const {
  return PaletteIndex(CellAt(screen_, column, row).bg, false);
}
bool EmulatedScreen::Reverse(int column, int row) const { return CellAt(screen_, column, row).attrs.reverse; }
bool EmulatedScreen::Bold(int column, int row) const { return CellAt(screen_, column, row).attrs.bold; }
bool EmulatedScreen::Underline(int column, int row) const {
  return CellAt(screen_, column, row).attrs.underline != 0;
}

// Looks at the colours the next character would get, not at those of a cell on the screen.
bool EmulatedScreen::PenIsDefault() const {
  VTermValue foreground{}, background{};
  VTermState* state = vterm_obtain_state(vt_);
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
  return VTERM_COLOR_IS_DEFAULT_FG(&foreground.color) && VTERM_COLOR_IS_DEFAULT_BG(&background.color);
}

int EmulatedScreen::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return position.col + 1;
}
int EmulatedScreen::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return position.row + 1;
}

std::string ProgramPath(const std::string& name) { return std::string(GREETPAD_BIN_DIR) + "/" + name; }

std::string Utf8(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // Three bytes take 4, 6 and 6 bits: U+2588 becomes E2 96 88.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}


namespace {

// Removes the directories when destroyed; errors are ignored, as a test may have deleted one
// already.
struct MadeDirectories {
  std::vector<std::string> paths;
  ~MadeDirectories() {
    std::error_code ignored;
    for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::string TemporaryDirectory() {
  // Static, so the directories last until the test process exits normally. A forked child that
  // leaves by _exit or execv runs no destructors and does not delete them.
  static MadeDirectories made;
  // mkdtemp writes the chosen name over the Xs, so this must be a writable array. An empty result
  // means failure.
  char pattern[] = "/tmp/greetpad-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "";
  made.paths.emplace_back(pattern);
  return pattern;
}

// Compares field by field, since padding bytes in the struct may differ between equal modes.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

PtyResult RunInPty(const std::string& program, const PtyOptions& options) {
  PtyResult result;
  result.screen = std::make_unique<EmulatedScreen>(options.rows, options.columns);
  int master = -1, slave = -1;
  winsize size{static_cast<unsigned short>(options.rows), static_cast<unsigned short>(options.columns), 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return result;
  // Set before `modes_before` is read, so the speed belongs to the state the program finds.
  if (options.output_speed != 0) {
    termios modes{};
    tcgetattr(slave, &modes);
    cfsetospeed(&modes, options.output_speed);
    tcsetattr(slave, TCSANOW, &modes);
  }
  result.screen->SetUtf8(options.emulator_utf8);
  tcgetattr(slave, &result.modes_before);
  int pipe_ends[2] = {-1, -1};
  if (options.stdout_to_pipe || options.stdout_pipe_closed || options.no_controlling_terminal) {
    if (pipe(pipe_ends) != 0) return result;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // The terminal hangs up only when no master descriptor is left, and a write to the pipe fails
    // only when no read end is, so the child must not keep its copies.
    close(master);
    if (pipe_ends[0] >= 0) close(pipe_ends[0]);
    StartChild(program, options, slave, pipe_ends[1]);
  }
  // With the parent's write end closed, the pipe can reach its end once the child is gone.
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  if (options.stdout_pipe_closed) {
    close(pipe_ends[0]);
    pipe_ends[0] = -1;
  }
  std::size_t next_input = 0;
  bool signalled = false, stop_sent = false, continued = false, resized = false;
  long stopped_at_ms = -1;
  int status = 0;
  for (;;) {
    pollfd ready[2] = {{master, POLLIN, 0}, {pipe_ends[0], POLLIN, 0}};
    const timespec tick{0, 200 * 1000};  // a fine tick, so the end of a run is seen at once
    // The pipe is left out when there is none, and poll skips a negative master after a hang-up.
    ppoll(ready, pipe_ends[0] >= 0 ? 2 : 1, &tick, nullptr);
    // Emptied on every turn, or a full terminal buffer would block the child.
    if (master >= 0) ReadAvailable(master, result.terminal_bytes);
    if (pipe_ends[0] >= 0) ReadAvailable(pipe_ends[0], result.standard_output);
    const long elapsed_ms = Since(start) / 1000;
    if (!resized && options.resize_after_milliseconds >= 0 && elapsed_ms >= options.resize_after_milliseconds) {
      // Marks where the output is split for the replay after the run. The new size also makes the
      // kernel send SIGWINCH to the terminal's foreground group.
      result.bytes_before_resize = result.terminal_bytes.size();
      const winsize new_size{static_cast<unsigned short>(options.resize_rows),
                             static_cast<unsigned short>(options.resize_columns), 0, 0};
      ioctl(master, TIOCSWINSZ, &new_size);
      resized = true;
    }
    if (master >= 0 && options.hang_up_after_milliseconds >= 0 && elapsed_ms >= options.hang_up_after_milliseconds) {
      close(slave);
      close(master);
      // Later steps test for -1 and so leave the closed terminal alone.
      slave = master = -1;
    }
    // Sends all input now due, in list order; an entry with a later time holds back those after
    // it.
    while (master >= 0 && next_input < options.input.size() &&
           options.input[next_input].after_milliseconds <= elapsed_ms) {
      const std::string& bytes = options.input[next_input++].bytes;
      if (write(master, bytes.data(), bytes.size()) < 0) break;
    }
    if (!signalled && options.signal_after_milliseconds >= 0 && elapsed_ms >= options.signal_after_milliseconds) {
      kill(child, options.signal_number);
      signalled = true;
    }
    if (options.stop_after_milliseconds >= 0 && !stop_sent && elapsed_ms >= options.stop_after_milliseconds) {
      kill(child, SIGTSTP);
      stop_sent = true;
    }
    // The wait counts from when the stop was seen, not from when SIGTSTP was sent.
    if (stopped_at_ms >= 0 && !continued && elapsed_ms >= stopped_at_ms + options.continue_after_milliseconds) {
      kill(child, SIGCONT);
      continued = true;
    }
    rusage usage{};
    // WUNTRACED reports a stop as well as an end, and WNOHANG keeps the loop turning; the result
    // is 0 while nothing has changed.
    const pid_t changed = wait4(child, &status, WNOHANG | WUNTRACED, &usage);
    if (changed == child && !WIFSTOPPED(status)) {
      result.cpu_microseconds = CpuMicroseconds(usage);
      result.user_microseconds = usage.ru_utime.tv_sec * 1000000L + usage.ru_utime.tv_usec;
    }
    if (changed == child && WIFSTOPPED(status)) {
      // Takes in what the program wrote before it stopped, so `bytes_when_stopped` includes its
      // last output.
      if (master >= 0) ReadAvailable(master, result.terminal_bytes);
      result.was_stopped = true;
      result.bytes_when_stopped = result.terminal_bytes;
      tcgetattr(slave, &result.modes_while_stopped);
      stopped_at_ms = elapsed_ms;
      continue;
    }
    if (changed == child) break;
    if (elapsed_ms > options.timeout_milliseconds) {
      result.timed_out = true;
      // SIGKILL ends even a stopped child. The wait below may block, because the end is certain,
      // and it reaps the child.
      kill(child, SIGKILL);
      rusage usage{};
      wait4(child, &status, 0, &usage);
      result.cpu_microseconds = CpuMicroseconds(usage);
      break;
    }
  }
  result.wall_microseconds = Since(start);
  // Picks up what was written between the last read and the child's end.
  if (master >= 0) ReadAvailable(master, result.terminal_bytes);
  if (pipe_ends[0] >= 0) {
    ReadAvailable(pipe_ends[0], result.standard_output);
    close(pipe_ends[0]);
  }
  // The parent's own slave descriptor kept the terminal open after the child ended, so its final
  // modes can still be read; after a hang-up there are none.
  if (slave >= 0) tcgetattr(slave, &result.modes_after);
  if (slave >= 0) close(slave);
  if (master >= 0) close(master);
  result.exited = WIFEXITED(status);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.terminated_by_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (resized) {
    // The emulator changes size at the same point in the output as the terminal did, so earlier
    // bytes are laid out at the old size and later ones at the new.
    result.screen->Feed(result.terminal_bytes.substr(0, result.bytes_before_resize));
    result.screen->Resize(options.resize_rows, options.resize_columns);
    result.screen->Feed(result.terminal_bytes.substr(result.bytes_before_resize));
  } else {
    result.screen->Feed(result.terminal_bytes);
  }
  return result;
}

}  // namespace greetpad::testing
