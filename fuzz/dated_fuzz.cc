// Arbitrary dated-file bytes and dates through the reader and the dated
// source, then the daily-text window on what it hands over.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "tests/profiles.h"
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
  DailyText text;
  if (ReadDatedLines(console, profile, text).Ends()) std::abort();
  if (text.QLINENO > 6 || text.ALINENO != 0 || text.MAXLENGTH > 72 || text.MAXLENGTH != text.QLINELENGTH) {
    std::abort();
  }
  TextWindow window;
  if (ShowDailyText(console, window, text, profile).Ends()) std::abort();
  return 0;
}
