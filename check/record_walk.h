// The records of a record file one by one, each as a draw reads it from its
// first line, in one pass over the lines and in memory that does not grow
// with the file.
//
// A record ends at a line that is exactly "*". Read from its first line, it
// runs to the first separator line at or after that, then to the first line
// after the separator that begins with "*"; a record with no separator of
// its own runs on into the records after it, so its outcome waits for lines
// that come later. Such records wait together (they share the separator and
// the terminator that settle them), and of a long run of them only the
// first and the last few are kept one by one: the rest are all alike, too
// long to be shown or without a separator or terminator after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace greetpad {

struct RecordOutcome {
  enum Kind { kFits, kTooLong, kStarItem, kNoSeparator, kNoTerminator };
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

  std::size_t number = 0;  // from 1
  std::size_t start = 0, end = 0;  // its first line and its exact "*", from 0
  Kind kind = kFits;
  std::size_t separator = kNoLine, terminator = kNoLine;
  std::size_t lines = 0;  // item and author lines as read, the terminator not counted
  // How many records this outcome stands for: more than one for the middle
  // of a long run of records without a separator, all of the same kind; the
  // fields are those of the last of them.
  std::size_t records = 1;
};

class RecordWalk {
 public:
  // How many of a run of waiting records are kept one by one at its front.
  static constexpr std::size_t kKeptAtFront = 200;

  explicit RecordWalk(std::function<void(const RecordOutcome&)> take) : take_(std::move(take)) {}

  // Takes the next line by its kind (the bits of line_kind).
  void AddLine(std::uint8_t kind);
  void AddPlainLines(std::size_t count) { line_ += count; }
  // `count` lines of one kind.
  void AddLines(std::uint8_t kind, std::size_t count);
  // After the last line: records still waiting have no separator or no
  // terminator after theirs; lines after the last exact "*" that a draw
  // reads as a record (a separator, then a line that begins with "*") are
  // the last record.
  void Finish();

  std::size_t Records() const { return records_; }
  std::size_t Lines() const { return line_; }
  // Where the lines after the last record begin, when there are any: lines
  // that no draw reads as a record.
  std::size_t TailStart() const { return start_; }

 private:
  void Close();
  void Wait(const RecordOutcome& record);
  void WaitLinesAlone(std::size_t count);
  // Hands over every waiting record, settled by the terminator, or of the
  // kind given where there is none.
  void Settle(std::optional<std::size_t> terminator, RecordOutcome::Kind unsettled);

  std::function<void(const RecordOutcome&)> take_;
  std::size_t line_ = 0, records_ = 0;
  // The record being read.
  std::size_t start_ = 0;
  std::optional<std::size_t> separator_, terminator_;
  bool star_item_ = false;
  // Records that ended before a separator of their own, waiting for one.
  std::vector<RecordOutcome> waiting_front_;
  std::optional<RecordOutcome> waiting_middle_;
  std::deque<RecordOutcome> waiting_back_;
  std::optional<std::size_t> waiting_separator_;
};

}  // namespace greetpad
