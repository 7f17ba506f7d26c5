// The floor under greetpad-notice's CPU: a program that does nothing but
// what its animation must, 49 frames of about 200 bytes to the terminal,
// each followed by a pause of 5 ms on the same absolute schedule.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

int main() {
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) return 1;
  char frame[200];
  std::memset(frame, 'x', sizeof frame);
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  for (int i = 0; i < 49; ++i) {
    if (write(tty, "\x1b[H", 3) < 0 || write(tty, frame, sizeof frame) < 0) return 1;
    until.tv_nsec += 5000000;
    if (until.tv_nsec >= 1000000000) until.tv_nsec -= 1000000000, ++until.tv_sec;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  }
  return 0;
}
