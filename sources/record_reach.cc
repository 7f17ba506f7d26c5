#include "sources/record_reach.h"

#include <algorithm>
#include <unordered_set>

#include "platform/text.h"

namespace greetpad {
namespace {

constexpr std::size_t kAttemptLines = 10000;
constexpr std::size_t kMostLines = 6;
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
  if (line == "*") exact_star_.push_back(number);
  if (!line.empty() && line.front() == '*') starts_with_star_.push_back(number);
  if (!line.empty() && line.front() == '-') starts_with_dash_.push_back(number);
  if (TRIM(line) == "*") trims_to_star_.push_back(number);
  if (line.find('\n') != std::string_view::npos) line_feed_in_line_ = true;
}

// Mirrors one attempt of the draw: skip number - 1 records by their exact
// "*" lines, read item lines to the separator and author lines to the first
// line that begins with "*", all within the attempt's line limit.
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
  const std::size_t separator = FirstAtOrAfter(starts_with_dash_, first_item);
  if (separator == kNone) return unfinished();
  if (separator >= last_line) return {Outcome::kMoveOn, start + kAttemptLines};
  const std::size_t terminator = FirstAtOrAfter(starts_with_star_, separator + 1);
  if (terminator == kNone) return unfinished();
  if (terminator >= last_line) return {Outcome::kMoveOn, start + kAttemptLines};
  const std::size_t items = separator - first_item, authors = terminator - separator;
  const bool fits = items + authors <= kMostLines && !AnyWithin(trims_to_star_, first_item, separator);
  return {fits ? Outcome::kShown : Outcome::kMoveOn, terminator + 1};
}

// Explores every attempt start reachable from `start` with `count` records
// in use, noting whether any attempt meets the end of the file.
bool RecordFileShape::ReachesShown(std::size_t start, std::uint16_t count,
                                   bool& reached_end) const {
  std::unordered_set<std::size_t> seen{start};
  std::vector<std::size_t> pending{start};
  const std::uint16_t numbers = std::max<std::uint16_t>(count, 1);
  while (!pending.empty()) {
    const std::size_t from = pending.back();
    pending.pop_back();
    for (std::uint16_t number = 1; number <= numbers; ++number) {
      const Outcome outcome = Attempt(from, number);
      if (outcome.kind == Outcome::kShown) return true;
      if (outcome.kind == Outcome::kEndOfFile) {
        reached_end = true;
        break;  // a larger number reads further and meets the end too
      }
      if (seen.insert(outcome.next_start).second) pending.push_back(outcome.next_start);
    }
  }
  return false;
}

bool RecordFileShape::CanShowRecord(std::uint16_t count, std::uint16_t halved_count) const {
  bool reached_end = false;
  if (ReachesShown(0, count, reached_end)) return true;
  if (!reached_end) return false;
  bool again = false;
  return ReachesShown(0, halved_count, again);
}

}  // namespace greetpad
