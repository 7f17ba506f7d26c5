// Arbitrary record-file bytes, generator state, clock and profile through
// the reader and the record draw. Fails on a crash, a sanitizer report, a
// write past the 12-line stores (their index check aborts), a handed-over
// text that breaks the window's limits, or a draw that does not end.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "tests/profiles.h"
#include "platform/memory/memory_machine.h"
#include "sources/record_file.h"

namespace {

// A draw on a file of a few kilobytes that reopens it this often is stuck.
constexpr int kMostOpens = 200000;

class BoundedMachine : public greetpad::MemoryMachine {
 public:
  std::unique_ptr<greetpad::ByteSource> OpenForReading(std::string_view name, greetpad::FileError& error) override {
    if (++opens_ > kMostOpens) std::abort();
    return MemoryMachine::OpenForReading(name, error);
  }

 private:
  int opens_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace greetpad;
  FuzzInput input(data, size);
  static const std::vector<const VariantProfile*> profiles = ProfilesOf(DailySource::RecordFile);
  const VariantProfile& profile = *profiles[input.Byte() % profiles.size()];
  BoundedMachine machine;
  machine.SetClock({input.Byte() % 24, input.Byte() % 60, input.Byte() % 60, input.Byte() % 100});
  RunState run;
  run.random.S = input.Word();
  machine.AddFile(std::string(profile.DataFileName), input.Rest());
  Console console(machine);
  DailyText text;
  if (const Outcome drawn = DrawRecord(console, profile, run, text); drawn.Ends()) {
    if (drawn.End().status != kNoRecordStatus) std::abort();
    return 0;
  }
  if (text.QLINENO + text.ALINENO > 6 || text.ALINENO < 1) std::abort();
  if (text.MAXLENGTH < 30 || text.MAXLENGTH > profile.ItemLineLimit || text.QLINELENGTH > text.MAXLENGTH) std::abort();
  for (int i = 1; i <= text.QLINENO; ++i) {
    if (text.QUOTELINES[i].Length() > text.QLINELENGTH) std::abort();
  }
  return 0;
}
