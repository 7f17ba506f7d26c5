// The text-file reader on a large dated file, beside grep on the same file,
// and the peak memory of greetpad-events as the file grows.
//
//   greetpad_reader_bench [--mb N] [--peak-mb A,B,...] [--dir DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/data_files.h"
#include "platform/host/tool_machine.h"
#include "sources/dated_file.h"

namespace greetpad {
namespace {

// The tool machine's file opening with a fixed date, so the file has entries today.
class FileMachine : public ToolMachine {
 public:
  // 1 January matches the ^0101 that grep counts below, so both look for the same lines whatever
  // day the benchmark runs.
  CalendarDate Today() override { return {2026, 1, 1}; }
};

// Entries for every day in turn, about 64 bytes a line, CR LF.
void WriteDatedFile(const std::string& path, long megabytes) {
  std::ofstream out(path, std::ios::binary);
  const long target = megabytes * 1000 * 1000;
  std::string block;
  // Stopping at day 28 keeps every date valid in every month and gives 12 * 28 = 336 lines a
  // block, one of them for 0101.
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= 28; ++day) {
      char line[128];
      std::snprintf(line, sizeof line, "%02d%02d Entry for this day with some words of text to read %04d\r\n",
                    month, day, month * 100 + day);
      block += line;
    }
  }
  // Whole blocks are written until the target is reached, so the file can overshoot by less than
  // one block: at 62 bytes a line a block is 20,832 bytes, and 100 MB takes 4,801 of them,
  // 100,014,432 bytes.
  for (long written = 0; written < target; written += static_cast<long>(block.size())) out << block;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<long>(in.tellg());
}

// The minimum is taken because the fastest run is the one least disturbed by other work on the
// machine.
double Best(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

void CompareWithGrep(const std::string& directory, long megabytes) {
  const std::string path = directory + "/EVENTS.TXT";
  WriteDatedFile(path, megabytes);
  const double mb = FileBytes(path) / 1e6;
  if (chdir(directory.c_str()) != 0) return;
  std::uint16_t kept = 0;
  const double ours = Best(3, [&] {
    // Everything is built anew for each run, so none starts from state that an earlier one left;
    // kept carries the last run's count out.
    FileMachine machine;
    Console console(machine);
    RunState run;
    DailyText text;
    ReadDatedLines(console, kEventsProfile, run, text);
    kept = text.QLINENO;
  });
  const double grep = Best(3, [&] {
    if (std::system("LC_ALL=C grep -c '^0101' EVENTS.TXT >grep-count.txt") != 0) std::perror("grep");
  });
  // The ratio divides times, so above 1 the reader is faster: 0.2 s for grep and 0.1 s for the
  // reader give 2.00.
  std::printf("| dated file reader | %.0f MB | %.0f MB/s | grep -c %.0f MB/s | ratio %.2f | kept %u lines |\n", mb,
              mb / ours, mb / grep, grep / ours, kept);
}

long PeakKilobytes(const std::string& program, const std::string& directory) {
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (chdir(directory.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // _exit leaves without flushing the stdio buffers copied from the parent, which could print
    // its pending lines twice.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports on this child alone, so an earlier run on a larger file does not raise the
  // figure; Linux gives ru_maxrss in kilobytes.
  wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

void PeakMemory(const std::string& directory, const std::vector<long>& sizes, const std::string& program) {
  for (long megabytes : sizes) {
    WriteDatedFile(directory + "/EVENTS.TXT", megabytes);
    std::printf("| greetpad-events peak memory | %ld MB file | %ld kB |\n", megabytes,
                PeakKilobytes(program, directory));
  }
}

}  // namespace
}  // namespace greetpad

int main(int argc, char** argv) {
  long megabytes = 100;
  std::vector<long> peaks;
  std::string directory = "/tmp/greetpad-reader-bench";
  // Options come in pairs with their values; a last word without a partner is not read. --peak-mb
  // 1,100 yields the sizes 1 and 100, and without it PeakMemory has nothing to measure.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--mb") megabytes = std::atol(value.c_str());
    if (option == "--dir") directory = value;
    if (option == "--peak-mb") {
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');) peaks.push_back(std::atol(item.c_str()));
    }
  }
  std::system(("mkdir -p " + directory).c_str());
  const std::string program = std::string(GREETPAD_BIN_DIR) + "/greetpad-events";
  greetpad::CompareWithGrep(directory, megabytes);
  greetpad::PeakMemory(directory, peaks, program);
  std::remove((directory + "/EVENTS.TXT").c_str());
  std::remove((directory + "/grep-count.txt").c_str());
  return 0;
}
