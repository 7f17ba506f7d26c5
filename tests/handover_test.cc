#include "platform/terminal/handover.h"

#include <gtest/gtest.h>

#include <csignal>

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

}  // namespace
}  // namespace greetpad
