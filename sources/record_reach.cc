#include "sources/record_reach.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "sources/record_format.h"

namespace greetpad {
namespace {

constexpr std::size_t kAttemptLines = record_format::kAttemptLineLimit;
constexpr std::size_t kMostLines = record_format::kMostRecordLines;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The first listed line at or after `from`, or kNone.
std::size_t FirstAtOrAfter(const std::vector<std::size_t>& lines, std::size_t from) {
  const auto found = std::lower_bound(lines.begin(), lines.end(), from);
  return found == lines.end() ? kNone : *found;
}

bool AnyWithin(const std::vector<std::size_t>& lines, std::size_t from, std::size_t to) {
  const std::size_t first = FirstAtOrAfter(lines, from);
  return first != kNone && first < to;
}

}  // namespace

void RecordFileShape::AddLine(std::string_view line) {
  const std::size_t number = lines_++;
  if (record_format::CountsWhenSkipped(line)) exact_star_.push_back(number);
  if (record_format::EndsRecordWhenRead(line)) starts_with_star_.push_back(number);
  if (record_format::IsSeparator(line)) starts_with_dash_.push_back(number);
  if (record_format::IsStarItem(line.substr(0, item_line_limit_))) trims_to_star_.push_back(number);
  if (line.find('\n') != std::string_view::npos) line_feed_in_line_ = true;
}

// One attempt of the draw, by the record format's rules: skip number - 1
// records by the lines that count when skipped, read item lines to the
// separator and author lines to the first line that ends a record, all
// within the attempt's line limit.
RecordFileShape::Outcome RecordFileShape::Attempt(std::size_t start, std::uint16_t number) const {
  const std::size_t last_line = start + kAttemptLines - 1;
  const auto unfinished = [&]() -> Outcome {
    if (last_line < lines_) return {Outcome::kMoveOn, start + kAttemptLines};
    return {Outcome::kEndOfFile, 0};
  };
  std::size_t first_item = start;
  if (number > 1) {
    const auto first = std::lower_bound(exact_star_.begin(), exact_star_.end(), start);
    const auto skipped = static_cast<std::size_t>(exact_star_.end() - first);
    if (skipped < number - 1u) return unfinished();
    const std::size_t last_skipped = *(first + (number - 2));
    if (last_skipped >= last_line) return {Outcome::kMoveOn, start + kAttemptLines};
    first_item = last_skipped + 1;
  }
  const RecordRead read = ReadRecordAt(first_item);
  if (read.separator == kNone) return unfinished();
  if (read.separator >= last_line) return {Outcome::kMoveOn, start + kAttemptLines};
  if (read.terminator == kNone) return unfinished();
  if (read.terminator >= last_line) return {Outcome::kMoveOn, start + kAttemptLines};
  return {read.kind == RecordRead::kFits ? Outcome::kShown : Outcome::kMoveOn, read.terminator + 1};
}

RecordFileShape::RecordRead RecordFileShape::ReadRecordAt(std::size_t start) const {
  RecordRead read{RecordRead::kNoSeparator};
  read.separator = FirstAtOrAfter(starts_with_dash_, start);
  if (read.separator == kNone) return read;
  read.kind = RecordRead::kNoTerminator;
  read.terminator = FirstAtOrAfter(starts_with_star_, read.separator + 1);
  if (read.terminator == kNone) return read;
  read.lines = read.terminator - start;
  if (read.lines > kMostLines) {
    read.kind = RecordRead::kTooLong;
  } else if (AnyWithin(trims_to_star_, start, read.separator)) {
    read.kind = RecordRead::kStarItem;
  } else {
    read.kind = RecordRead::kFits;
  }
  return read;
}

// Explores, breadth first, every attempt start reachable from the file's
// beginning with `count` records in use. Returns the numbers that lead by
// the fewest attempts to a shown record, or nothing; notes whether any
// attempt meets the end of the file.
std::optional<std::vector<std::uint16_t>> RecordFileShape::ShortestPath(std::uint16_t count,
                                                                          bool& reached_end) const {
  struct Step {
    std::size_t from;
    std::uint16_t number;
  };
  std::unordered_map<std::size_t, Step> came_from{{0, {kNone, 0}}};
  std::deque<std::size_t> pending{0};
  const std::uint16_t numbers = std::max<std::uint16_t>(count, 1);
  const auto path_to = [&](std::size_t start, std::uint16_t last) {
    std::vector<std::uint16_t> path{last};
    for (Step step = came_from.at(start); step.from != kNone; step = came_from.at(step.from)) {
      path.push_back(step.number);
    }
    return std::vector<std::uint16_t>(path.rbegin(), path.rend());
  };
  while (!pending.empty()) {
    const std::size_t from = pending.front();
    pending.pop_front();
    for (std::uint16_t number = 1; number <= numbers; ++number) {
      const Outcome outcome = Attempt(from, number);
      if (outcome.kind == Outcome::kShown) return path_to(from, number);
      if (outcome.kind == Outcome::kEndOfFile) {
        reached_end = true;
        break;  // a larger number reads further and meets the end too
      }
      if (came_from.emplace(outcome.next_start, Step{from, number}).second) pending.push_back(outcome.next_start);
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint16_t>> RecordFileShape::PathToShownRecord(std::uint16_t count) const {
  bool reached_end = false;
  return ShortestPath(count, reached_end);
}

// Every attempt start a draw reaches without showing a record, from the
// beginning with `count` records in use: does any attempt meet the end?
bool RecordFileShape::ReachesEndBeforeShowing(std::uint16_t count) const {
  std::unordered_map<std::size_t, bool> seen{{0, true}};
  std::deque<std::size_t> pending{0};
  const std::uint16_t numbers = std::max<std::uint16_t>(count, 1);
  while (!pending.empty()) {
    const std::size_t from = pending.front();
    pending.pop_front();
    for (std::uint16_t number = 1; number <= numbers; ++number) {
      const Outcome outcome = Attempt(from, number);
      if (outcome.kind == Outcome::kEndOfFile) return true;
      if (outcome.kind == Outcome::kMoveOn && seen.emplace(outcome.next_start, true).second) {
        pending.push_back(outcome.next_start);
      }
    }
  }
  return false;
}

bool RecordFileShape::CanStopWithoutRecord(std::uint16_t count, std::uint16_t halved_count) const {
  return ReachesEndBeforeShowing(count) && !PathToShownRecord(halved_count).has_value();
}

bool RecordFileShape::CanShowRecord(std::uint16_t count, std::uint16_t halved_count) const {
  bool reached_end = false;
  if (ShortestPath(count, reached_end)) return true;
  return reached_end && PathToShownRecord(halved_count).has_value();
}

}  // namespace greetpad
