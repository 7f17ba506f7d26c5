// Plain models of a record file for the tests, with every line kept: what
// draws it allows (every attempt start explored breadth first with every
// number) and how each of its records reads. Slow and simple, so the
// one-pass analyses can be held to them.
#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "sources/record_reach.h"

namespace greetpad::testing {

// Attempt() replays a single draw from a given line; From() and Reaches() run it over the starts
// that ForEachStart() discovers. Add the lines first: each query reads the kinds stored so far.
class ReachOracle {
 public:
  ReachOracle(std::size_t item_line_limit, std::size_t attempt_lines)
      : item_line_limit_(item_line_limit), attempt_lines_(attempt_lines) {}

  void AddLine(std::string_view line) { kinds_.push_back(KindOfLine(line, item_line_limit_)); }
  const std::vector<std::uint8_t>& Kinds() const { return kinds_; }

  // next_start is the line after the last one read; at the end of the file it stays 0 and means
  // nothing.
  struct Outcome {
    enum Kind { kShown, kMoveOn, kEndOfFile } kind;
    std::size_t next_start = 0;
  };

  // One attempt, line by line as the draw reads.
  Outcome Attempt(std::size_t start, std::uint16_t number) const {
    std::size_t line = start, read = 0;
    const auto next = [&](std::uint8_t& kind) -> std::optional<Outcome> {
      if (line >= kinds_.size()) return Outcome{Outcome::kEndOfFile};
      kind = kinds_[line++];
      if (++read >= attempt_lines_) return Outcome{Outcome::kMoveOn, line};
      return std::nullopt;
    };
    std::uint8_t kind = 0;
    // Passes number - 1 exact terminators, so number 1 skips nothing. A line that merely begins
    // with a star is not counted here, though it does end a record below.
    for (std::uint16_t skipped = 0; skipped + 1u < number;) {
      if (auto end = next(kind)) return *end;
      if (kind & line_kind::kExactStar) ++skipped;
    }
    std::size_t lines = 0;
    bool star_item = false;
    do {
      if (auto end = next(kind)) return *end;
      ++lines;
      // A separator is never taken for a star item, so the dash test comes first.
      if (!(kind & line_kind::kStartsWithDash) && (kind & line_kind::kStarItem)) star_item = true;
    } while (!(kind & line_kind::kStartsWithDash));
    do {
      if (auto end = next(kind)) return *end;
      ++lines;
    } while (!(kind & line_kind::kStartsWithStar));
    // `lines` includes the terminator, which does not count towards the size: five items, a
    // separator and a terminator make 7 - 1 = 6.
    const bool fits = lines - 1 <= static_cast<std::size_t>(record_format::kMostRecordLines) && !star_item;
    return {fits ? Outcome::kShown : Outcome::kMoveOn, line};
  }

  struct Reach {
    bool shown = false;
    bool meets_end = false;
  };
  // Combines the outcomes of every number at every reachable start; a count of 0 is treated as 1.
  Reach From(std::uint16_t count) const {
    Reach reach;
    ForEachStart(count, [&](std::size_t from) {
      for (std::uint16_t number = 1; number <= std::max<std::uint16_t>(count, 1); ++number) {
        const Outcome::Kind kind = Attempt(from, number).kind;
        reach.shown = reach.shown || kind == Outcome::kShown;
        reach.meets_end = reach.meets_end || kind == Outcome::kEndOfFile;
      }
      // Never stops early, because both flags are wanted over all starts.
      return true;
    });
    return reach;
  }

  // Whether `route` is reachable from the beginning and shows a record.
  bool Reaches(const DrawReach::Route& route, std::uint16_t count) const {
    if (Attempt(route.start, route.number).kind != Outcome::kShown) return false;
    bool reached = false;
    // The assignment inside the negation records the match and also stops the search at it.
    ForEachStart(count, [&](std::size_t from) { return !(reached = from == route.start); });
    return reached && route.number <= std::max<std::uint16_t>(count, 1);
  }

 private:
  // Every attempt start reachable from the beginning, breadth first, until
  // `visit` says stop.
  template <typename Visit>
  void ForEachStart(std::uint16_t count, const Visit& visit) const {
    const std::uint16_t numbers = std::max<std::uint16_t>(count, 1);
    // The search ends because a start is queued only once and cannot exceed the number of lines.
    std::set<std::size_t> seen{0};
    std::deque<std::size_t> pending{0};
    while (!pending.empty()) {
      const std::size_t from = pending.front();
      pending.pop_front();
      if (!visit(from)) return;
      for (std::uint16_t number = 1; number <= numbers; ++number) {
        const Outcome outcome = Attempt(from, number);
        if (outcome.kind == Outcome::kMoveOn && seen.insert(outcome.next_start).second) {
          pending.push_back(outcome.next_start);
        }
      }
    }
  }

  std::size_t item_line_limit_, attempt_lines_;
  std::vector<std::uint8_t> kinds_;
};

// Every line kept: the records of a record file, each read as a draw reads
// it from its first line, by line number from 0.
class RecordFileShape {
 public:
  explicit RecordFileShape(std::size_t item_line_limit) : item_line_limit_(item_line_limit) {}

  // Line numbers are appended in rising order, which keeps each list sorted for the binary search.
  // One line may enter several lists.
  void AddLine(std::string_view line) {
    const std::size_t number = lines_++;
    const std::uint8_t kind = KindOfLine(line, item_line_limit_);
    if (kind & line_kind::kExactStar) exact_star_.push_back(number);
    if (kind & line_kind::kStartsWithStar) starts_with_star_.push_back(number);
    if (kind & line_kind::kStartsWithDash) starts_with_dash_.push_back(number);
    if (kind & line_kind::kStarItem) trims_to_star_.push_back(number);
  }

  std::size_t LineCount() const { return lines_; }
  const std::vector<std::size_t>& ExactStars() const { return exact_star_; }

  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
  struct RecordRead {
    enum Kind { kFits, kTooLong, kStarItem, kNoSeparator, kNoTerminator } kind;
    std::size_t separator = kNoLine, terminator = kNoLine, lines = 0;
  };
  // Unlike an attempt, this has no limit on lines read. Fields not reached keep their defaults:
  // without a terminator, `separator` is set but `lines` stays 0.
  RecordRead ReadRecordAt(std::size_t start) const {
    RecordRead read{RecordRead::kNoSeparator};
    read.separator = FirstAtOrAfter(starts_with_dash_, start);
    if (read.separator == kNoLine) return read;
    read.kind = RecordRead::kNoTerminator;
    // The early return above matters here: kNoLine + 1 would wrap to 0 and search from the top.
    read.terminator = FirstAtOrAfter(starts_with_star_, read.separator + 1);
    if (read.terminator == kNoLine) return read;
    // Counts the separator but not the terminator: start 0, separator 5 and terminator 6 give 6
    // lines.
    read.lines = read.terminator - start;
    const std::size_t star_item = FirstAtOrAfter(trims_to_star_, start);
    if (read.lines > static_cast<std::size_t>(record_format::kMostRecordLines)) {
      read.kind = RecordRead::kTooLong;
    } else if (star_item != kNoLine && star_item < read.separator) {
      read.kind = RecordRead::kStarItem;
    } else {
      read.kind = RecordRead::kFits;
    }
    return read;
  }

 private:
  static std::size_t FirstAtOrAfter(const std::vector<std::size_t>& lines, std::size_t from) {
    const auto found = std::lower_bound(lines.begin(), lines.end(), from);
    return found == lines.end() ? kNoLine : *found;
  }

  std::size_t item_line_limit_;
  std::size_t lines_ = 0;
  std::vector<std::size_t> exact_star_, starts_with_star_, starts_with_dash_, trims_to_star_;
};

}  // namespace greetpad::testing
