// The programs' own work in a run, without the terminal and its pauses:
// every frame drawn and encoded as the terminal backend encodes it.
#include <benchmark/benchmark.h>

#include <string>

#include "core/profile.h"
#include "platform/memory/memory_machine.h"
#include "platform/terminal/screen_encoder.h"
#include "run/run_sequence.h"

namespace greetpad {
namespace {

// The in-memory machine, but each frame goes through the encoder.
class EncodingDisplay : public Display {
 public:
  // Only a reference to `memory` is kept, so the machine must outlive the display.
  explicit EncodingDisplay(MemoryMachine& memory) : memory_(memory), encoder_(Traits()) {}

  // One encoder takes the frames of a run in order; its bytes stay in out_ and no terminal is
  // written.
  void Present(const CellScreen& screen, const CursorState& cursor) override {
    encoder_.Encode(screen, cursor, out_);
  }
  void Pause(int milliseconds) override { memory_.Pause(milliseconds); }
  void AwaitKey(int milliseconds) override { memory_.AwaitKey(milliseconds); }
  bool Monochrome() override { return false; }
  void RestCursorOnRow(int row) override { memory_.RestCursorOnRow(row); }
  bool Addressable() override { return true; }
  void WriteTextLine(std::string_view line) override { memory_.WriteTextLine(line); }
  bool KeyWaiting() override { return memory_.KeyWaiting(); }
  char TakeKey() override { return memory_.TakeKey(); }
  bool BreakFlag() override { return memory_.BreakFlag(); }
  void EmptyKeyboard() override { memory_.EmptyKeyboard(); }

  std::size_t Bytes() const { return out_.size(); }

 private:
  // Static, so the constructor can call it while the members are still being built.
  static TerminalTraits Traits() {
    TerminalTraits traits;
    traits.erase_keeps_background = true;
    traits.newline_returns = true;
    return traits;
  }

  MemoryMachine& memory_;
  ScreenEncoder encoder_;
  std::string out_;
};

// With `conf` as the site's greetpad.conf.
void BM_WholeRun(benchmark::State& state, const VariantProfile* profile, const char* conf) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A fresh machine and display for each iteration, so no key, file or encoder state carries
    // over; building them is part of the measured time.
    MemoryMachine memory;
    // One text serves both kinds of data file: 1224 matches the date set below, and the line with
    // * ends a record.
    memory.AddFile(std::string(profile->DataFileName), "1224 An entry for today\r\nA record\r\n-Its author\r\n*\r\n");
    if (conf != nullptr) memory.AddFile("greetpad.conf", conf);
    memory.SetDate({2026, 12, 24});
    memory.AddKey(' ');
    EncodingDisplay display(memory);
    benchmark::DoNotOptimize(RunSequence(*profile, {display, memory, memory, memory, memory}));
    // Overwritten, not summed: the counter shows the bytes of the last run, however many
    // iterations were made.
    bytes = display.Bytes();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Initialising this constant registers the benchmarks before main starts, so kAllProfiles must be
// ready by then; the 0 is only a value to store.
const int kRegistered = [] {
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    // With greetpad-events this gives BM_WholeRun/greetpad-events, run without a greetpad.conf,
    // and below it BM_WholeRun/instant/greetpad-events.
    benchmark::RegisterBenchmark(("BM_WholeRun/" + name).c_str(), BM_WholeRun, profile, nullptr)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_WholeRun/instant/" + name).c_str(), BM_WholeRun, profile,
                                 "OPENING = instant\nSOUND = off\n")
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}();

}  // namespace
}  // namespace greetpad

BENCHMARK_MAIN();
