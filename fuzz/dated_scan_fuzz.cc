// The dated source's search for today's lines against the plain line
// reader, on arbitrary bytes, dates and read sizes: both must keep the same
// lines. The plain reader reads every line and compares its first four
// bytes, as the dated file's rules say.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "tests/profiles.h"
#include "platform/memory/memory_machine.h"
#include "platform/toolkit/text_file.h"
#include "sources/dated_file.h"
#include "sources/measure.h"

namespace greetpad {
namespace {

DailyText ReadEveryLine(MemoryMachine& machine, const VariantProfile& profile, std::string_view today) {
  DailyText text;
  text.QLINENO = 1;
  TextFile file(machine);
  file.Open(profile.DataFileName);
  Text line;
  LineShape shape;
  std::string raw;
  const TextFile::RawBytes take = [&](std::string_view bytes) { raw += bytes; };
  while (!file.AtEnd()) {
    raw.clear();
    file.ReadLine(line, shape, take);
    // The date is the line's first four bytes as written.
    if (std::string_view(raw).substr(0, kDateLength) != today) continue;
    line.DropFront(kDatePrefixLength);
    line = TRIMTRAIL(line);
    if (text.QLINENO > kMostDatedLines) continue;
    CutAndMeasure(line, profile.ItemLineLimit, text);
    text.QUOTELINES[text.QLINENO++] = line;
  }
  --text.QLINENO;
  return text;
}

}  // namespace
}  // namespace greetpad

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace greetpad;
  FuzzInput input(data, size);
  const int month = 1 + input.Byte() % 12, day = 1 + input.Byte() % 28;
  const std::size_t chunk = 1 + input.Byte() % 64;
  static const std::vector<const VariantProfile*> profiles = ProfilesOf(DailySource::DatedFile);
  const VariantProfile& profile = *profiles[input.Byte() % profiles.size()];
  const std::string bytes = input.Rest();
  MemoryMachine fast, plain;
  for (MemoryMachine* machine : {&fast, &plain}) {
    machine->SetDate({2024, month, day});
    machine->AddFile(std::string(profile.DataFileName), bytes);
    machine->SetReadChunk(chunk);
  }
  Console console(fast);
  DailyText found;
  if (ReadDatedLines(console, profile, found).Ends()) std::abort();
  char today[5];
  std::snprintf(today, sizeof today, "%02d%02d", month, day);
  const DailyText expected = ReadEveryLine(plain, profile, today);
  if (found.QLINENO != expected.QLINENO || found.MAXLENGTH != expected.MAXLENGTH ||
      found.QLINELENGTH != expected.QLINELENGTH) {
    std::abort();
  }
  for (int i = 1; i <= found.QLINENO; ++i) {
    if (!(found.QUOTELINES[i] == expected.QUOTELINES[i].View())) std::abort();
  }
  return 0;
}
