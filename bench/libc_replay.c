/* A plain C program that makes a run's own writes and pauses: the same
 * recording as greetpad_raw_replay reads, sent through the C library of a
 * dynamically linked program, as any small C program of a login would.
 *
 *   greetpad_libc_replay RECORDING [DATA_FILE]
 *
 * Given a data file's name (empty for a program that reads none) it first
 * makes the calls that every run of the programs makes around its writes,
 * and nothing more: the terminal's device, its terminfo entry found as the
 * programs search for it, its modes made raw and given back, the handlers
 * that give them back on a signal, greetpad.conf, the time zone and the
 * data file read. So it is the floor of a run that keeps the terminal safe.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static unsigned long long LittleEndian(const unsigned char* at, int bytes) {
  unsigned long long value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

static int tty = -1;
static struct termios shown_modes;

static void GiveTerminalBack(int signal_number) {
  tcsetattr(tty, TCSANOW, &shown_modes);
  _exit(128 + signal_number);
}

static void ReadWhole(const char* path, size_t room) {
  if (path[0] == 0) return;
  char* block = mmap(NULL, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const int file = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (file >= 0) {
    struct stat status;
    fstat(file, &status);
    while (read(file, block, room) > 0) {
    }
    close(file);
  }
  if (block != MAP_FAILED) munmap(block, room);
}

static void ReadTerminfo(void) {
  const char* term = getenv("TERM");
  const char* home = getenv("HOME");
  if (term == NULL || term[0] == 0) return;
  char home_terminfo[512];
  snprintf(home_terminfo, sizeof home_terminfo, "%s/.terminfo", home ? home : "");
  const char* directories[] = {home_terminfo, "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  for (size_t d = 0; d < sizeof directories / sizeof *directories; ++d) {
    char paths[2][600];
    snprintf(paths[0], sizeof paths[0], "%s/%c/%s", directories[d], term[0], term);
    snprintf(paths[1], sizeof paths[1], "%s/%02x/%s", directories[d], (unsigned char)term[0], term);
    for (int p = 0; p < 2; ++p) {
      const int file = open(paths[p], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (file < 0) continue;
      struct stat status;
      char entry[32768];
      fstat(file, &status);
      if (read(file, entry, sizeof entry) < 0) entry[0] = 0;
      close(file);
      return;
    }
  }
}

/* As the programs do, with the handlers' signals held off meanwhile. */
static void SetModes(const struct termios* modes) {
  sigset_t handled, before;
  sigfillset(&handled);
  sigprocmask(SIG_BLOCK, &handled, &before);
  tcsetattr(tty, TCSANOW, modes);
  sigprocmask(SIG_SETMASK, &before, NULL);
}

static const int kHandled[] = {SIGINT,  SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                               SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ,
                               SIGVTALRM, SIGPROF, SIGSYS, SIGWINCH, SIGTSTP, SIGCONT};

static void LoginSetup(const char* data_file) {
  pid_t group;
  ioctl(tty, TIOCGPGRP, &group);
  getpgrp();
  ReadTerminfo();
  tcgetattr(tty, &shown_modes);
  struct winsize size;
  ioctl(tty, TIOCGWINSZ, &size);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = GiveTerminalBack;
  sigfillset(&action.sa_mask);
  for (size_t i = 0; i < sizeof kHandled / sizeof *kHandled; ++i) sigaction(kHandled[i], &action, NULL);
  struct termios raw = shown_modes;
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~IXON;
  SetModes(&raw);
  ReadWhole("greetpad.conf", 4096);
  const time_t now = time(NULL);
  struct tm local;
  localtime_r(&now, &local);
  ReadWhole(data_file, 266240);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return 2;
  static unsigned char recording[1 << 20];
  const size_t size = fread(recording, 1, sizeof recording, file);
  fclose(file);
  tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return 1;
  if (argc > 2) LoginSetup(argv[2]);
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (size_t at = 0; at < size;) {
    const unsigned char kind = recording[at++];
    if (kind == 'W' && at + 4 <= size) {
      const size_t length = (size_t)LittleEndian(recording + at, 4);
      at += 4;
      if (at + length > size || write(tty, recording + at, length) < 0) return 3;
      at += length;
    } else if (kind == 'P' && at + 8 <= size) {
      const unsigned long long after = LittleEndian(recording + at, 8);
      at += 8;
      struct timespec until = start;
      until.tv_nsec += (long)(after % 1000000000ULL);
      until.tv_sec += (time_t)(after / 1000000000ULL) + until.tv_nsec / 1000000000L;
      until.tv_nsec %= 1000000000L;
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL);
    } else {
      return 3;
    }
  }
  if (argc > 2) SetModes(&shown_modes);
  close(tty);
  return 0;
}
