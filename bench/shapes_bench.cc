// Every program and greetpad-check on data files of the shapes that cost a
// reader most, beside `wc -l` on the same file: wall time, peak memory and
// exit status of a run without a terminal (the median of three), against
// the same run on a small file.
//
//   greetpad_shapes_bench [MEGABYTES]
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/profile.h"
#include "tests/pty_harness.h"

namespace greetpad {
namespace {

// A data file's contents as a recipe. WriteShape needs at least one of the two strings to be
// non-empty; with an empty repeated part the file is the tail alone, whatever size is asked for.
struct Shape {
  const char* name;
  std::string repeated;  // written again and again
  std::string tail;      // once at the end
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::vector<Shape> Shapes() {
  // Each text line, author line and "*" line is one entry, so this record has 32 lines. The "*-"
  // below begins with "*" but is not exactly "*", a difference that decides where a record ends.
  std::vector<std::string> long_record(30, "A line of a record far too long to be shown");
  long_record.push_back("- Its author");
  long_record.push_back("*");
  std::vector<std::string> star_dash{"1", "2", "3", "4", "5", "6", "7", "- Author", "*-"};
  std::vector<std::string> verse(7, "And the light shineth in darkness; and the darkness");
  verse.push_back("- John 1:5");
  verse.push_back("*");
  return {
      {"one-character lines", "x\r\n", ""},
      {"\"*\" lines", "*\r\n", ""},
      {"CR-only lines", "\r", ""},
      {"long records, none shown", Lines(long_record), ""},
      {"long records, one shown at the end", Lines(long_record), Lines({"Short", "- B", "*"})},
      {"long records ended by \"*-\"", Lines(star_dash), ""},
      {"7-line verses", Lines(verse), ""},
  };
}

// Fills the file to at most `bytes`, the tail included, in whole copies of the repeated text, so
// it ends less than one copy short of the size. A tail longer than `bytes` is still written whole.
void WriteShape(const std::string& path, const Shape& shape, long long bytes) {
  std::ofstream out(path, std::ios::binary);
  // Without repeated text the block stays empty and adds nothing to `written`. Zero bytes less a
  // non-empty tail makes `room` negative, which keeps the first loop from being entered and
  // running forever.
  if (shape.repeated.empty()) bytes = 0;
  // Whole copies up to at least 1 MiB, so that a one-byte shape does not take a stream write for
  // each byte; the second loop fills what is left with single copies.
  std::string block;
  while (!shape.repeated.empty() && block.size() < (1u << 20)) block += shape.repeated;
  long long written = 0;
  const long long room = bytes - static_cast<long long>(shape.tail.size());
  while (written + static_cast<long long>(block.size()) <= room) {
    out << block;
    written += static_cast<long long>(block.size());
  }
  while (!shape.repeated.empty() && written + static_cast<long long>(shape.repeated.size()) <= room) {
    out << shape.repeated;
    written += static_cast<long long>(shape.repeated.size());
  }
  out << shape.tail;
}

struct Measured {
  double seconds;
  double cpu_seconds;  // user and system
  long peak_kilobytes;
  int status;
};

// Forks, runs the program in the directory and waits for it; the time therefore includes the fork
// and the exec. The program is given by its path, as execv does not search PATH.
Measured RunOnce(const std::string& directory, const std::string& program, const std::vector<std::string>& arguments) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // A new session has no controlling terminal, so the program cannot reach one through /dev/tty
    // either; the three standard streams go to /dev/null.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
    // unflushed, so no table row is printed twice; 126 and 127 are the statuses a shell uses for
    // such failures.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where getrusage would add up the children waited for
  // so far. A child killed by a signal is reported as 128 plus its number, so 139 means signal 11.
  wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto cpu = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return {seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// The median time of three runs, the largest peak. Each run follows a read
// of the file, as a virtual machine may drop the page cache at any time.
Measured RunIn(const std::string& directory, const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<Measured> runs;
  for (int run = 0; run < 3; ++run) {
    RunOnce(directory, "/bin/cat", {"QUOTES.TXT"});
    runs.push_back(RunOnce(directory, program, arguments));
  }
  std::sort(runs.begin(), runs.end(), [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
  // Sorted by wall time, the middle run gives seconds, CPU time and status together: of 3.1, 2.9
  // and 3.0 s it is the 3.0 s run. Only the peak is taken from all three.
  Measured median = runs[1];
  for (const Measured& run : runs) median.peak_kilobytes = std::max(median.peak_kilobytes, run.peak_kilobytes);
  return median;
}

// Every program that reads a file, by its file's name, and the checker.
struct Command {
  std::string label, program;
  std::vector<std::string> arguments;
};

// The order is the same at each call. Report relies on this when it pairs its commands with the
// small file's runs by index.
std::vector<Command> Commands() {
  std::vector<Command> commands;
  for (const VariantProfile* profile : kAllProfiles) {
    if (profile->DataFileName.empty()) continue;
    commands.push_back({std::string(profile->ProgramName), testing::ProgramPath(std::string(profile->ProgramName)), {}});
  }
  for (const char* file : {"QUOTES.TXT", "EVENTS.TXT"}) {
    commands.push_back({std::string("greetpad-check ") + file, testing::ProgramPath("greetpad-check"), {file}});
  }
  return commands;
}

// Hard links give each program the file name it looks for without a second copy on disk or in the
// page cache. The old name goes first, as link fails on one that exists, such as a name two
// profiles share.
void LinkUnderEveryName(const std::string& directory) {
  for (const VariantProfile* profile : kAllProfiles) {
    if (profile->DataFileName.empty() || profile->DataFileName == "QUOTES.TXT") continue;
    const std::string name = directory + "/" + std::string(profile->DataFileName);
    std::remove(name.c_str());
    if (link((directory + "/QUOTES.TXT").c_str(), name.c_str()) != 0) std::perror("link");
  }
}

// Prints one table row for each command. `small` must hold the runs of Commands() in that order,
// since row i shows its time less small[i].
void Report(const Shape& shape, long long bytes, const std::vector<Measured>& small) {
  const std::string directory = testing::TemporaryDirectory();
  WriteShape(directory + "/QUOTES.TXT", shape, bytes);
  LinkUnderEveryName(directory);
  RunIn(directory, "/bin/cat", {"QUOTES.TXT"});  // the file in the page cache
  const Measured wc = RunIn(directory, "/usr/bin/wc", {"-l", "QUOTES.TXT"});  // after a cat, as every run
  const std::vector<Command> commands = Commands();
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const Measured run = RunIn(directory, commands[i].program, commands[i].arguments);
    std::printf("| %s | %s | %.2f s | %d | %.2f s (%+.2f s) | %.2f s | %ld kB | %.2f s |\n", shape.name,
                commands[i].label.c_str(), small[i].seconds, run.status, run.seconds, run.seconds - small[i].seconds,
                run.cpu_seconds, run.peak_kilobytes, wc.seconds);
  }
  // Rows appear as each shape is done, since a run over all shapes can take long.
  std::fflush(stdout);
  // The space of the large file is freed only when its last link is gone, so the names are removed
  // before the next shape is written.
  for (const VariantProfile* profile : kAllProfiles) {
    if (!profile->DataFileName.empty()) std::remove((directory + "/" + std::string(profile->DataFileName)).c_str());
  }
}

}  // namespace
}  // namespace greetpad

int main(int argc, char** argv) {
  using namespace greetpad;
  // The argument counts in MiB: 1024 becomes 1073741824 bytes. Text that is no number gives 0, and
  // then each shape's file holds its tail alone.
  const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
  const long long bytes = megabytes << 20;
  const std::string small = testing::TemporaryDirectory();
  // The size has no effect here, because the repeated part is empty: the file is this one record.
  WriteShape(small + "/QUOTES.TXT", {"small", "", Lines({"Well done is better than well said.", "- B. Franklin", "*"})}, 1 << 20);
  LinkUnderEveryName(small);
  std::vector<Measured> small_runs;
  for (const Command& command : Commands()) small_runs.push_back(RunIn(small, command.program, command.arguments));
  std::printf("| shape (%lld MiB) | command | one-record file | status | this file (more than on the small one) | CPU | peak memory | wc -l |\n",
              megabytes);
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const Shape& shape : Shapes()) Report(shape, bytes, small_runs);
  return 0;
}
