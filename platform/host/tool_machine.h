// A machine for tools that read data files but show no screen: files are
// opened by the path given, no key is ever pressed, pauses and sounds do
// nothing, the clock is the system's. The tool reports errors itself, so
// the run time's error line and messages are not written.
#pragma once

#include "platform/machine.h"

namespace greetpad {

class ToolMachine : public Machine {
 public:
  void Present(const CellScreen&, const CursorState&) override {}
  void Pause(int) override {}
  bool KeyWaiting() override { return false; }
  char TakeKey() override { return '\0'; }
  bool BreakFlag() override { return false; }
  void EmptyKeyboard() override {}
  TimeOfDay Clock() override;
  CalendarDate Today() override;
  void Sound(int) override {}
  void WriteStandardOutput(std::string_view) override {}
  void WriteMessage(std::string_view) override {}
  bool Monochrome() override { return true; }
  std::unique_ptr<ByteSource> OpenForReading(std::string_view path, int& error) override;
  std::string_view OpenFailureReason() const override { return last_failure_; }

 private:
  std::string_view last_failure_;
};

}  // namespace greetpad
