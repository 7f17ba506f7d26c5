// Whether a draw can ever show a record of a record file.
//
// A draw attempt is fixed by where it starts and the number it draws; its
// outcome is a shown record, a rejection that moves the start on, or the end
// of the file, after which every attempt starts at the beginning and draws
// among half the count. Exploring every start a draw can reach, with every
// number, tells whether any path ends in a shown record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace greetpad {

// The lines of a record file that steer a draw, by line number from 0.
class RecordFileShape {
 public:
  // Item lines are cut to `item_line_limit` before they are tested.
  explicit RecordFileShape(std::size_t item_line_limit) : item_line_limit_(item_line_limit) {}

  void AddLine(std::string_view line);

  std::size_t LineCount() const { return lines_; }
  bool HasLineFeedInLine() const { return line_feed_in_line_; }
  bool HasRecordEnd() const { return !starts_with_star_.empty(); }
  bool HasSeparator() const { return !starts_with_dash_.empty(); }

  // From the beginning of the file with `count` records in use: can a draw
  // ever show a record? `halved_count` is the count after the end of the file.
  bool CanShowRecord(std::uint16_t count, std::uint16_t halved_count) const;
  // With a record that can be shown: can a draw still meet the end of the
  // file before it shows one, with no record reachable after it? Such a
  // draw stops the run on some runs and not on others.
  bool CanStopWithoutRecord(std::uint16_t count, std::uint16_t halved_count) const;
  // The drawn numbers that lead from the beginning of the file, with `count`
  // records in use, to a shown record by the fewest attempts; nothing when
  // no draw can ever show one.
  std::optional<std::vector<std::uint16_t>> PathToShownRecord(std::uint16_t count) const;

  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
  // What reading a record from line `start` on finds, as the draw reads it
  // (without an attempt's line limit).
  struct RecordRead {
    enum Kind { kFits, kTooLong, kStarItem, kNoSeparator, kNoTerminator } kind;
    std::size_t separator = kNoLine;   // the first line beginning with "-"
    std::size_t terminator = kNoLine;  // the first line after it beginning with "*"
    std::size_t lines = 0;             // item and author lines, the terminator not counted
  };
  RecordRead ReadRecordAt(std::size_t start) const;
  // The lines that are exactly "*": the ends of records as skipping counts them.
  const std::vector<std::size_t>& ExactStars() const { return exact_star_; }

 private:
  struct Outcome {
    enum Kind { kShown, kMoveOn, kEndOfFile } kind;
    std::size_t next_start;
  };
  Outcome Attempt(std::size_t start, std::uint16_t number) const;
  std::optional<std::vector<std::uint16_t>> ShortestPath(std::uint16_t count, bool& reached_end) const;
  bool ReachesEndBeforeShowing(std::uint16_t count) const;

  std::size_t item_line_limit_;
  std::size_t lines_ = 0;
  bool line_feed_in_line_ = false;
  std::vector<std::size_t> exact_star_, starts_with_star_, starts_with_dash_, trims_to_star_;
};

}  // namespace greetpad
