// The limit under a program's CPU: its own recorded terminal output and
// pauses sent again with nothing else. No C library, no loader, no
// start-up code: system calls straight from _start.
//
//   greetpad_raw_replay RECORDING
//
// A recording is a series of steps: 'W', a 32-bit length and that many
// bytes, one write to the terminal; or 'P' and a 64-bit count of
// nanoseconds, a pause until that long after the replay began (the
// programs pause on an absolute schedule too).
#include <asm/unistd.h>
#include <fcntl.h>
#include <time.h>

namespace {

long Syscall(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
  long result;
  register long r10 asm("r10") = d;
  asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10) : "rcx", "r11", "memory");
  return result;
}

[[noreturn]] void Exit(int status) {
  Syscall(__NR_exit_group, status);
  __builtin_unreachable();
}

constexpr long kLargest = 1 << 20;
char recording[kLargest];

unsigned long Read(const char* at, int bytes) {
  unsigned long value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(at[i]);
  return value;
}

int Replay(const char* path) {
  const long file = Syscall(__NR_open, reinterpret_cast<long>(path), O_RDONLY);
  if (file < 0) return 2;
  long size = 0;
  for (long got; (got = Syscall(__NR_read, file, reinterpret_cast<long>(recording + size), kLargest - size)) > 0;) {
    size += got;
  }
  Syscall(__NR_close, file);
  const long tty = Syscall(__NR_open, reinterpret_cast<long>("/dev/tty"), O_RDWR | O_NOCTTY);
  if (tty < 0) return 1;
  timespec start{};
  Syscall(__NR_clock_gettime, CLOCK_MONOTONIC, reinterpret_cast<long>(&start));
  for (long at = 0; at < size;) {
    const char kind = recording[at++];
    if (kind == 'W' && at + 4 <= size) {
      const long length = static_cast<long>(Read(recording + at, 4));
      at += 4;
      if (at + length > size) return 3;
      Syscall(__NR_write, tty, reinterpret_cast<long>(recording + at), length);
      at += length;
    } else if (kind == 'P' && at + 8 <= size) {
      const unsigned long after = Read(recording + at, 8);
      at += 8;
      timespec until = start;
      until.tv_nsec += static_cast<long>(after % 1000000000UL);
      until.tv_sec += static_cast<long>(after / 1000000000UL) + until.tv_nsec / 1000000000L;
      until.tv_nsec %= 1000000000L;
      Syscall(__NR_clock_nanosleep, CLOCK_MONOTONIC, TIMER_ABSTIME, reinterpret_cast<long>(&until), 0);
    } else {
      return 3;
    }
  }
  return 0;
}

}  // namespace

// The stack at entry holds argc, then argv.
extern "C" [[noreturn]] void ReplayMain(long* stack) {
  const long argc = stack[0];
  char** argv = reinterpret_cast<char**>(stack + 1);
  Exit(argc < 2 ? 2 : Replay(argv[1]));
}

asm(R"(
  .text
  .globl _start
_start:
  mov %rsp, %rdi
  and $-16, %rsp
  call ReplayMain
)");
