#include "check/record_walk.h"

#include "sources/record_format.h"
#include "sources/record_reach.h"

namespace greetpad {
namespace {

constexpr std::size_t kMostLines = record_format::kMostRecordLines;
// Of records waiting together, only the last this many can be short enough
// to be shown: each earlier one starts more lines than that before the
// terminator that settles them.
constexpr std::size_t kKeptAtBack = kMostLines + 1;

// A record read to its terminator, as the draw judges it.
RecordOutcome::Kind KindOfRead(std::size_t lines, bool star_item) {
  switch (record_format::JudgeRecord(lines, star_item)) {
    case record_format::RecordVerdict::kTooLong: return RecordOutcome::kTooLong;
    case record_format::RecordVerdict::kStarItem: return RecordOutcome::kStarItem;
    case record_format::RecordVerdict::kShown: break;
  }
  return RecordOutcome::kFits;
}

}  // namespace

void RecordWalk::AddLine(std::uint8_t kind) {
  if (kind & line_kind::kStartsWithDash) {
    if (!separator_) separator_ = line_;
    if (!waiting_front_.empty() && !waiting_separator_) waiting_separator_ = line_;
  }
  if (kind & line_kind::kStartsWithStar) {
    if (separator_ && !terminator_) terminator_ = line_;
    if (waiting_separator_) Settle(line_, RecordOutcome::kNoTerminator);
  }
  if ((kind & line_kind::kStarItem) && !separator_) star_item_ = true;
  if (kind & line_kind::kExactStar) Close();
  ++line_;
}

void RecordWalk::Close() {
  RecordOutcome record;
  record.number = ++records_;
  record.start = start_;
  record.end = line_;
  if (separator_) {
    // The exact "*" comes after the separator, so the terminator is known.
    record.separator = *separator_;
    record.terminator = *terminator_;
    record.lines = *terminator_ - start_;
    record.kind = KindOfRead(record.lines, star_item_);
    take_(record);
  } else {
    Wait(record);
  }
  start_ = line_ + 1;
  separator_.reset();
  terminator_.reset();
  star_item_ = false;
}

void RecordWalk::Wait(const RecordOutcome& record) {
  if (waiting_front_.size() < kKeptAtFront) {
    waiting_front_.push_back(record);
    return;
  }
  waiting_back_.push_back(record);
  if (waiting_back_.size() <= kKeptAtBack) return;
  const std::size_t before = waiting_middle_ ? waiting_middle_->records : 0;
  waiting_middle_ = waiting_back_.front();
  waiting_middle_->records = before + 1;
  waiting_back_.pop_front();
}

// After the first of a run of lines of one kind, the others settle nothing
// more, but for exact "*" lines: each is then a record of that one line,
// with no separator, which waits.
void RecordWalk::AddLines(std::uint8_t kind, std::size_t count) {
  if (count == 0) return;
  AddLine(kind);
  --count;
  if (!(kind & line_kind::kExactStar)) {
    line_ += count;
    return;
  }
  for (; count > 0 && waiting_front_.size() < kKeptAtFront; --count) AddLine(kind);
  WaitLinesAlone(count);
}

// `count` records of one line each from here on, past the waiting front:
// the last few are kept, the rest join the middle.
void RecordWalk::WaitLinesAlone(std::size_t count) {
  if (count == 0) return;
  const std::size_t first_line = line_, first_number = records_ + 1, kept = waiting_back_.size();
  const auto record = [&](std::size_t i) {  // of the waiting back and the new records, in order
    if (i < kept) return waiting_back_[i];
    RecordOutcome alone;
    alone.number = first_number + (i - kept);
    alone.start = alone.end = first_line + (i - kept);
    return alone;
  };
  const std::size_t total = kept + count;
  const std::size_t leaving = total > kKeptAtBack ? total - kKeptAtBack : 0;
  if (leaving > 0) {
    const std::size_t before = waiting_middle_ ? waiting_middle_->records : 0;
    waiting_middle_ = record(leaving - 1);
    waiting_middle_->records = before + leaving;
  }
  std::deque<RecordOutcome> back;
  for (std::size_t i = leaving; i < total; ++i) back.push_back(record(i));
  waiting_back_ = std::move(back);
  records_ += count;
  line_ += count;
  start_ = line_;
}

void RecordWalk::Settle(std::optional<std::size_t> terminator, RecordOutcome::Kind unsettled) {
  const auto hand_over = [&](RecordOutcome record) {
    record.separator = waiting_separator_.value_or(RecordOutcome::kNoLine);
    record.kind = unsettled;
    if (terminator) {
      record.terminator = *terminator;
      record.lines = *terminator - record.start;
      record.kind = KindOfRead(record.lines, true);  // its own "*" is one of its item lines
    }
    take_(record);
  };
  for (const RecordOutcome& record : waiting_front_) hand_over(record);
  if (waiting_middle_) hand_over(*waiting_middle_);
  for (const RecordOutcome& record : waiting_back_) hand_over(record);
  waiting_front_.clear();
  waiting_middle_.reset();
  waiting_back_.clear();
  waiting_separator_.reset();
}

void RecordWalk::Finish() {
  if (!waiting_front_.empty()) {
    Settle(std::nullopt, waiting_separator_ ? RecordOutcome::kNoTerminator : RecordOutcome::kNoSeparator);
  }
  // Lines after the last exact "*" with a separator and then a line that
  // begins with "*" ("*x", "* "): a draw that skips to them reads them to
  // that line, a record like any other.
  if (start_ < line_ && separator_ && terminator_) {
    RecordOutcome record;
    record.number = ++records_;
    record.start = start_;
    record.end = *terminator_;
    record.separator = *separator_;
    record.terminator = *terminator_;
    record.lines = *terminator_ - start_;
    record.kind = KindOfRead(record.lines, star_item_);
    take_(record);
    start_ = line_;
  }
}

}  // namespace greetpad
