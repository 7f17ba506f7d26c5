/*
 * Takes the time from the local clock and passes opens to OpenPath, whose failure is split into a
 * number for the caller and a reason kept for OpenFailureReason.
 */
#include "platform/host/tool_machine.h"

#include <string>

#include "platform/host/data_files.h"
#include "platform/host/local_clock.h"

namespace greetpad {

TimeOfDay ToolMachine::Clock() { return LocalTimeOfDay(); }

CalendarDate ToolMachine::Today() { return LocalDate(); }

std::unique_ptr<ByteSource> ToolMachine::OpenForReading(std::string_view path, int& error) {
  OpenError failure;
  std::unique_ptr<ByteSource> source = OpenPath(path, failure);
  error = failure.number;
  last_failure_ = failure.reason;
  return source;
}

}  // namespace greetpad
