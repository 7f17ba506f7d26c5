// Small helpers the tests share.
#pragma once

#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/profile.h"
#include "core/run_state.h"
#include "platform/memory/memory_machine.h"
#include "run/run_sequence.h"
#include "sources/record_file.h"
#include "tests/profiles.h"

namespace greetpad::testing {

// Lines with CR LF line ends, as the data files are written.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Today's month and day as the dated files write them, by the local clock.
inline std::string TodayMmdd() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[8];
  std::strftime(today, sizeof today, "%m%d", &local);
  return today;
}

struct DrawOutcome {
  int status = 0;
  DailyText text;
  std::vector<std::string> output;  // lines on standard output
  std::vector<std::string> system_log;
  int opens = 0;                    // how often the file was opened
};

// One record draw in memory on the profile's file holding `bytes`.
inline DrawOutcome DrawFrom(const VariantProfile& profile, const std::string& bytes, TimeOfDay clock,
                            std::uint32_t state, long open_milliseconds = 1) {
  MemoryMachine machine;
  machine.SetClock(clock);
  machine.SetOpenMilliseconds(open_milliseconds);
  machine.AddFile(std::string(profile.DataFileName), bytes);
  Console console(machine);
  RunState run;
  run.random.S = state;
  DrawOutcome outcome;
  outcome.status = ExitStatusOf(console, DrawRecord(console, profile, run, outcome.text));
  outcome.output = machine.OutputLines();
  outcome.system_log = machine.SystemLog();
  outcome.opens = machine.Opens();
  return outcome;
}

}  // namespace greetpad::testing
