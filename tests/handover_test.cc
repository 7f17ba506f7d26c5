#include "platform/terminal/handover.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace greetpad {
namespace {

// A stop or continue that lands inside the ending handler must wait until it
// is done, and so must every other caught signal inside any handler.
TEST(Handover, EveryCaughtSignalWaitsWhileAHandlerRuns) {
  const int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT};
  struct sigaction before[sizeof caught / sizeof caught[0]];
  for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], nullptr, &before[i]);
  handover::CatchSignals();
  for (int handled : caught) {
    struct sigaction action {};
    sigaction(handled, nullptr, &action);
    for (int other : caught) EXPECT_EQ(sigismember(&action.sa_mask, other), 1) << handled << " lets " << other << " in";
  }
  for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &before[i], nullptr);
}

// Every signal whose default action ends the program, and that a handler
// may catch, is caught: each must give the terminal back first.
TEST(Handover, EveryEndingSignalIsCaught) {
  const int ending[] = {SIGHUP, SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
                        SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
  struct sigaction before[std::size(ending)];
  for (std::size_t i = 0; i < std::size(ending); ++i) sigaction(ending[i], nullptr, &before[i]);
  handover::CatchSignals();
  for (int signal_number : ending) {
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    EXPECT_NE(action.sa_handler, SIG_DFL) << strsignal(signal_number) << " is left to end the program";
  }
  for (std::size_t i = 0; i < std::size(ending); ++i) sigaction(ending[i], &before[i], nullptr);
}

}  // namespace
}  // namespace greetpad
