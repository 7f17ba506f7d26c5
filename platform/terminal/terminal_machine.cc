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
//   rmacs                 at every end outside UTF-8, where the terminal has
//                         a line-drawing set: its own sequence to leave it
// Nothing else: no clearing, no alternate screen, no scrolling region. The
// painted screen is the product and stays after the program ends.
//
// A terminal without cursor addressing (no "cup", or TERM not set) gets
// plain lines of text and no escape byte at all. On a line slower than
// 38400 baud, and for plain text, the frames of the animations are neither
// sent nor waited for: a screen is sent when the run looks for a key (a
// person waits on it) and at the end.
#include "platform/terminal/terminal_machine.h"

#include "platform/unicode.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"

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

bool SlowLine(const termios& modes) {
  const speed_t speed = cfgetospeed(&modes);
  return speed != B0 && speed < B38400;
}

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
  OpenTerminal();
  if (out_ < 0) return;
  const TerminalTraits traits = DescribeTraits();
  rows_ = traits.rows;
  columns_ = traits.columns;
  monochrome_ = traits.monochrome;
  if (!plain_) encoder_.emplace(traits);
  handover::BlockSignals(true);
  TakeTerminal();
  handover::BlockSignals(false);
}

// The controlling terminal; without one, standard output for the screen and
// standard input for the keys, each where it is a terminal.
void TerminalMachine::OpenTerminal() {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    if (!InForeground(tty)) {
      close(tty);
      return;
    }
    out_ = in_ = tty;
    own_terminal_ = true;
    return;
  }
  if (isatty(STDOUT_FILENO)) out_ = STDOUT_FILENO;
  if (out_ >= 0 && isatty(STDIN_FILENO)) in_ = STDIN_FILENO;
}

// Called with the signals blocked: the handlers are armed with the modes as
// found before the run's modes are set.
void TerminalMachine::TakeTerminal() {
  console_tones_ = !plain_ && ioctl(out_, KIOCSOUND, 0) == 0;
  handover::Terminal terminal{out_, in_, {}, {}, false, console_tones_, !plain_};
  if (in_ < 0 || (!saved_known_ && tcgetattr(in_, &saved_) != 0)) {
    handover::Arm(terminal, EndBytes());
    return;
  }
  termios modes = saved_;
  quit_key_ = saved_.c_cc[VQUIT] != _POSIX_VDISABLE ? saved_.c_cc[VQUIT] : 0x1C;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);  // Ctrl-S is a key, and stops no output
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  terminal.saved = saved_;
  terminal.taken = modes;
  terminal.modes_taken = true;
  handover::Arm(terminal, EndBytes());
  // Refused modes leave the terminal as it was; giving back then restores
  // what is already there.
  (void)tcsetattr(in_, TCSANOW, &modes);
}

TerminalTraits TerminalMachine::DescribeTraits() {
  TerminalDescription description = DescribeTerminal();
  KeepSafeLineDrawing(description);
  TerminalTraits traits;
  plain_ = !description.cursor_addressing;
  // A known description without eight colours (vt100, xterm-mono, dumb: no
  // count at all) is monochrome; an unknown TERM keeps colour, as nearly
  // every terminal of today has it.
  traits.monochrome = NoColorSet() || (description.known && description.colours < 8);
  traits.erase_keeps_background = description.erase_keeps_background;
  traits.utf8 = utf8_ = LocaleIsUtf8();
  if (!utf8_) {
    traits.line_drawing_pairs = description.line_drawing_pairs;
    traits.enter_line_drawing = description.enter_line_drawing;
    traits.leave_line_drawing = leave_line_drawing_ = description.leave_line_drawing;
    traits.enable_line_drawing = description.enable_line_drawing;
  }
  termios modes{};
  const bool modes_known = tcgetattr(out_, &modes) == 0;
  traits.newline_returns = newline_returns_ = modes_known && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
  slow_ = modes_known && SlowLine(modes);
  if (modes_known && in_ == out_) saved_ = modes, saved_known_ = true;  // read once for both
  winsize size{};
  if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    traits.rows = size.ws_row;
    traits.columns = size.ws_col;
  }
  return traits;
}

std::string TerminalMachine::EndBytes() const {
  if (plain_) return "";
  std::string end = leave_line_drawing_ + "\x1b[0m\x1b[?25h";
  if (!message_written_ && rest_row_ > 0) end += RowStart(rest_row_);
  return end;
}

void TerminalMachine::RestCursorOnRow(int row) {
  wanted_rest_row_ = row;
  rest_row_ = std::clamp(row, 1, rows_);
  if (out_ >= 0) handover::SetEnd(EndBytes());
}

// The last frame and the terminal's restore go in one write.
TerminalMachine::~TerminalMachine() {
  if (out_ < 0) return;
  SendHeldFrame();
  pending_ += EndBytes();
  Flush();
  handover::SetEnd("");
  handover::GiveBack();
  if (own_terminal_) close(out_);
}

void TerminalMachine::Flush() {
  Send(pending_);
  pending_.clear();  // keeps its capacity from frame to frame
}

// A terminal or an output that is gone (a hang-up, a closed pipe) takes
// nothing more, and the run goes on without pauses to its end.
void TerminalMachine::Send(const std::string& bytes) {
  if (out_ < 0 || gone_ || bytes.empty()) return;
  if (!WriteAll(out_, bytes)) gone_ = true;
}

// On a slow line, or for plain text, a frame that no one waits on is held
// back: the next one replaces it, and only the last is sent.
bool TerminalMachine::FramesWaitedFor() const { return keys_asked_ || !slow_; }

void TerminalMachine::Present(const CellScreen& screen, const CursorState& cursor) {
  if (out_ < 0 || plain_ || gone_) return;
  FollowTerminal(false);
  if (!FramesWaitedFor()) {
    // Off the stack: only a slow line holds a frame back.
    if (held_) {
      *held_ = screen;
    } else {
      held_ = std::make_unique<CellScreen>(screen);
    }
    held_cursor_ = cursor;
    return;
  }
  held_.reset();
  SendFrame(screen, cursor);
}

// A frame goes out when it is to be seen: at the next pause, the next look
// for a key, the next line on standard output, or the end.
void TerminalMachine::SendFrame(const CellScreen& screen, const CursorState& cursor) {
  encoder_->Encode(screen, cursor, pending_);
  presented_ = true;
  last_cursor_ = cursor;
}

void TerminalMachine::SendHeldFrame() {
  if (!held_) return;
  SendFrame(*held_, held_cursor_);
  held_.reset();
}

// After a stop and continue the terminal shows whatever was done while the
// program was stopped, and after a change of size whatever the terminal
// made of the old screen: the next frame goes whole, clipped to the
// terminal as it is now, or (`now`, during a pause) the last one again.
void TerminalMachine::FollowTerminal(bool now) {
  if (!encoder_) return;
  bool repaint = handover::TakeRepaintRequest();
  winsize size{};
  if (handover::TakeResize() && ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
    encoder_->Resize(rows_, columns_);
    if (wanted_rest_row_ > 0) RestCursorOnRow(wanted_rest_row_);
    repaint = true;
  }
  if (!repaint) return;
  encoder_->ForgetEverything();
  if (!now || !presented_ || held_) return;
  encoder_->EncodeAgain(last_cursor_, pending_);
  Flush();
}

// Pauses are for frames that are seen: without a terminal, and for frames
// held back, nothing is waited for.
void TerminalMachine::Pause(int milliseconds) {
  if (out_ < 0 || gone_ || hung_up_ || ((plain_ || slow_) && !keys_asked_)) return;
  Flush();
  pause_deadline_ = PauseEnd(pause_deadline_, MonotonicNanoseconds(), milliseconds * 1000000LL);
  const timespec until{static_cast<time_t>(pause_deadline_ / 1000000000LL),
                       static_cast<long>(pause_deadline_ % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    FollowTerminal(true);
  }
}

// The wait sleeps in poll until the keyboard has something or the wait's end
// comes; a signal (a resize, the break) wakes it early.
void TerminalMachine::AwaitKey(int milliseconds) {
  if (KeyWaiting() || out_ < 0 || handover::BreakFlag()) return;
  pause_deadline_ = PauseEnd(pause_deadline_, MonotonicNanoseconds(), milliseconds * 1000000LL);
  for (long long left; (left = pause_deadline_ - MonotonicNanoseconds()) > 0;) {
    pollfd ready{in_, POLLIN, 0};
    const int woken = poll(&ready, 1, static_cast<int>((left + 999999) / 1000000));
    if (woken < 0 && errno == EINTR) FollowTerminal(true);
    if ((woken > 0 && KeyWaiting()) || handover::BreakFlag()) return;
  }
}

// A keyboard that is gone (a hang-up, an error, the end of its input) ends
// a wait as a key would: no key will ever come. So does a screen with no
// keyboard before it.
bool TerminalMachine::KeyWaiting() {
  keys_asked_ = true;
  SendHeldFrame();
  Flush();
  if (pending_key_ >= 0) return true;
  if (out_ < 0) return false;
  if (in_ < 0 || hung_up_ || gone_) return true;
  pollfd ready{in_, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0) return false;
  if ((ready.revents & POLLIN) == 0) {
    hung_up_ = (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    return hung_up_;
  }
  unsigned char key = 0;
  ssize_t count;
  do {
    count = read(in_, &key, 1);
  } while (count < 0 && errno == EINTR);
  if (count != 1) {
    hung_up_ = !(count < 0 && errno == EAGAIN);
    return hung_up_;
  }
  if (key == quit_key_) {
    handover::SetBreakFlag();
    return false;
  }
  pending_key_ = key;
  return true;
}

char TerminalMachine::TakeKey() {
  if (!KeyWaiting() || pending_key_ < 0) return '\0';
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
  if (in_ >= 0) tcflush(in_, TCIFLUSH);
}

void TerminalMachine::Sound(int hertz) {
  if (out_ < 0 || plain_) return;
  if (console_tones_) {
    // A console that refuses the tone stays silent; nothing else to do.
    (void)ioctl(out_, KIOCSOUND, hertz > 0 ? kTimerHertz / hertz : 0);
  } else if (hertz > 0 && !sounding_) {
    pending_ += '\a';  // with the frame it sounds with
  }
  sounding_ = hertz > 0;
}

// Each glyph as the terminal can show it: UTF-8, or its nearest ASCII.
void TerminalMachine::WriteTextLine(std::string_view line) {
  if (out_ < 0) return;
  std::string text;
  for (std::size_t at = 0; at < line.size();) {
    const unicode::Cluster cluster = unicode::NextCluster(line.substr(at));
    const CellCharacter character = CellCharacterOf(line.substr(at, cluster.length));
    at += cluster.length;
    if (utf8_) {
      text += GlyphOf(character);
    } else {
      text += PlainFormOf(character);
      if (cluster.cells == 2) text += ' ';  // the layout keeps its columns
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  Send(text + (newline_returns_ ? "\n" : "\r\n"));
}

void TerminalMachine::WriteStandardOutput(std::string_view line) {
  SendHeldFrame();
  Flush();
  std::string text(line);
  text += '\n';
  WriteAll(STDOUT_FILENO, text);
  if (encoder_) encoder_->ForgetCursor();
}

// The log names the program that writes (the C library's default).
void TerminalMachine::LogToSystem(std::string_view line) {
  syslog(LOG_USER | LOG_WARNING, "%.*s", static_cast<int>(line.size()), line.data());
}

// On the terminal the message stands on the rest row in lines no wider
// than the terminal, and the next output follows it; elsewhere (a log, or
// plain text) it is one line.
void TerminalMachine::WriteMessage(std::string_view message) {
  SendHeldFrame();
  Flush();
  if (out_ < 0 || plain_ || !isatty(STDOUT_FILENO)) {
    WriteStandardOutput(message);
    return;
  }
  Send(leave_line_drawing_ + (rest_row_ > 0 ? "\x1b[0m" + RowStart(rest_row_) : "\x1b[0m\r\n"));
  const std::string lines = WrapToWidth(message, columns_);
  WriteAll(STDOUT_FILENO, lines);
  encoder_->ForgetEverything();
  message_written_ = true;
  handover::SetEnd(EndBytes());
}

}  // namespace greetpad
