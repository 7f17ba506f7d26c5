/*
 * Gathers incoming bytes into lines and lines into records, and writes each record out unchanged
 * or with its long item lines broken. Take keeps an unfinished line for the next call, TakeLine
 * holds lines until one ends the record, and FlushRecord then decides; held lines leave through
 * PassRecord, which also resets the state for the next record. Finish has to follow the last Take,
 * or what is still held is lost.
 */
#include "check/wrap.h"

#include <algorithm>
#include <utility>

#include "platform/unicode.h"
#include "sources/record_format.h"

namespace greetpad {
namespace {

// A record held larger than this passes as it comes: it cannot fit a
// window of six lines.
constexpr std::size_t kMostHeldBytes = 64 * 1024;
constexpr std::size_t kMostHeldLines = 64;

std::string_view WithoutEnd(std::string_view line) {
  if (line.ends_with("\r\n")) line.remove_suffix(2);
  return line;
}

// The words of a line after its blanks, each with the blanks before it. A
// word that begins with "-" or "*" stays with the word before it: at the
// start of a line it would end the record's items or the record.
std::vector<std::pair<std::string_view, std::string_view>> Words(std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view gap = text.substr(at, start - at), word = text.substr(start, end - start);
    const bool glued = !words.empty() && (word.front() == '-' || word.front() == '*');
    if (glued) {
      std::string_view& last = words.back().second;
      // The view is stretched over the blanks between, which works because both words lie in the
      // same text: "a - b" gives "a -" and "b".
      last = std::string_view(last.data(), static_cast<std::size_t>(text.data() + end - last.data()));
    } else {
      words.emplace_back(gap, word);
    }
    at = end;
  }
  return words;
}

}  // namespace

std::size_t RecordWrapper::Cells(std::string_view text) const {
  return utf8_ ? unicode::CellsOf(text) : text.size();
}

bool RecordWrapper::Broken(std::string_view line, std::vector<std::string>& pieces) const {
  const std::string_view indent = line.substr(0, std::min(line.find_first_not_of(' '), line.size()));
  // An indent of half the limit or more is not repeated: with a limit of 72, 35 blanks are and 36
  // are not.
  const std::string_view next_indent = indent.size() * 2 < limit_ ? indent : "";
  std::string current(indent);
  bool has_word = false;
  // With a limit of 10, "  aaa bbb ccc" grows to "  aaa bbb" (9 cells); "ccc" would make 13, so it
  // starts the next piece as "  ccc".
  for (const auto& [gap, word] : Words(line.substr(indent.size()))) {
    std::string candidate = current;
    candidate.append(has_word ? gap : "").append(word);
    if (Cells(candidate) <= limit_) {
      current = std::move(candidate);
      has_word = true;
      continue;
    }
    if (!has_word) return false;
    pieces.push_back(std::move(current));
    current = std::string(next_indent).append(word);
    if (Cells(current) > limit_) return false;
  }
  pieces.push_back(std::move(current));
  return true;
}

void RecordWrapper::Take(std::string_view bytes, std::string& out) {
  partial_.append(bytes);
  std::size_t at = 0;
  for (std::size_t end; (end = partial_.find("\r\n", at)) != std::string::npos; at = end + 2) {
    TakeLine(std::string_view(partial_).substr(at, end + 2 - at), out);
  }
  // What stays may end in a CR whose LF comes with the next call, where the search finds the pair.
  partial_.erase(0, at);
}

void RecordWrapper::Finish(std::string& out) {
  if (!partial_.empty()) TakeLine(partial_, out);
  partial_.clear();
  PassRecord(out);  // a last record without a terminator is never shown
}

void RecordWrapper::TakeLine(std::string_view line, std::string& out) {
  ++line_;
  if (!after_end_ && line.find('\x1A') != std::string_view::npos) {
    after_end_ = true;
    PassRecord(out);
  }
  if (after_end_ || passing_) {
    out += line;
    if (record_format::EndsRecordWhenRead(line)) passing_ = false, first_line_ = line_ + 1;
    return;
  }
  record_.emplace_back(line);
  record_bytes_ += line.size();
  if (record_format::EndsRecordWhenRead(line)) {
    FlushRecord(out);
  } else if (record_bytes_ > kMostHeldBytes || record_.size() > kMostHeldLines) {
    PassRecord(out);
    passing_ = true;
  }
}

void RecordWrapper::PassRecord(std::string& out) {
  for (const std::string& line : record_) out += line;
  record_.clear();
  record_bytes_ = 0;
  first_line_ = line_ + 1;
}

void RecordWrapper::FlushRecord(std::string& out) {
  // The last line ended the record and is left out of the search, so a result of end() - 1 means
  // no separator.
  const auto separator = std::find_if(record_.begin(), record_.end() - 1, [](const std::string& line) {
    return record_format::IsSeparator(line);
  });
  const auto too_long = [&](const std::string& line) { return Cells(WithoutEnd(line)) > limit_; };
  if (separator == record_.end() - 1 || std::none_of(record_.begin(), separator, too_long)) return PassRecord(out);
  std::vector<std::string> items;
  for (auto line = record_.begin(); line != separator; ++line) {
    if (!too_long(*line)) {
      items.push_back(*line);
      continue;
    }
    std::vector<std::string> pieces;
    // Nothing has gone to `out` yet, so the record can still pass whole.
    if (!Broken(WithoutEnd(*line), pieces)) return Unwrapped(0, out);
    for (std::string& piece : pieces) items.push_back(std::move(piece) + "\r\n");
  }
  // Three items, one of them broken in two, with a separator, one author line and the "*" make 4 +
  // 2 = 6: the "*" is not counted.
  const std::size_t lines = items.size() + static_cast<std::size_t>(record_.end() - 1 - separator);
  if (lines > static_cast<std::size_t>(record_format::kMostRecordLines)) return Unwrapped(lines, out);
  for (const std::string& line : items) out += line;
  // The old item lines are dropped so that PassRecord writes just the separator and what follows
  // it.
  record_.erase(record_.begin(), separator);
  ++wrapped_;
  PassRecord(out);
}

void RecordWrapper::Unwrapped(std::size_t lines, std::string& out) {
  // first_line_ is read before PassRecord moves it on; past kKeptUnwrapped, records are only
  // counted.
  if (++unwrapped_count_ <= kKeptUnwrapped) unwrapped_.push_back({first_line_, lines});
  PassRecord(out);
}

}  // namespace greetpad
