#include "platform/host/tool_machine.h"

#include <cstdio>
#include <string>

#include "platform/host/data_files.h"
#include "platform/host/local_clock.h"

namespace greetpad {

TimeOfDay ToolMachine::Clock() { return LocalTimeOfDay(); }

CalendarDate ToolMachine::Today() { return LocalDate(); }

void ToolMachine::WriteStandardOutput(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

std::unique_ptr<ByteSource> ToolMachine::OpenForReading(std::string_view path, int& error) {
  return OpenPath(path, error);
}

}  // namespace greetpad
