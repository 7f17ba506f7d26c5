// The wall time of whole runs under a pseudo-terminal, beside the pauses
// that the animations and the answer wait ask for: the difference is the
// program's own cost.
//
//   greetpad_run_bench [EXAMPLES_DIR] [RUNS]
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/profile.h"
#include "run/run_sequence.h"
#include "platform/memory/memory_machine.h"
#include "tests/pty_harness.h"

namespace greetpad {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The first record of a record file: every run then draws the same record
// and opens a window of the same size, so the pauses are known.
std::string FirstRecord(const std::string& bytes) {
  const std::size_t end = bytes.find("\r\n*\r\n");
  return end == std::string::npos ? bytes : bytes.substr(0, end + 5);
}

std::string TodayEntries() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[8];
  std::strftime(today, sizeof today, "%m%d", &local);
  return std::string(today) + " An entry for today\r\n" + today + " And a second one\r\n";
}

long PausedMilliseconds(const VariantProfile& profile, const std::string& bytes) {
  MemoryMachine machine;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  machine.SetDate({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
  machine.AddFile(std::string(profile.DataFileName), bytes);
  machine.AddKey(' ', 0);
  RunSequence(profile, machine);
  return machine.PausedMilliseconds();
}

}  // namespace
}  // namespace greetpad

int main(int argc, char** argv) {
  using namespace greetpad;
  const std::string examples = argc > 1 ? argv[1] : "examples";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
  const std::string directory = testing::TemporaryDirectory();
  std::printf("| program | median wall ms | pauses ms | own cost ms | bytes to the terminal | cells changed | bytes per changed cell |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const VariantProfile* profile : kAllProfiles) {
    std::string bytes;
    if (profile->SourceKind == DailySource::RecordFile) {
      bytes = FirstRecord(Slurp(examples + "/" + std::string(profile->DataFileName)));
    }
    if (profile->SourceKind == DailySource::DatedFile) bytes = TodayEntries();
    if (!profile->DataFileName.empty()) std::ofstream(directory + "/" + std::string(profile->DataFileName), std::ios::binary) << bytes;
    const long paused = PausedMilliseconds(*profile, bytes);
    std::vector<double> walls;
    std::size_t written = 0;
    long changed = 0;
    for (int i = 0; i < runs; ++i) {
      testing::PtyOptions options;
      options.directory = directory;
      options.input = {{0, " "}};
      const testing::PtyResult run = testing::RunInPty(testing::ProgramPath(std::string(profile->ProgramName)), options);
      walls.push_back(run.wall_microseconds / 1000.0);
      written = run.terminal_bytes.size();
      changed = run.screen->CellsChanged();
    }
    std::sort(walls.begin(), walls.end());
    const double median = walls[walls.size() / 2];
    std::printf("| %s | %.1f | %ld | %.1f | %zu | %ld | %.2f |\n", std::string(profile->ProgramName).c_str(), median,
                paused, median - paused, written, changed, static_cast<double>(written) / changed);
  }
  // The same size of box from dialog, for comparison: the notice's window is 62 by 9.
  testing::PtyOptions options;
  options.directory = directory;
  options.arguments = {"--infobox", "This is an example of GREETPAD with a message", "9", "62"};
  const testing::PtyResult dialog = testing::RunInPty("/usr/bin/dialog", options);
  std::printf("| dialog --infobox (62x9) | %.1f | 0 | %.1f | %zu | %ld | %.2f |\n", dialog.wall_microseconds / 1000.0,
              dialog.wall_microseconds / 1000.0, dialog.terminal_bytes.size(), dialog.screen->CellsChanged(),
              static_cast<double>(dialog.terminal_bytes.size()) / dialog.screen->CellsChanged());
  return 0;
}
