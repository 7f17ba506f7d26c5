// Every signal handler here calls only async-signal-safe functions: write,
// ioctl, tcsetattr, sigaction and raise.
#include "platform/terminal/handover.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/host/write_all.h"

namespace greetpad::handover {
namespace {

// The signals whose default action ends the program and that a handler
// may catch; each gives the terminal back and then ends as it would have.
constexpr int kEndingSignals[] = {SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
                                  SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU,   SIGXFSZ, SIGVTALRM,
                                  SIGPROF, SIGSYS};

// Written by normal code only while the signals are blocked; `armed` is set
// last and cleared first.
Terminal terminal_state;
char end_bytes[64];
volatile std::sig_atomic_t end_length = 0;
volatile std::sig_atomic_t armed = 0;
volatile std::sig_atomic_t break_flag = 0;
volatile std::sig_atomic_t repaint_requested = 0;
volatile std::sig_atomic_t resized = 0;

// A write cut off by the signal may have left the terminal inside an escape
// sequence; CAN ends it, so the reset that follows is read as one.
constexpr char kCancel = '\x18';

void Restore(bool cancel_sequence) {
  if (!armed) return;
  const int tty = terminal_state.tty;
  if (terminal_state.console_tones) ioctl(tty, KIOCSOUND, 0);
  // A terminal that is gone takes nothing more to give back.
  if (cancel_sequence && terminal_state.sequences) WriteAll(tty, std::string_view(&kCancel, 1));
  WriteAll(tty, std::string_view(end_bytes, static_cast<std::size_t>(end_length)));
  // A failed restore (the terminal hung up) leaves nothing else to try.
  if (terminal_state.modes_taken) tcsetattr(terminal_state.keys, TCSANOW, &terminal_state.saved);
}

void OnBreak(int) { break_flag = 1; }

void OnResize(int) { resized = 1; }

void OnEnd(int signal_number) {
  Restore(true);
  armed = 0;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);  // delivered as the handler returns: the status stays honest
}

// Stopped, the terminal is the shell's; SIGSTOP stops even a process whose
// group has no shell to continue it, as under a test's pseudo-terminal.
void OnStop(int) {
  const int saved_errno = errno;
  Restore(true);
  std::raise(SIGSTOP);
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (armed && terminal_state.modes_taken) tcsetattr(terminal_state.keys, TCSANOW, &terminal_state.taken);
  if (armed) repaint_requested = 1;
  errno = saved_errno;
}

sigset_t CaughtSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

// Every caught signal waits while a handler runs: a stop or continue that
// lands in the ending handler would otherwise take the terminal's modes
// again just before the program dies.
void Catch(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_mask = CaughtSignals();
  action.sa_handler = handler;
  sigaction(signal_number, &action, nullptr);
}

void CopyEnd(std::string_view end) {
  const std::size_t length = end.size() < sizeof end_bytes ? end.size() : sizeof end_bytes - 1;
  std::memcpy(end_bytes, end.data(), length);
  end_length = static_cast<std::sig_atomic_t>(length);
}

bool Ignored(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void CatchSignals() {
  Catch(SIGINT, OnBreak);
  for (int signal_number : kEndingSignals) {
    if (signal_number != SIGHUP || !Ignored(SIGHUP)) Catch(signal_number, OnEnd);
  }
  Catch(SIGWINCH, OnResize);
  Catch(SIGTSTP, OnStop);
  Catch(SIGCONT, OnContinue);
}

void BlockSignals(bool block) {
  const sigset_t set = CaughtSignals();
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void Arm(const Terminal& terminal, std::string_view end) {
  terminal_state = terminal;
  CopyEnd(end);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
}

void SetEnd(std::string_view end) {
  BlockSignals(true);
  CopyEnd(end);
  BlockSignals(false);
}

void GiveBack() {
  BlockSignals(true);
  Restore(false);
  armed = 0;
  BlockSignals(false);
}

bool BreakFlag() { return break_flag != 0; }
void SetBreakFlag() { break_flag = 1; }

bool TakeRepaintRequest() {
  if (!repaint_requested) return false;
  repaint_requested = 0;
  return true;
}

bool TakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

}  // namespace greetpad::handover
