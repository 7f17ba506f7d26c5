/* A plain C program that makes a run's own writes and pauses: the same
 * recording as greetpad_raw_replay reads, sent through the C library of a
 * dynamically linked program, as any small C program of a login would.
 *
 *   greetpad_libc_replay RECORDING
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static unsigned long long LittleEndian(const unsigned char* at, int bytes) {
  unsigned long long value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return 2;
  static unsigned char recording[1 << 20];
  const size_t size = fread(recording, 1, sizeof recording, file);
  fclose(file);
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return 1;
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
  return 0;
}
