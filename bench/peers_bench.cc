// The programs as a login meets them, beside their peers, measured in one
// run: CPU per run of each program against dialog --infobox of the same
// box; the dated scan of greetpad-events against grep on the same file;
// bytes per changed cell; peak memory on a small and a large file.
//
//   greetpad_peers_bench EXAMPLES_DIR [RUNS] [SCAN_MB] [PEAK_MB]
#include <fcntl.h>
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
#include <random>
#include <sstream>
#include <string_view>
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

const std::vector<std::string> kInfoBox = {"--infobox", "This is an example of GREETPAD with a message", "9", "62"};

// A number in the recording's byte order, least significant byte first.
void AppendLittleEndian(std::string& to, unsigned long long value, int bytes) {
  for (int i = 0; i < bytes; ++i) to += static_cast<char>((value >> (8 * i)) & 0xff);
}

// strace's \xNN form of every byte, back to bytes.
std::string Unescape(std::string_view quoted) {
  std::string bytes;
  for (std::size_t at = 0; at + 4 <= quoted.size(); at += 4) {
    bytes += static_cast<char>(std::stoi(std::string(quoted.substr(at + 2, 2)), nullptr, 16));
  }
  return bytes;
}

// The program's writes and pauses as the raw replay reads them, from a
// trace of its run: each pause at its deadline's distance from the start
// (the first deadline's distance is the time the program took to reach it).
std::string RecordingOf(const std::string& trace) {
  std::istringstream lines(trace);
  std::string recording, line;
  double started = -1, first_deadline = -1, first_offset = 0;
  while (std::getline(lines, line)) {
    const double at = std::atof(line.c_str());
    const std::size_t call = line.find(' ') + 1;
    if (line.compare(call, 7, "execve(") == 0 && started < 0) started = at;
    if (line.compare(call, 6, "write(") == 0) {
      const std::size_t open = line.find('"'), close = line.find('"', open + 1);
      const std::string bytes = Unescape(std::string_view(line).substr(open + 1, close - open - 1));
      recording += 'W';
      AppendLittleEndian(recording, bytes.size(), 4);
      recording += bytes;
    }
    if (line.compare(call, 16, "clock_nanosleep(") == 0) {
      const double deadline = std::atof(line.c_str() + line.find("tv_sec=") + 7) +
                              std::atof(line.c_str() + line.find("tv_nsec=") + 8) / 1e9;
      if (first_deadline < 0) {
        first_deadline = deadline;
        first_offset = at - started + std::atof(line.c_str() + line.rfind('<') + 1);
      }
      recording += 'P';
      AppendLittleEndian(recording, static_cast<unsigned long long>((deadline - first_deadline + first_offset) * 1e9), 8);
    }
  }
  return recording;
}

// One traced run of the program, turned into a recording file.
std::string Record(const std::string& program, const std::string& directory, const std::string& to) {
  const std::string trace = to + ".trace";
  Run("/usr/bin/strace", directory,
      {"-o", trace, "-ttt", "-T", "-xx", "-s", "1000000", "-e", "trace=execve,write,clock_nanosleep", program});
  std::ofstream(to, std::ios::binary) << RecordingOf(Slurp(trace));
  return to;
}

double Ratio(const std::vector<long>& over, const std::vector<long>& under) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < over.size(); ++i) ratios.push_back(static_cast<double>(over[i]) / under[i]);
  return Median(ratios);
}

// A directory with a data file for every program, each drawing the same
// record or showing the same six entries at every run: a record file holds
// its first record as many times as the program's count, so that no draw
// runs past its end and reads it again.
std::string SteadyDataDirectory(const std::string& examples) {
  const std::string directory = testing::TemporaryDirectory();
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->DataFileName);
    switch (profile->SourceKind) {
      case DailySource::RecordFile: {
        std::ofstream file(directory + "/" + name, std::ios::binary);
        const std::string record = FirstRecord(Slurp(examples + "/" + name));
        for (int copy = 0; copy < profile->NOQUOTES; ++copy) file << record;
        break;
      }
      case DailySource::DatedFile:
        std::ofstream(directory + "/" + name, std::ios::binary) << TodaysLines();
        break;
      case DailySource::FixedNotice:
        break;
    }
  }
  return directory;
}

// Each program, the replays of its own output and pauses, the same program
// with OPENING = instant and SOUND = off, and the peers, round after round,
// so that each ratio compares runs that met the machine as it was at that
// moment.
void CpuPerRun(const std::string& examples, int rounds) {
  const std::string directory = SteadyDataDirectory(examples);
  const std::string instant = SteadyDataDirectory(examples);
  std::ofstream(instant + "/greetpad.conf") << "OPENING = instant\nSOUND = off\n";
  const std::string raw_replay = testing::ProgramPath("greetpad_raw_replay");
  const std::string libc_replay = testing::ProgramPath("greetpad_libc_replay");
  std::map<std::string, std::string> recordings, instant_recordings;
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    recordings[name] = Record(testing::ProgramPath(name), directory, directory + "/" + name + ".replay");
    instant_recordings[name] = Record(testing::ProgramPath(name), instant, instant + "/" + name + ".replay");
  }
  std::map<std::string, std::vector<long>> cpu, raw, libc, setup, instant_cpu, instant_libc, instant_setup;
  std::map<std::string, std::pair<std::size_t, long>> cells;
  std::vector<long> dialog, whiptail, floor, nothing;
  // A run's cost depends on what ran just before it (after a run that
  // slept through its pauses, the next one costs this machine more), so
  // every round runs its commands in an order of its own.
  struct Measured {
    std::vector<long>* into;
    std::string program, directory;
    std::vector<std::string> arguments;
    std::string shows = {};  // the program whose bytes and cells changed this run gives
  };
  std::vector<Measured> round_runs = {{&dialog, "/usr/bin/dialog", directory, kInfoBox},
                                      {&whiptail, "/usr/bin/whiptail", directory, kInfoBox},
                                      {&floor, testing::ProgramPath("greetpad_pause_floor"), directory, {}},
                                      {&nothing, "/bin/true", directory, {}}};
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName), data_file(profile->DataFileName);
    const std::string program = testing::ProgramPath(name);
    round_runs.insert(round_runs.end(),
                      {{&cpu[name], program, directory, {}, name},
                       {&raw[name], raw_replay, directory, {recordings[name]}},
                       {&libc[name], libc_replay, directory, {recordings[name]}},
                       {&setup[name], libc_replay, directory, {recordings[name], data_file}},
                       {&instant_cpu[name], program, instant, {}},
                       {&instant_libc[name], libc_replay, instant, {instant_recordings[name]}},
                       {&instant_setup[name], libc_replay, instant, {instant_recordings[name], data_file}}});
  }
  std::mt19937 shuffle(2027);
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(round_runs.begin(), round_runs.end(), shuffle);
    for (const Measured& measured : round_runs) {
      const PtyResult run = Run(measured.program, measured.directory, measured.arguments);
      measured.into->push_back(run.cpu_microseconds);
      if (!measured.shows.empty()) cells[measured.shows] = {run.terminal_bytes.size(), run.screen->CellsChanged()};
    }
  }
  std::printf("| run | CPU, median ms | \u00F7 dialog --infobox | \u00F7 libc replay of its own output | "
              "its libc replay with a run's setup \u00F7 its libc replay | \u00F7 raw replay of it | instant: CPU, "
              "median ms | instant \u00F7 dialog | its libc replay \u00F7 dialog | with a run's setup \u00F7 dialog | "
              "bytes to the terminal | cells changed | bytes per changed cell |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    const auto [bytes, changed] = cells[name];
    std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %zu | %ld | %.2f |\n",
                name.c_str(), Median(cpu[name]) / 1000.0, Ratio(cpu[name], dialog), Ratio(cpu[name], libc[name]),
                Ratio(setup[name], libc[name]), Ratio(cpu[name], raw[name]), Median(instant_cpu[name]) / 1000.0,
                Ratio(instant_cpu[name], dialog), Ratio(instant_libc[name], dialog),
                Ratio(instant_setup[name], dialog), bytes, changed, static_cast<double>(bytes) / changed);
  }
  const auto peer = [&](const char* what, const std::vector<long>& runs) {
    std::printf("| %s | %.2f | %.2f | | | | | | | | | | |\n", what, Median(runs) / 1000.0, Ratio(runs, dialog));
  };
  peer("dialog --infobox 9x62", dialog);
  peer("whiptail --infobox 9x62", whiptail);
  peer("libc replay of greetpad-notice's output and pauses, a dynamically linked C program (bench/libc_replay.c)",
       libc["greetpad-notice"]);
  peer("the same with a run's setup (the terminal's device, terminfo, modes and handlers, greetpad.conf, the time "
       "zone)",
       setup["greetpad-notice"]);
  peer("raw replay of greetpad-notice's output and pauses, no C library (bench/raw_replay.cc)", raw["greetpad-notice"]);
  peer("49 frames and pauses of 5 ms, nothing else (bench/pause_floor.cc)", floor);
  peer("/bin/true", nothing);
  std::printf("\n(%d rounds, each program and peer once a round, under a pseudo-terminal; CPU is the reaped child's "
              "user and system time; ratios are medians of the same round's ratios; instant is the program with "
              "OPENING = instant and SOUND = off in greetpad.conf, and its libc replay the same C program sending that "
              "run's output; with a run's setup, the libc replay first makes the calls of every run around its "
              "writes: the terminal's device and terminfo entry, its modes made raw and given back, the signal "
              "handlers, greetpad.conf, the time zone and the data file)\n",
              rounds);
}

double MedianWall(int runs, const std::function<void()>& work) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) seconds.push_back(WallSeconds(work));
  return Median(seconds);
}

struct Spent {
  double wall_ms, cpu_ms;  // cpu: the reaped child's user and system time
};

// A command run in `directory` with no terminal, in a session of its own:
// standard input and error on /dev/null, standard output to `output` (grep
// stops at its first match when its output is /dev/null).
Spent RunWithoutTerminal(const std::vector<std::string>& command, const std::string& directory,
                         const std::string& output = "/dev/null") {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out < 0 ? null : out, 1);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000 + t.tv_usec / 1000.0; };
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
          ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// greetpad-events, grep -c and cat on the large file and on a file of the
// same six entries, round after round, each without a terminal (the
// program then draws nothing, but reads as at a login). Speeds are given by
// the whole run and by the difference from the small file's run.
void DatedScan(long megabytes, int rounds) {
  const std::string large = testing::TemporaryDirectory(), small = testing::TemporaryDirectory();
  WriteLargeDatedFile(large + "/EVENTS.TXT", megabytes);
  std::ofstream(small + "/EVENTS.TXT", std::ios::binary) << TodaysLines();
  const double mb = static_cast<double>(Slurp(large + "/EVENTS.TXT").size()) / 1e6;
  const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
      {"greetpad-events", {testing::ProgramPath("greetpad-events")}},
      {"LC_ALL=C grep -c '^MMDD'", {"/usr/bin/env", "LC_ALL=C", "grep", "-c", "^" + TodayMmdd(), "EVENTS.TXT"}},
      {"cat FILE > /dev/null", {"/bin/cat", "EVENTS.TXT"}}};
  std::map<std::string, std::vector<double>> whole, cpu, difference;
  RunWithoutTerminal(commands.back().second, large);  // the file in the page cache
  for (int round = 0; round < rounds; ++round) {
    for (const auto& [name, command] : commands) {
      const std::string output = name.find("grep") != std::string::npos ? large + "/count.txt" : "/dev/null";
      const Spent on_large = RunWithoutTerminal(command, large, output),
                  on_small = RunWithoutTerminal(command, small, output);
      whole[name].push_back(on_large.wall_ms);
      cpu[name].push_back(on_large.cpu_ms);
      difference[name].push_back(on_large.wall_ms - on_small.wall_ms);
    }
  }
  std::printf("| %.0f MB of 10 to 80 character lines | whole run ms | CPU ms | MB/s | less the run on six lines, ms | "
              "MB/s | greetpad-events ÷ it (whole runs) | (CPU) | (differences) |\n",
              mb);
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  const double ours_whole = Median(whole["greetpad-events"]), ours_cpu = Median(cpu["greetpad-events"]),
               ours_difference = Median(difference["greetpad-events"]);
  for (const auto& [name, command] : commands) {
    const double w = Median(whole[name]), c = Median(cpu[name]), d = Median(difference[name]);
    std::printf("| %s | %.1f | %.1f | %.0f | %.1f | %.0f | %.2f | %.2f | %.2f |\n", name.c_str(), w, c, mb / w * 1000, d,
                mb / d * 1000, w / ours_whole, c / ours_cpu, d / ours_difference);
  }
  std::printf("\n(medians of %d rounds; the last three columns are greetpad-events' speed as a share of each: above 1 "
              "is faster)\n\n",
              rounds);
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
  const int runs = argc > 2 ? std::atoi(argv[2]) : 100;
  const long scan_mb = argc > 3 ? std::atol(argv[3]) : 100;
  const long peak_mb = argc > 4 ? std::atol(argv[4]) : 1000;
  greetpad::CpuPerRun(examples, runs);
  std::printf("\n");
  greetpad::DatedScan(scan_mb, 15);
  greetpad::LargeFiles(examples, 5);
  greetpad::PeakMemory(1, peak_mb);
  return 0;
}
