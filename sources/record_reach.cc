#include "sources/record_reach.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/unicode.h"
#include "sources/record_format.h"

namespace greetpad {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::size_t RingBitsFor(std::size_t attempt_lines) { return std::bit_ceil(attempt_lines + 2); }

// The line as the draw cuts an item line: to whole characters within the
// limit's cells.
std::string_view CutToCells(std::string_view line, std::size_t cells) {
  if (line.size() <= cells) return line;
  return line.substr(0, unicode::IsAscii(line) ? cells : unicode::BytesWithin(line, cells));
}

}  // namespace

std::uint8_t KindOfLine(std::string_view line, std::size_t item_line_limit) {
  std::uint8_t kind = line_kind::kPlain;
  if (record_format::CountsWhenSkipped(line)) kind |= line_kind::kExactStar;
  if (record_format::EndsRecordWhenRead(line)) kind |= line_kind::kStartsWithStar;
  if (record_format::IsSeparator(line)) kind |= line_kind::kStartsWithDash;
  if (record_format::IsStarItem(CutToCells(line, item_line_limit))) kind |= line_kind::kStarItem;
  return kind;
}

// DrawReach ------------------------------------------------------------------
//
// Every attempt start the draw can reach is marked ahead of the line being
// taken; at its line it becomes an attempt start. An attempt from start S
// that draws number N reads the record after the (N-1)-th exact "*" from S:
// such a record read is queued at its first line for the latest start that
// reaches it (the latest has the most lines left), and settled when its
// separator and terminator come. Whether any attempt from S runs over the
// line limit, or into the end of the file, is decided by its longest
// attempt, the one with the largest number, when the limit's line comes.

DrawReach::DrawReach(std::uint16_t count, std::size_t attempt_lines)
    : numbers_(std::max<std::uint16_t>(count, 1)),
      attempt_lines_(attempt_lines),
      marks_(RingBitsFor(attempt_lines) / 64 + 1) {
  Mark(0);
}

void DrawReach::Mark(std::size_t line) {
  const std::size_t bit = line & (RingBitsFor(attempt_lines_) - 1);
  marks_[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

bool DrawReach::TakeMark(std::size_t line) {
  const std::size_t bit = line & (RingBitsFor(attempt_lines_) - 1);
  const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
  const bool marked = (marks_[bit / 64] & mask) != 0;
  marks_[bit / 64] &= ~mask;
  return marked;
}

// The first marked line in [from, to), or `to`; marks lie no further ahead
// than an attempt's line limit.
std::size_t DrawReach::NextMark(std::size_t from, std::size_t to) const {
  const std::size_t ring = RingBitsFor(attempt_lines_);
  to = std::min(to, from + attempt_lines_ + 1);
  for (std::size_t line = from; line < to;) {
    const std::size_t bit = line & (ring - 1);
    const std::uint64_t word = marks_[bit / 64] >> (bit % 64);
    if (word != 0) return std::min(to, line + static_cast<std::size_t>(std::countr_zero(word)));
    line += 64 - bit % 64;
  }
  return to;
}

// The next line within `most` lines that is more than a plain line to the
// analysis: a marked start, or the line limit of an open attempt.
std::size_t DrawReach::NextEvent(std::size_t most) const {
  std::size_t next = line_ + most;
  if (!starts_.empty()) next = std::min(next, std::max(line_, starts_.front().line + attempt_lines_ - 1));
  return NextMark(line_, next);
}

// LineRuns -------------------------------------------------------------------

void LineRuns::Add(std::size_t first, std::size_t count) {
  if (count == 0) return;
  if (!runs_.empty() && runs_.back().first + runs_.back().count == first) {
    runs_.back().count += count;
  } else {
    runs_.push_back({first, count, added_});
  }
  added_ += count;
}

// The first run for which `before` is false; what is asked for lies mostly
// among the first few runs, so those are tried one by one first.
template <typename Runs, typename Before>
typename Runs::const_iterator FirstRunNotBefore(const Runs& runs, const Before& before) {
  auto run = runs.begin();
  for (int tried = 0; tried < 8 && run != runs.end(); ++tried, ++run) {
    if (!before(*run)) return run;
  }
  return std::partition_point(run, runs.end(), before);
}

std::size_t LineRuns::FirstAtOrAfter(std::size_t line) const {
  const auto found = FirstRunNotBefore(runs_, [&](const Run& run) { return run.first + run.count <= line; });
  return found == runs_.end() ? kNone : std::max(line, found->first);
}

std::size_t LineRuns::WithIndex(std::size_t index) const {
  const auto found = FirstRunNotBefore(runs_, [&](const Run& run) { return run.index + run.count <= index; });
  if (found == runs_.end() || index < found->index) return kNone;
  return found->first + (index - found->index);
}

void LineRuns::ForgetBefore(std::size_t line) {
  while (!runs_.empty() && runs_.front().first + runs_.front().count <= line) runs_.pop_front();
  if (runs_.empty() || runs_.front().first >= line) return;
  const std::size_t forgotten = line - runs_.front().first;
  runs_.front().first += forgotten;
  runs_.front().count -= forgotten;
  runs_.front().index += forgotten;
}

// DrawReach, lines in runs ----------------------------------------------------

void DrawReach::AddLines(std::uint8_t kind, std::size_t count) {
  while (count > 0) {
    AddLine(kind);
    --count;
    const std::size_t quiet = std::min(count, QuietLines(count));
    PassQuietLines(kind, quiet);
    count -= quiet;
  }
}

// How many lines of `kind`, after one just taken, change nothing but the
// runs of lines: no attempt starts or reaches its limit there, and no read
// waits for them. The line taken has settled every read that such a line
// settles (a separator or terminator) and left a read after an exact "*"
// while the latest start skips to the lines after them.
std::size_t DrawReach::QuietLines(std::size_t most) const {
  if (read_after_star_) return 0;
  return NextEvent(most) - line_;
}

void DrawReach::PassQuietLines(std::uint8_t kind, std::size_t count) {
  if (count == 0) return;
  if (kind & line_kind::kExactStar) {
    exact_stars_.Add(line_, count);
    stars_before_ += count;
  }
  if (kind & line_kind::kStartsWithStar) terminators_.Add(line_, count);
  if (kind & line_kind::kStartsWithDash) separators_.Add(line_, count);
  if (kind & line_kind::kStarItem) last_star_item_ = line_ + count - 1;
  line_ += count;
}

void DrawReach::AddLine(std::uint8_t kind) {
  CheckDueAttempts();
  if (read_after_star_) QueueRead(*std::exchange(read_after_star_, std::nullopt));
  if (TakeMark(line_)) StartAttempt();
  DropExpiredReads();
  if (kind & line_kind::kStarItem) last_star_item_ = line_;
  if (kind & line_kind::kStartsWithDash) TakeSeparator();
  if (kind & line_kind::kStartsWithStar) TakeTerminator();
  if (kind & line_kind::kExactStar) TakeExactStar();
  ++line_;
  if (!starts_.empty()) ForgetLinesBefore(starts_.front().line);
  else ForgetLinesBefore(line_);
}

// The line limit of the attempts from the oldest open start has come: when
// even its longest attempt has not ended, an attempt runs over the limit and
// the next one starts here.
void DrawReach::CheckDueAttempts() {
  while (!starts_.empty() && starts_.front().line + attempt_lines_ - 1 <= line_) {
    const Start start = starts_.front();
    starts_.pop_front();
    if (!LongestAttemptEnds(start, LastLineOf(start.line))) Mark(start.line + attempt_lines_);
  }
}

void DrawReach::StartAttempt() {
  latest_ = Start{line_, stars_before_};
  starts_.push_back(*latest_);
  QueueRead({line_, line_, 1});
}

// Two reads from one line: the later attempt has more lines left.
void DrawReach::QueueRead(const Read& read) {
  if (!before_separator_.empty() && before_separator_.back().first == read.first) {
    before_separator_.back() = read;
  } else {
    before_separator_.push_back(read);
  }
}

// A read whose attempt has used up its lines has run over the limit, which
// the attempt's start decides for itself.
void DrawReach::DropExpiredReads() {
  for (auto* reads : {&before_separator_, &before_terminator_}) {
    while (!reads->empty() && LastLineOf(reads->front().attempt) < line_) reads->pop_front();
  }
}

void DrawReach::TakeSeparator() {
  separators_.Add(line_, 1);
  for (Read read : before_separator_) {
    read.star_item = last_star_item_.has_value() && *last_star_item_ >= read.first;
    before_terminator_.push_back(read);
  }
  before_separator_.clear();
}

void DrawReach::TakeTerminator() {
  terminators_.Add(line_, 1);
  bool rejected = false;
  for (const Read& read : before_terminator_) {
    if (record_format::CanBeShown(line_ - read.first, read.star_item)) {
      if (!first_shown_) first_shown_ = Route{read.attempt, read.number};
    } else {
      rejected = true;
    }
  }
  before_terminator_.clear();
  if (rejected) Mark(record_format::RestartAfterRejection(line_));
}

// An exact "*": the record after it is drawn by the latest start when the
// number that skips to it is within the count and the line limit.
void DrawReach::TakeExactStar() {
  exact_stars_.Add(line_, 1);
  const std::size_t skipped = ++stars_before_ - (latest_ ? latest_->stars_before : 0);
  if (latest_ && skipped < numbers_ && line_ <= LastLineOf(latest_->line)) {
    read_after_star_ = Read{line_ + 1, latest_->line, static_cast<std::uint16_t>(skipped + 1)};
  }
}

// Whether the attempt from `start` with the largest number ends (shown or
// rejected) by `last_line`. An attempt with a larger number ends no earlier.
bool DrawReach::LongestAttemptEnds(const Start& start, std::size_t last_line) const {
  std::size_t first = start.line;
  if (numbers_ > 1) {
    const std::size_t star = exact_stars_.WithIndex(start.stars_before + numbers_ - 2);
    if (star == kNone || star > last_line) return false;
    first = star + 1;
  }
  const std::size_t separator = separators_.FirstAtOrAfter(first);
  if (separator == kNone || separator > last_line) return false;
  const std::size_t terminator = terminators_.FirstAtOrAfter(separator + 1);
  return terminator != kNone && terminator <= last_line;
}

void DrawReach::ForgetLinesBefore(std::size_t line) {
  exact_stars_.ForgetBefore(line);
  separators_.ForgetBefore(line);
  terminators_.ForgetBefore(line);
}

void DrawReach::Finish() {
  for (const Start& start : starts_) {
    if (!LongestAttemptEnds(start, line_ - 1)) meets_end_ = true;
  }
  starts_.clear();
  if (NextMark(line_, line_ + attempt_lines_ + 1) != line_ + attempt_lines_ + 1) meets_end_ = true;
}

DrawVerdict VerdictOf(const DrawReach& first_draws, const DrawReach& after_end) {
  const bool shown_after_end = after_end.FirstShown().has_value();
  return {first_draws.FirstShown().has_value() || (first_draws.MeetsEnd() && shown_after_end),
          first_draws.MeetsEnd() && !shown_after_end};
}

}  // namespace greetpad
