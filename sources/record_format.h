// The record file's format, in one place for the draw, the analysis of what
// a draw can reach, the checker and the tests.
//
// A record is its item lines, a separator line beginning with "-", any
// further author lines, and a terminator line. Reading a record ends at any
// line that begins with "*"; skipping records on the way to the drawn one
// counts only lines that are exactly "*". So a line such as "**" or "* end"
// closes the record it ends when that record is read, but is not counted
// when it is skipped: the draw then takes it and the record after it as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace greetpad::record_format {

// One attempt reads at most this many lines before it starts again: 10000,
// or for a site's count above 625 sixteen lines a record, so that an
// attempt from the start of the file reaches every record within the count
// and each is drawn as often as the others.
inline constexpr std::int32_t kAttemptLineLimit = 10000;
inline constexpr std::int32_t kSiteLinesPerRecord = 16;
constexpr std::int32_t AttemptLineLimit(std::uint16_t count) {
  return count > kAttemptLineLimit / kSiteLinesPerRecord ? kSiteLinesPerRecord * count : kAttemptLineLimit;
}
// Item and author lines together, the separator included.
inline constexpr int kMostRecordLines = 6;

inline bool IsSeparator(std::string_view line) { return !line.empty() && line.front() == '-'; }
inline bool EndsRecordWhenRead(std::string_view line) { return !line.empty() && line.front() == '*'; }
inline bool CountsWhenSkipped(std::string_view line) { return line == "*"; }
// An item line (as cut to the item limit) that is "*" but for blanks: a
// record without a separator line has run into the next, and is not shown.
inline bool IsStarItem(std::string_view cut_line) {
  // A line that begins with any other character than a blank, a control or
  // "*" is told at once: most lines are.
  if (!cut_line.empty() && static_cast<unsigned char>(cut_line.front()) > ' ' && cut_line.front() != '*') return false;
  return TrimmedView(cut_line) == "*";
}

// Whether a record read to its terminator is shown: the draw, the analysis
// of what a draw reaches and the checker each ask this. `lines` counts its
// item lines, the separator and the author lines; `star_item` says whether
// one of its item lines is "*" but for blanks.
enum class RecordVerdict { kShown, kTooLong, kStarItem };
constexpr RecordVerdict JudgeRecord(std::size_t lines, bool star_item) {
  if (lines > static_cast<std::size_t>(kMostRecordLines)) return RecordVerdict::kTooLong;
  return star_item ? RecordVerdict::kStarItem : RecordVerdict::kShown;
}
constexpr bool CanBeShown(std::size_t lines, bool star_item) { return JudgeRecord(lines, star_item) == RecordVerdict::kShown; }
// A rejected record's attempt ends at its terminator line; the next attempt
// starts on the line after it, with a new number drawn.
constexpr std::size_t RestartAfterRejection(std::size_t terminator_line) { return terminator_line + 1; }

// After the end of the file every draw counts among half the records.
inline constexpr std::uint16_t HalvedCount(std::uint16_t count) { return count / 2; }

}  // namespace greetpad::record_format
