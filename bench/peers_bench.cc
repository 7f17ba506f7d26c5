// The programs as a login meets them, beside their peers, measured in one
// run: CPU per run of each program against dialog --infobox of the same
// box; the dated scan of greetpad-events against grep on the same file;
// bytes per changed cell; peak memory on a small and a large file.
//
//   greetpad_peers_bench EXAMPLES_DIR [RUNS] [SCAN_MB] [PEAK_MB]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/profile.h"
#include "tests/pty_harness.h"
#include "tests/support.h"

namespace greetpad {
namespace {

using testing::PtyOptions;
using testing::PtyResult;
using testing::RunInPty;
using testing::TodayMmdd;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The first record of a record file: every run draws it and opens the same window.
std::string FirstRecord(const std::string& bytes) {
  const std::size_t end = bytes.find("\r\n*\r\n");
  return end == std::string::npos ? bytes : bytes.substr(0, end + 5);
}

const std::vector<std::string> kTodaysEntries = {"An entry for today", "A second one", "A third",
                                                 "A fourth",           "A fifth",      "A sixth"};

std::string TodaysLines() {
  std::string lines;
  for (const std::string& entry : kTodaysEntries) lines += TodayMmdd() + " " + entry + "\r\n";
  return lines;
}

// Lines of 10 to 80 characters with random dates, today's six entries
// spread among them.
void WriteLargeDatedFile(const std::string& path, long megabytes) {
  std::ofstream out(path, std::ios::binary);
  const long target = megabytes * 1000 * 1000;
  std::uint32_t state = 12345;
  const auto next = [&](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  std::string block;
  long written = 0;
  std::size_t placed = 0;
  const std::string today = TodayMmdd();
  while (written < target) {
    char date[8];
    std::snprintf(date, sizeof date, "%02u%02u", 1 + next(12), 1 + next(28));
    std::string line = date;
    if (line == today) line = "0000";
    line += " " + std::string(5 + next(71), 'a' + static_cast<char>(next(26)));
    block += line + "\r\n";
    if (placed < kTodaysEntries.size() && written > target / 7 * static_cast<long>(placed + 1)) {
      block += today + " " + kTodaysEntries[placed++] + "\r\n";
    }
    if (block.size() > 1 << 20) {
      out << block;
      written += static_cast<long>(block.size());
      block.clear();
    }
  }
  out << block;
}

double WallSeconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

PtyResult Run(const std::string& program, const std::string& directory, std::vector<std::string> arguments = {}) {
  PtyOptions options;
  options.directory = directory;
  options.arguments = std::move(arguments);
  options.input = {{0, " "}};  // the question programs' key
  return RunInPty(program, options);
}

const std::vector<std::string> kDialogBox = {"--infobox", "This is an example of GREETPAD with a message", "9", "62"};

// Each program and dialog in turn, round after round, so both meet the
// machine as it is at that moment.
void CpuPerRun(const std::string& examples, int rounds) {
  const std::string directory = testing::TemporaryDirectory();
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->DataFileName);
    switch (profile->SourceKind) {
      case DailySource::RecordFile:
        std::ofstream(directory + "/" + name, std::ios::binary) << FirstRecord(Slurp(examples + "/" + name));
        break;
      case DailySource::DatedFile:
        std::ofstream(directory + "/" + name, std::ios::binary) << TodaysLines();
        break;
      case DailySource::FixedNotice:
        break;
    }
  }
  std::map<std::string, std::vector<long>> cpu;
  std::map<std::string, std::pair<std::size_t, long>> cells;
  std::vector<long> dialog, floor, nothing;
  for (int round = 0; round < rounds; ++round) {
    for (const VariantProfile* profile : kAllProfiles) {
      const std::string name(profile->ProgramName);
      const PtyResult run = Run(testing::ProgramPath(name), directory);
      cpu[name].push_back(run.cpu_microseconds);
      cells[name] = {run.terminal_bytes.size(), run.screen->CellsChanged()};
      dialog.push_back(Run("/usr/bin/dialog", directory, kDialogBox).cpu_microseconds);
    }
    floor.push_back(Run(testing::ProgramPath("greetpad_pause_floor"), directory).cpu_microseconds);
    nothing.push_back(Run("/bin/true", directory).cpu_microseconds);
  }
  const double dialog_ms = Median(dialog) / 1000.0;
  std::printf("| program | CPU per run ms | dialog --infobox 62x9, same rounds | ratio | bytes to the terminal | cells changed | bytes per changed cell |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    const double ms = Median(cpu[name]) / 1000.0;
    const auto [bytes, changed] = cells[name];
    std::printf("| %s | %.2f | %.2f | %.2f | %zu | %ld | %.2f |\n", name.c_str(), ms, dialog_ms, ms / dialog_ms, bytes,
                changed, static_cast<double>(bytes) / changed);
  }
  std::printf("| 49 frames and pauses of 5 ms, nothing else (bench/pause_floor.cc) | %.2f | | | | | |\n",
              Median(floor) / 1000.0);
  std::printf("| /bin/true | %.2f | | | | | |\n", Median(nothing) / 1000.0);
  std::printf("\n(medians of %d runs each, under a pseudo-terminal; CPU is the reaped child's user and system time)\n",
              rounds);
}

double MedianWall(int runs, const std::function<void()>& work) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) seconds.push_back(WallSeconds(work));
  return Median(seconds);
}

// The whole program on the large file, less the same program on a file of
// the same six entries (the same window, the same pauses).
void DatedScan(long megabytes, int runs) {
  const std::string large = testing::TemporaryDirectory(), small = testing::TemporaryDirectory();
  WriteLargeDatedFile(large + "/EVENTS.TXT", megabytes);
  std::ofstream(small + "/EVENTS.TXT", std::ios::binary) << TodaysLines();
  const double mb = static_cast<double>(Slurp(large + "/EVENTS.TXT").size()) / 1e6;
  const std::string program = testing::ProgramPath("greetpad-events");
  Run(program, large);  // the file in the page cache
  const double with_large = MedianWall(runs, [&] { Run(program, large); });
  const double with_small = MedianWall(runs, [&] { Run(program, small); });
  const std::string grep = "cd " + large + " && LC_ALL=C grep -c '^" + TodayMmdd() + "' EVENTS.TXT > grep-count.txt";
  const double grep_seconds = MedianWall(runs, [&] {
    if (std::system(grep.c_str()) != 0) std::perror("grep");
  });
  const double ours = with_large - with_small;
  std::printf("| dated scan, %.0f MB of 10 to 80 character lines | greetpad-events %.0f MB/s (%.1f ms) | "
              "LC_ALL=C grep -c %.0f MB/s (%.1f ms) | ratio %.2f |\n",
              mb, mb / ours, ours * 1000, mb / grep_seconds, grep_seconds * 1000, grep_seconds / ours);
}

// No file holds a login: a run on a 4 GB sparse file (refused at the open)
// and on a 1 GiB one (the largest taken) beside a run on a one-record file.
void LargeFiles(const std::string& examples, int runs) {
  const std::string small = testing::TemporaryDirectory(), largest = testing::TemporaryDirectory(),
                    huge = testing::TemporaryDirectory();
  std::ofstream(small + "/QUOTES.TXT", std::ios::binary) << FirstRecord(Slurp(examples + "/QUOTES.TXT"));
  std::ofstream(largest + "/QUOTES.TXT", std::ios::binary).close();
  std::ofstream(huge + "/QUOTES.TXT", std::ios::binary).close();
  if (truncate((largest + "/QUOTES.TXT").c_str(), 1LL << 30) != 0 || truncate((huge + "/QUOTES.TXT").c_str(), 4LL << 30) != 0) {
    std::perror("truncate");
    return;
  }
  const std::string program = testing::ProgramPath("greetpad-quote");
  const auto wall = [&](const std::string& directory) { return MedianWall(runs, [&] { Run(program, directory); }) * 1000; };
  std::printf("| greetpad-quote, whole run | one-record file %.0f ms | 1 GiB sparse file (the largest taken) %.0f ms | "
              "4 GB sparse file (refused, status 8) %.0f ms |\n",
              wall(small), wall(largest), wall(huge));
  std::remove((largest + "/QUOTES.TXT").c_str());
  std::remove((huge + "/QUOTES.TXT").c_str());
}

long PeakKilobytes(const std::string& program, const std::string& directory) {
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (chdir(directory.c_str()) != 0) _exit(126);
    execl(program.c_str(), "greetpad-events", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

void PeakMemory(long small_mb, long large_mb) {
  for (long megabytes : {small_mb, large_mb}) {
    const std::string directory = testing::TemporaryDirectory();
    WriteLargeDatedFile(directory + "/EVENTS.TXT", megabytes);
    std::printf("| greetpad-events peak memory | %ld MB file | %ld kB |\n", megabytes,
                PeakKilobytes(testing::ProgramPath("greetpad-events"), directory));
    std::remove((directory + "/EVENTS.TXT").c_str());
  }
}

}  // namespace
}  // namespace greetpad

int main(int argc, char** argv) {
  const std::string examples = argc > 1 ? argv[1] : "examples";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
  const long scan_mb = argc > 3 ? std::atol(argv[3]) : 100;
  const long peak_mb = argc > 4 ? std::atol(argv[4]) : 1000;
  greetpad::CpuPerRun(examples, runs);
  std::printf("\n");
  greetpad::DatedScan(scan_mb, 9);
  greetpad::LargeFiles(examples, 5);
  greetpad::PeakMemory(1, peak_mb);
  return 0;
}
