// Arbitrary dated-file bytes and dates through the reader and the dated
// source, then the daily-text window on what it hands over.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/memory/memory_machine.h"
#include "screen/daily_window.h"
#include "sources/dated_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace greetpad;
  FuzzInput input(data, size);
  MemoryMachine machine;
  machine.SetDate({2000 + input.Byte() % 100, 1 + input.Byte() % 12, 1 + input.Byte() % 31});
  static const std::vector<const VariantProfile*> profiles = ProfilesOf(DailySource::DatedFile);
  const VariantProfile& profile = *profiles[input.Byte() % profiles.size()];
  machine.AddFile(std::string(profile.DataFileName), input.Rest());
  Console console(machine);
  RunState run;
  DailyText text;
  ReadDatedLines(console, profile, run, text);
  if (text.QLINENO > 6 || text.ALINENO != 0 || text.MAXLENGTH > 72 || text.MAXLENGTH != text.QLINELENGTH) {
    std::abort();
  }
  TextWindow window;
  ShowDailyText(console, window, text, false, profile.LineIndent, run);
  return 0;
}
