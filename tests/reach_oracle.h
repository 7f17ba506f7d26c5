// A plain model of what draws a record file allows, for the tests: every
// line kept, every attempt start explored breadth first with every number.
// Slow and simple, so the one-pass analysis can be held to it.
#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "sources/record_reach.h"

namespace greetpad::testing {

class ReachOracle {
 public:
  ReachOracle(std::size_t item_line_limit, std::size_t attempt_lines)
      : item_line_limit_(item_line_limit), attempt_lines_(attempt_lines) {}

  void AddLine(std::string_view line) { kinds_.push_back(KindOfLine(line, item_line_limit_)); }
  const std::vector<std::uint8_t>& Kinds() const { return kinds_; }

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
    for (std::uint16_t skipped = 0; skipped + 1u < number;) {
      if (auto end = next(kind)) return *end;
      if (kind & line_kind::kExactStar) ++skipped;
    }
    std::size_t lines = 0;
    bool star_item = false;
    do {
      if (auto end = next(kind)) return *end;
      ++lines;
      if (!(kind & line_kind::kStartsWithDash) && (kind & line_kind::kStarItem)) star_item = true;
    } while (!(kind & line_kind::kStartsWithDash));
    do {
      if (auto end = next(kind)) return *end;
      ++lines;
    } while (!(kind & line_kind::kStartsWithStar));
    const bool fits = lines - 1 <= static_cast<std::size_t>(record_format::kMostRecordLines) && !star_item;
    return {fits ? Outcome::kShown : Outcome::kMoveOn, line};
  }

  struct Reach {
    bool shown = false;
    bool meets_end = false;
  };
  Reach From(std::uint16_t count) const {
    Reach reach;
    const std::uint16_t numbers = std::max<std::uint16_t>(count, 1);
    std::set<std::size_t> seen{0};
    std::deque<std::size_t> pending{0};
    while (!pending.empty()) {
      const std::size_t from = pending.front();
      pending.pop_front();
      for (std::uint16_t number = 1; number <= numbers; ++number) {
        const Outcome outcome = Attempt(from, number);
        if (outcome.kind == Outcome::kShown) reach.shown = true;
        if (outcome.kind == Outcome::kEndOfFile) reach.meets_end = true;
        if (outcome.kind == Outcome::kMoveOn && seen.insert(outcome.next_start).second) {
          pending.push_back(outcome.next_start);
        }
      }
    }
    return reach;
  }

  // Whether `route` is reachable from the beginning and shows a record.
  bool Reaches(const DrawReach::Route& route, std::uint16_t count) const {
    if (Attempt(route.start, route.number).kind != Outcome::kShown) return false;
    const std::uint16_t numbers = std::max<std::uint16_t>(count, 1);
    std::set<std::size_t> seen{0};
    std::deque<std::size_t> pending{0};
    while (!pending.empty()) {
      const std::size_t from = pending.front();
      pending.pop_front();
      if (from == route.start) return route.number <= numbers;
      for (std::uint16_t number = 1; number <= numbers; ++number) {
        const Outcome outcome = Attempt(from, number);
        if (outcome.kind == Outcome::kMoveOn && seen.insert(outcome.next_start).second) {
          pending.push_back(outcome.next_start);
        }
      }
    }
    return false;
  }

 private:
  std::size_t item_line_limit_, attempt_lines_;
  std::vector<std::uint8_t> kinds_;
};

}  // namespace greetpad::testing
