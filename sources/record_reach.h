// What draws a record file allows: which records a draw can reach and show.
//
// A draw attempt is fixed by the line where it starts and the number it
// draws; its outcome is a shown record, a rejection that moves the start
// on, or the end of the file. DrawReach follows every attempt from the
// file's beginning in one pass over the lines, in memory that does not grow
// with the file: an attempt reads at most the attempt's line limit, so what
// is still open at a line lies within that many lines before it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/toolkit/byte_search.h"
#include "sources/record_format.h"

namespace greetpad {

// What a line is to a draw, as bits; a line with none of them is plain.
namespace line_kind {
inline constexpr std::uint8_t kPlain = 0;
inline constexpr std::uint8_t kExactStar = 1;      // exactly "*": counted when records are skipped
inline constexpr std::uint8_t kStartsWithStar = 2; // ends the record being read
inline constexpr std::uint8_t kStartsWithDash = 4; // a separator line
inline constexpr std::uint8_t kStarItem = 8;       // "*" but for blanks, as an item line cut to the limit
// Every line that is not plain begins with one of these bytes.
inline constexpr FirstBytes kNotPlainFirstBytes{'*', '-', true};
}  // namespace line_kind

// The kind of a line as read (its first 255 characters at most).
std::uint8_t KindOfLine(std::string_view line, std::size_t item_line_limit);

// A first-in, first-out queue that keeps its storage when emptied: the
// analysis fills and empties its queues at nearly every record.
template <typename T>
class ReusedQueue {
 public:
  bool empty() const { return head_ == items_.size(); }
  const T& front() const { return items_[head_]; }
  T& back() { return items_.back(); }
  void push_back(const T& item) { items_.push_back(item); }
  void pop_front() {
    if (++head_ == items_.size()) {
      clear();
    } else if (head_ >= 1024 && head_ * 2 >= items_.size()) {  // a queue never empty stays small too
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }
  void clear() {
    items_.clear();
    head_ = 0;
  }
  typename std::vector<T>::const_iterator begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  typename std::vector<T>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<T> items_;
  std::size_t head_ = 0;
};

// Lines of one kind, kept as runs of consecutive lines, so that a long run
// of them costs one entry. Each line has an index: how many were added
// before it.
class LineRuns {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void Add(std::size_t first, std::size_t count);
  // The first line at or after `line`, or kNone.
  std::size_t FirstAtOrAfter(std::size_t line) const;
  // The line with the given index, or kNone when there is none (yet).
  std::size_t WithIndex(std::size_t index) const;
  // Forgets the lines before `line`.
  void ForgetBefore(std::size_t line);

 private:
  struct Run {
    std::size_t first, count, index;
  };
  std::deque<Run> runs_;
  std::size_t added_ = 0;
};

class DrawReach {
 public:
  // An attempt: the line where it starts (from 0) and the number it draws.
  struct Route {
    std::size_t start;
    std::uint16_t number;
    friend bool operator==(const Route&, const Route&) = default;
  };

  // Draws among `count` records from the file's beginning; an attempt gives
  // up after `attempt_lines` lines.
  explicit DrawReach(std::uint16_t count,
                     std::size_t attempt_lines = static_cast<std::size_t>(record_format::kAttemptLineLimit));

  void AddLine(std::uint8_t kind);
  // `count` lines of one kind.
  void AddLines(std::uint8_t kind, std::size_t count);
  void AddPlainLines(std::size_t count) { AddLines(line_kind::kPlain, count); }
  // After the last line.
  void Finish();

  // The attempt that shows the record whose terminator comes first.
  const std::optional<Route>& FirstShown() const { return first_shown_; }
  // Some attempt meets the end of the file (known after Finish).
  bool MeetsEnd() const { return meets_end_; }
  std::size_t Lines() const { return line_; }

 private:
  // A record read from line `first`, as the attempt from `attempt` reads it.
  struct Read {
    std::size_t first;
    std::size_t attempt;
    std::uint16_t number;
    bool star_item = false;
  };
  struct Start {
    std::size_t line;
    std::size_t stars_before;
  };

  std::size_t LastLineOf(std::size_t attempt) const { return attempt + attempt_lines_ - 2; }
  void Mark(std::size_t line);
  bool TakeMark(std::size_t line);
  std::size_t NextMark(std::size_t from, std::size_t to) const;
  std::size_t NextEvent(std::size_t most) const;
  std::size_t QuietLines(std::size_t most) const;
  void PassQuietLines(std::uint8_t kind, std::size_t count);
  void CheckDueAttempts();
  void StartAttempt();
  void QueueRead(const Read& read);
  void DropExpiredReads();
  void TakeSeparator();
  void TakeTerminator();
  void TakeExactStar();
  bool LongestAttemptEnds(const Start& start, std::size_t last_line) const;
  void ForgetLinesBefore(std::size_t line);

  std::uint16_t numbers_;
  std::size_t attempt_lines_;
  std::size_t line_ = 0, stars_before_ = 0;
  std::vector<std::uint64_t> marks_;  // attempt starts ahead, a ring of bits by line
  std::optional<Start> latest_;       // the latest attempt start so far
  std::optional<Read> read_after_star_;
  ReusedQueue<Read> before_separator_, before_terminator_;
  std::deque<Start> starts_;  // attempt starts whose longest attempt is still open
  // Lines of the kinds that steer an attempt, as far back as an open attempt
  // reaches; an exact star's index is the count of those before it.
  LineRuns exact_stars_, separators_, terminators_;
  std::optional<std::size_t> last_star_item_;
  std::optional<Route> first_shown_;
  bool meets_end_ = false;
};

// From the beginning with the `count` records of the first draw: can a draw
// ever show a record, counting the draws after an end of the file with
// `halved_count`? And can one meet that end first with no record to show
// after it? Both come from one pass each way.
struct DrawVerdict {
  bool can_show = false;
  bool can_stop = false;
};
DrawVerdict VerdictOf(const DrawReach& first_draws, const DrawReach& after_end);

}  // namespace greetpad
