// The terminal backend: the only place that speaks to a terminal.
//
// The screen's bytes come from the encoder (screen_encoder.cc lists its
// sequences). Sent from here besides:
//   CSI 0 m, CSI ? 25 h   at the end: the terminal's own colours, the cursor shown
//   BEL                   one bell where the console has no tone generator
// Nothing else: no clearing, no alternate screen, no scrolling region. The
// painted screen is the product and stays after the program ends.
#include "platform/terminal/terminal_machine.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host/data_files.h"
#include "platform/host/local_clock.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/terminfo.h"

namespace greetpad {
namespace {

constexpr long kTimerHertz = 1193180;

// What a signal handler needs to give the terminal back.
volatile std::sig_atomic_t break_flag = 0;
int signal_tty = -1;
termios signal_saved{};
bool signal_modes_taken = false;
constexpr char kResetRendition[] = "\x1b[0m\x1b[?25h";

void WriteFully(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void GiveBackTerminal() {
  if (signal_tty < 0) return;
  WriteFully(signal_tty, kResetRendition, sizeof kResetRendition - 1);
  if (signal_modes_taken) tcsetattr(signal_tty, TCSANOW, &signal_saved);
}

void OnBreak(int) { break_flag = 1; }

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// A hang-up or a termination ends the program at once, terminal given back.
void OnEndSignal(int signal_number) {
  GiveBackTerminal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void CatchSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnBreak;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnEndSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool NoColorSet() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && no_color[0] != '\0';
}

}  // namespace

TerminalMachine::TerminalMachine() {
  tty_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (isatty(STDIN_FILENO)) keyboard_ = STDIN_FILENO;
  CatchSignals();
  prctl(PR_SET_TIMERSLACK, 1UL);  // pauses of 5 ms want to end on time
  if (tty_ < 0) return;
  TakeTerminal();
  console_tones_ = ioctl(tty_, KIOCSOUND, 0) == 0;
  const TerminalDescription description = DescribeTerminal(tty_);
  TerminalTraits traits;
  traits.monochrome = NoColorSet() || (description.colours >= 0 && description.colours < 8);
  traits.erase_keeps_background = description.erase_keeps_background;
  traits.newline_returns = modes_taken_ && (saved_.c_oflag & OPOST) && (saved_.c_oflag & ONLCR);
  winsize size{};
  if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    traits.rows = size.ws_row;
    traits.columns = size.ws_col;
  }
  monochrome_ = traits.monochrome;
  encoder_.emplace(traits);
}

void TerminalMachine::TakeTerminal() {
  if (tcgetattr(tty_, &saved_) != 0) return;
  termios modes = saved_;
  quit_key_ = saved_.c_cc[VQUIT] != _POSIX_VDISABLE ? saved_.c_cc[VQUIT] : 0x1C;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  signal_saved = saved_;
  signal_tty = tty_;
  signal_modes_taken = modes_taken_ = tcsetattr(tty_, TCSANOW, &modes) == 0;
}

TerminalMachine::~TerminalMachine() {
  if (tty_ < 0) return;
  if (console_tones_) ioctl(tty_, KIOCSOUND, 0);
  SendAll(kResetRendition);
  if (modes_taken_) tcsetattr(tty_, TCSANOW, &saved_);
  signal_tty = -1;
  close(tty_);
}

void TerminalMachine::SendAll(const std::string& bytes) {
  if (tty_ < 0 || bytes.empty()) return;
  WriteFully(tty_, bytes.data(), bytes.size());
}

void TerminalMachine::Present(const CellScreen& screen, const CursorState& cursor) {
  if (tty_ < 0) return;
  std::string out;
  encoder_->Encode(screen, cursor, out);
  SendAll(out);
}

// Pauses keep to a schedule: each one ends a given time after the end of the
// one before, so the time spent drawing between them, and the sleep's own
// lateness, do not add up over an animation. A run that has fallen further
// behind than one pause starts a fresh schedule.
void TerminalMachine::Pause(int milliseconds) {
  const long long now = MonotonicNanoseconds();
  const long long length = milliseconds * 1000000LL;
  if (pause_deadline_ == 0 || now > pause_deadline_ + length) pause_deadline_ = now;
  pause_deadline_ += length;
  const timespec until{static_cast<time_t>(pause_deadline_ / 1000000000LL),
                       static_cast<long>(pause_deadline_ % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

bool TerminalMachine::KeyWaiting() {
  if (pending_key_ >= 0) return true;
  if (keyboard_ < 0) return false;
  pollfd ready{keyboard_, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) return false;
  unsigned char key = 0;
  if (read(keyboard_, &key, 1) != 1) {
    keyboard_ = -1;  // the end of the input: no key will ever come
    return false;
  }
  if (key == quit_key_) {
    break_flag = 1;
    return false;
  }
  pending_key_ = key;
  return true;
}

char TerminalMachine::TakeKey() {
  if (!KeyWaiting()) return '\0';
  const char key = static_cast<char>(pending_key_);
  pending_key_ = -1;
  return key;
}

bool TerminalMachine::BreakFlag() {
  KeyWaiting();
  return break_flag != 0;
}

void TerminalMachine::EmptyKeyboard() {
  pending_key_ = -1;
  if (keyboard_ >= 0) tcflush(keyboard_, TCIFLUSH);
}

TimeOfDay TerminalMachine::Clock() { return LocalTimeOfDay(); }

CalendarDate TerminalMachine::Today() { return LocalDate(); }

void TerminalMachine::Sound(int hertz) {
  if (tty_ < 0) return;
  if (console_tones_) {
    ioctl(tty_, KIOCSOUND, hertz > 0 ? kTimerHertz / hertz : 0);
  } else if (hertz > 0 && !sounding_) {
    SendAll("\a");
  }
  sounding_ = hertz > 0;
}

void TerminalMachine::WriteStandardOutput(std::string_view line) {
  std::string text(line);
  text += '\n';
  WriteFully(STDOUT_FILENO, text.data(), text.size());
  if (encoder_) encoder_->ForgetCursor();
}

std::unique_ptr<ByteSource> TerminalMachine::OpenForReading(std::string_view name, int& error) {
  return OpenDataFile(name, error);
}

}  // namespace greetpad
