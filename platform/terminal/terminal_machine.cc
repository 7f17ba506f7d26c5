// The terminal backend: the only place that speaks to a terminal.
//
// The screen's bytes come from the encoder (screen_encoder.cc lists its
// sequences). Sent from here besides:
//   CSI 0 m, CSI ? 25 h, CSI row H
//                         at every end: the terminal's own colours, the cursor
//                         shown, at column 1 of the row the run rests it on
//                         (or the terminal's last row when it has fewer)
//   CAN                   first, when a signal ends or stops the program: it
//                         ends an escape sequence that the signal cut off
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

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/host/write_all.h"
#include "platform/terminal/handover.h"
#include "platform/terminal/pause_schedule.h"
#include "platform/terminal/terminfo.h"

namespace greetpad {
namespace {

constexpr long kTimerHertz = 1193180;

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

bool NoColorSet() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && no_color[0] != '\0';
}

// A run started in the background would stop at its first change of the
// terminal's modes, or paint over the job in front: it keeps off the terminal.
bool InForeground(int tty) { return tcgetpgrp(tty) == getpgrp(); }

// The message cut into lines of at most `width` characters, at blanks where
// there are any.
std::string WrapToWidth(std::string_view message, int width) {
  std::string wrapped;
  while (static_cast<int>(message.size()) > width) {
    std::size_t cut = message.rfind(' ', static_cast<std::size_t>(width));
    const bool at_blank = cut != std::string_view::npos && cut > 0;
    if (!at_blank) cut = static_cast<std::size_t>(width);
    wrapped.append(message.substr(0, cut)) += '\n';
    message.remove_prefix(at_blank ? cut + 1 : cut);
  }
  return wrapped.append(message) += '\n';
}

std::string RowStart(int row) { return "\x1b[" + std::to_string(row) + "H"; }

}  // namespace

TerminalMachine::TerminalMachine() {
  handover::CatchSignals();
  prctl(PR_SET_TIMERSLACK, 1UL);  // pauses of 5 ms want to end on time
  tty_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_ >= 0 && !InForeground(tty_)) {
    close(tty_);
    tty_ = -1;
  }
  if (tty_ < 0) return;
  const TerminalTraits traits = DescribeTraits();
  rows_ = traits.rows;
  columns_ = traits.columns;
  monochrome_ = traits.monochrome;
  encoder_.emplace(traits);
  handover::BlockSignals(true);
  TakeTerminal();
  handover::BlockSignals(false);
}

// Called with the signals blocked: the handlers are armed with the modes as
// found before the run's modes are set.
void TerminalMachine::TakeTerminal() {
  console_tones_ = ioctl(tty_, KIOCSOUND, 0) == 0;
  if (tcgetattr(tty_, &saved_) != 0) {
    handover::Arm({tty_, {}, {}, false, console_tones_}, EndBytes());
    return;
  }
  termios modes = saved_;
  quit_key_ = saved_.c_cc[VQUIT] != _POSIX_VDISABLE ? saved_.c_cc[VQUIT] : 0x1C;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  handover::Arm({tty_, saved_, modes, true, console_tones_}, EndBytes());
  // Refused modes leave the terminal as it was; giving back then restores
  // what is already there.
  (void)tcsetattr(tty_, TCSANOW, &modes);
}

TerminalTraits TerminalMachine::DescribeTraits() const {
  const TerminalDescription description = DescribeTerminal(tty_);
  TerminalTraits traits;
  // A known description without eight colours (vt100, xterm-mono, dumb: no
  // count at all) is monochrome; an unknown TERM keeps colour, as nearly
  // every terminal of today has it.
  traits.monochrome = NoColorSet() || (description.known && description.colours < 8);
  traits.erase_keeps_background = description.erase_keeps_background;
  termios modes{};
  traits.newline_returns = tcgetattr(tty_, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
  winsize size{};
  if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    traits.rows = size.ws_row;
    traits.columns = size.ws_col;
  }
  return traits;
}

std::string TerminalMachine::EndBytes() const {
  std::string end = "\x1b[0m\x1b[?25h";
  if (!message_written_ && rest_row_ > 0) end += RowStart(rest_row_);
  return end;
}

void TerminalMachine::RestCursorOnRow(int row) {
  rest_row_ = std::clamp(row, 1, rows_);
  if (tty_ >= 0) handover::SetEnd(EndBytes());
}

TerminalMachine::~TerminalMachine() {
  if (tty_ < 0) return;
  handover::GiveBack();
  close(tty_);
}

// A terminal or an output that is gone (a hang-up, a closed pipe) takes
// what is left of a frame nowhere.
void TerminalMachine::SendAll(const std::string& bytes) {
  if (tty_ < 0 || bytes.empty()) return;
  WriteAll(tty_, bytes);
}

// After a stop and continue the terminal shows whatever was done while the
// program was stopped: the whole frame goes again.
void TerminalMachine::Present(const CellScreen& screen, const CursorState& cursor) {
  if (tty_ < 0) return;
  frame_.clear();  // keeps its capacity from frame to frame
  if (handover::TakeRepaintRequest()) encoder_->ForgetEverything();
  encoder_->Encode(screen, cursor, frame_);
  presented_ = true;
  last_cursor_ = cursor;
  SendAll(frame_);
}

// A stop and continue during a pause: the screen as last presented, whole.
void TerminalMachine::RepaintAfterStop() {
  if (!presented_ || !handover::TakeRepaintRequest()) return;
  frame_.clear();
  encoder_->EncodeAgain(last_cursor_, frame_);
  SendAll(frame_);
}

// Without a terminal nothing can be seen, so nothing is waited for.
void TerminalMachine::Pause(int milliseconds) {
  if (tty_ < 0) return;
  pause_deadline_ = PauseEnd(pause_deadline_, MonotonicNanoseconds(), milliseconds * 1000000LL);
  const timespec until{static_cast<time_t>(pause_deadline_ / 1000000000LL),
                       static_cast<long>(pause_deadline_ % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    RepaintAfterStop();
  }
}

bool TerminalMachine::KeyWaiting() {
  if (pending_key_ >= 0) return true;
  if (tty_ < 0) return false;
  pollfd ready{tty_, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) return false;
  unsigned char key = 0;
  ssize_t count;
  do {
    count = read(tty_, &key, 1);
  } while (count < 0 && errno == EINTR);
  if (count != 1) return false;  // a hang-up: no key will come, the wait runs out
  if (key == quit_key_) {
    handover::SetBreakFlag();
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
  return handover::BreakFlag();
}

void TerminalMachine::EmptyKeyboard() {
  pending_key_ = -1;
  if (tty_ >= 0) tcflush(tty_, TCIFLUSH);
}

void TerminalMachine::Sound(int hertz) {
  if (tty_ < 0) return;
  if (console_tones_) {
    // A console that refuses the tone stays silent; nothing else to do.
    (void)ioctl(tty_, KIOCSOUND, hertz > 0 ? kTimerHertz / hertz : 0);
  } else if (hertz > 0 && !sounding_) {
    SendAll("\a");
  }
  sounding_ = hertz > 0;
}

void TerminalMachine::WriteStandardOutput(std::string_view line) {
  std::string text(line);
  text += '\n';
  WriteAll(STDOUT_FILENO, text);
  if (encoder_) encoder_->ForgetCursor();
}

// On the terminal the message stands on the rest row in lines no wider
// than the terminal, and the next output follows it; elsewhere (a log) it is
// one line.
void TerminalMachine::WriteMessage(std::string_view message) {
  if (tty_ < 0 || !isatty(STDOUT_FILENO)) {
    WriteStandardOutput(message);
    return;
  }
  SendAll(rest_row_ > 0 ? "\x1b[0m" + RowStart(rest_row_) : "\x1b[0m\r\n");
  const std::string lines = WrapToWidth(message, columns_);
  WriteAll(STDOUT_FILENO, lines);
  encoder_->ForgetEverything();
  message_written_ = true;
  handover::SetEnd(EndBytes());
}

}  // namespace greetpad
