// What a step of the run hands back: nothing when the run goes on, or how
// the run ends here. Only the run sequence turns an ending into what the
// user sees and the exit status; nothing below it stops the program.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace greetpad {

struct RunEnd {
  enum class Kind {
    kRunTimeError,  // a data file that cannot be opened or read: the run time's error line
    kMessage,       // a message for the user on standard output
    kBreak,         // the break key at the key read, echoed there already
  };
  Kind kind = Kind::kRunTimeError;
  int status = 0;
  std::string message;  // of kMessage
};

class [[nodiscard]] Outcome {
 public:
  Outcome() = default;

  static Outcome RunTimeError(int number) { return Outcome(RunEnd{RunEnd::Kind::kRunTimeError, number, {}}); }
  static Outcome Message(std::string message, int status) {
    return Outcome(RunEnd{RunEnd::Kind::kMessage, status, std::move(message)});
  }
  static Outcome Break() { return Outcome(RunEnd{RunEnd::Kind::kBreak, kBreakStatus, {}}); }

  // True when the run ends here.
  bool Ends() const { return end_.has_value(); }
  const RunEnd& End() const { return *end_; }

  static constexpr int kBreakStatus = 255;

 private:
  explicit Outcome(RunEnd end) : end_(std::move(end)) {}

  std::optional<RunEnd> end_;
};

}  // namespace greetpad
