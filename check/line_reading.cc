#include "check/line_reading.h"

#include <algorithm>
#include <string>

#include "check/fix.h"
#include "check/stray_controls.h"
#include "platform/cp437.h"
#include "platform/unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace greetpad {
namespace {

void NoteLength(std::size_t number, std::size_t length, ByteFacts& facts) {
  if (length <= TextFile::kLongestLine) return;
  if (facts.long_lines.size() < FileReport::kKeptOfAKind) {
    facts.long_lines.push_back({number, length});
  } else {
    ++facts.more_long_lines;
    facts.last_long_line = {number, length};
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line's tabs and the blanks after its text, from its bytes as read:
// `column` is the column of the bytes' first one.
void NoteBlanks(std::size_t number, std::size_t column, std::string_view bytes, ByteFacts& facts) {
  for (std::size_t at = bytes.find('\t'); at != std::string_view::npos; at = bytes.find('\t', at + 1)) {
    facts.tabs.Note(number, column + at);
  }
}

// The stray controls of a line as read (UTF-8), each at its column in
// characters; most lines hold no byte that could begin one.
void NoteStrayControls(std::size_t number, std::string_view text, ByteFacts& facts, std::size_t repeats = 1) {
  const auto could_begin = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\xC2'; };
  if (std::none_of(text.begin(), text.end(), could_begin)) return;
  std::size_t column = 0;
  for (std::size_t at = 0; at < text.size(); ++column) {
    const Utf8Character character = DecodeUtf8(text.substr(at));
    at += std::max<std::size_t>(character.length, 1);
    if (StrayControlOf(character.code) == nullptr) continue;
    facts.stray_controls[character.code].NoteRun(number, repeats, column + 1);
  }
}

void NoteLineFeeds(std::size_t number, std::size_t line_feeds, ByteFacts& facts) {
  if (line_feeds > 0 && facts.lone_lf == 0) facts.first_lone_lf_line = number;
  facts.lone_lf += line_feeds;
}

// `cells` is the line's whole width (its bytes in a code page 437 file).
void NoteLine(std::size_t number, const LineShape& shape, std::size_t cells, std::size_t line_feeds, ByteFacts& facts) {
  if (shape.end == LineEnd::kCarriageReturnLineFeed) ++facts.cr_lf;
  if (shape.end == LineEnd::kCarriageReturn) ++facts.lone_cr;
  if (shape.end == LineEnd::kCtrlZ) facts.ctrl_z_line = number;
  NoteLineFeeds(number, line_feeds, facts);
  NoteLength(number, cells, facts);
}

// The bytes that tell UTF-16.
constexpr std::size_t kFirstBytes = 512;
// The most bytes of a UTF-8 line measured for the report.
constexpr std::size_t kMostMeasuredBytes = std::size_t{1} << 20;

// The same line again, `count` times from line `first`: its line ends and the
// LFs inside it count again; the rest was noted with the first.
void NoteRepeats(std::size_t first, std::size_t count, const Text& line, LineEnd end, ByteFacts& facts) {
  (end == LineEnd::kCarriageReturnLineFeed ? facts.cr_lf : facts.lone_cr) += count;
  const auto line_feeds = static_cast<std::size_t>(std::count(line.View().begin(), line.View().end(), '\n'));
  NoteLineFeeds(first, line_feeds * count, facts);
}

std::size_t SkipRepeats(TextFile& file, const Text& line, const LineShape& shape) {
  if (shape.length != line.Length()) return 0;  // cut: the bytes to compare are not all there
  return file.SkipRepeats(line.View(), shape.end);
}

// Why a file cannot be read, in plain words, where the machine cannot say.
std::string_view PlainReason(int error) {
  switch (error) {
    case io_error::kFileNotFound: return "no such file";
    case io_error::kPathNotFound: return "the path is not usable";
    case io_error::kTooManyOpenFiles: return "too many open files";
    case io_error::kAccessDenied: return "permission denied";
    case io_error::kFileTooLarge: return "larger than 1 GiB, which the programs refuse";
    case io_error::kReadFault: return "a read of the file failed";
    default: return "the device failed";
  }
}

// Passes the lines that need not be read whole, from line `number` + 1;
// false when that reached the end of the file. Short plain lines are
// counted straight from the block once the file's first bytes are kept
// (`count_plain`; till then a few lines at a time are walked), the rest
// walked with their bytes looked at.
bool PassLines(TextFile& file, const LinePassing& passing, PassedBytes& passed_bytes, const TextFile::RawBytes& raw,
               std::size_t& number, ByteFacts& facts, bool count_plain) {
  constexpr std::size_t kLinesWalkedFirst = 256;
  if (file.AtStopByte(passing.read_whole)) return true;  // no line to pass
  std::size_t count = count_plain ? file.SkipPlainLines(passing.read_whole, passing.longest_kept) : 0;
  facts.cr_lf += count;
  passed_bytes.StartAt(number + 1 + count);
  passed_bytes.over_limit.clear();
  const std::size_t most = count_plain ? static_cast<std::size_t>(-1) : kLinesWalkedFirst;
  if (!file.AtStopByte(passing.read_whole)) count += file.SkipLines(most, passing.read_whole, &raw);
  const bool inside_line = passed_bytes.Stop();
  if (count > 0) passing.passed(number + 1, count, passed_bytes);
  number += count;
  if (!file.AtEnd()) return true;
  if (inside_line) facts.ctrl_z_line = number;
  return false;
}

// After line `number`, the run of the same line that follows it.
void PassRepeats(TextFile& file, const LinePassing& passing, const Text& line, const LineShape& shape,
                 std::size_t& number, ByteFacts& facts) {
  const std::size_t count = SkipRepeats(file, line, shape);
  if (count == 0) return;
  NoteRepeats(number + 1, count, line, shape.end, facts);
  for (std::size_t at = line.View().find('\t'); at != std::string_view::npos; at = line.View().find('\t', at + 1)) {
    facts.tabs.NoteRun(number + 1, count, at + 1);
  }
  if (!line.View().empty() && IsBlank(line.View().back())) facts.trailing_blanks.NoteRun(number + 1, count, line.Length());
  NoteStrayControls(number + 1, line.View(), facts, count);
  passing.repeated(number + 1, count, line);
  number += count;
}

// The lines of the open file, each to `take` or passed as `passing` allows.
void ReadOpenFile(TextFile& file, ByteFacts& facts, const LinePassing& passing,
                  const std::function<void(std::size_t, const Text&)>& take) {
  Utf8Detector detector;
  std::size_t number = 0, line_feeds = 0, column = 1;
  char last = '\0';
  std::string utf8_line;  // a UTF-8 line's bytes, to measure it in cells
  std::string first_bytes;
  const auto keep_first = [&](std::string_view bytes) {
    if (first_bytes.size() < kFirstBytes) first_bytes.append(bytes.substr(0, kFirstBytes - first_bytes.size()));
  };
  const TextFile::RawBytes raw = [&](std::string_view bytes) {
    keep_first(bytes);
    if (file.ReadsUtf8() && utf8_line.size() < kMostMeasuredBytes) utf8_line.append(bytes);
    line_feeds += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    detector.Take(bytes);
    NoteBlanks(number, column, bytes, facts);
    column += bytes.size();
    if (!bytes.empty()) last = bytes.back();
  };
  PassedBytes passed_bytes(facts, detector, passing.longest_kept);
  const TextFile::RawBytes passed_raw = [&](std::string_view bytes) {
    keep_first(bytes);
    passed_bytes.Take(bytes);
  };
  Text line;
  LineShape shape;
  std::string_view plain;
  while (!file.AtEnd()) {
    // Lines passed unread are measured in bytes: a UTF-8 file is read whole.
    const bool passes = passing.wanted();
    if (passes && !file.ReadsUtf8() &&
        !PassLines(file, passing, passed_bytes, passed_raw, number, facts, first_bytes.size() >= kFirstBytes)) {
      break;
    }
    // A short line of printable ASCII tells nothing but its length and line
    // end: it is taken straight from the block.
    if (passes && file.ReadPlainLine(plain, shape)) {
      keep_first(plain);
      NoteLine(++number, shape, shape.length, 0, facts);
      if (!plain.empty() && plain.back() == ' ') facts.trailing_blanks.Note(number, shape.length);
      if (passing.take_plain) {
        passing.take_plain(number, plain);
      } else {
        line = plain;
        take(number, line);
      }
      if (!file.MayRepeat(plain)) continue;
      line = plain;
      if (passing.may_repeat(line)) PassRepeats(file, passing, line, shape, number, facts);
      continue;
    }
    line_feeds = 0, column = 1, last = '\0';
    utf8_line.clear();
    detector.StartLine(++number);
    file.ReadLine(line, shape, raw);
    detector.EndLine();
    // A UTF-8 line is measured whole only where the reader cut it.
    const bool cut = line.Length() == Text::kCapacity && shape.length > line.View().size();
    const std::size_t cells = !file.ReadsUtf8() ? shape.length
                              : cut             ? unicode::CellsOf(unicode::FromUtf8(utf8_line))
                                                : line.Length();
    NoteLine(number, shape, cells, line_feeds, facts);
    if (IsBlank(last)) facts.trailing_blanks.Note(number, shape.length);
    NoteStrayControls(number, line.View(), facts);
    take(number, line);
    if (passing.wanted() && passing.may_repeat(line)) PassRepeats(file, passing, line, shape, number, facts);
  }
  facts.bytes_after_ctrl_z = file.CountBytesAfterEnd();
  // A Ctrl-Z at the start of a line ends the file before that line is read.
  if (facts.bytes_after_ctrl_z > 0 && facts.ctrl_z_line == 0) facts.ctrl_z_line = number + 1;
  facts.utf8 = detector.Finding();
  facts.read_as_utf8 = file.ReadsUtf8();
  facts.utf16 = LooksLikeUtf16(first_bytes);
  facts.line_feed_ends = file.EndsLinesAtLineFeed();
}

}  // namespace

bool ReadLines(Files& files, std::string_view name, FileReport& report, ByteFacts& facts,
               const LinePassing& passing, const std::function<void(std::size_t, const Text&)>& take) {
  TextFile file(files);
  if (file.Open(name)) ReadOpenFile(file, facts, passing, take);
  const FileError error = file.Error();
  file.Close();
  if (!error) return true;
  report.read_error = error.number;
  report.read_failure = std::string(error.reason.empty() ? PlainReason(error.number) : error.reason);
  return false;
}

void Places::Note(std::size_t line, std::size_t column) {
  if (first.size() < FileReport::kKeptOfAKind) {
    first.push_back({line, column});
  } else {
    ++more;
    last = {line, column};
  }
}

void Places::NoteRun(std::size_t line, std::size_t count, std::size_t column) {
  std::size_t at = 0;
  for (; at < count && first.size() < FileReport::kKeptOfAKind; ++at) first.push_back({line + at, column});
  if (at == count) return;
  more += count - at;
  last = {line + count - 1, column};
}

void PassedBytes::Take(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (after_cr_ && at > 0) {  // settle the CR before by the byte after it
      after_cr_ = false;
      if (bytes[at] == '\n') {
        ++facts_.cr_lf;
        ++at;
        continue;
      }
      ++facts_.lone_cr;
    }
    if (at > 0 && bytes.size() - at >= 17 && TakeSixteen(bytes, at)) continue;
    // A printable ASCII byte inside a line only lengthens it, and a CR LF
    // after a short line without blanks at its end only counts.
    const char c = bytes[at];
    if (!after_cr_ && !detecting_) {
      if (c >= ' ' && c < 0x7F) {
        ++length_;
        last_ = c;
        ++at;
        continue;
      }
      if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' && !IsBlank(last_) &&
          length_ <= std::min(longest_kept_, TextFile::kLongestLine)) {
        ++facts_.cr_lf;
        ++number_;
        length_ = 0;
        last_ = '\0';
        at += 2;
        continue;
      }
    }
    TakeByte(bytes[at++]);
  }
}

bool PassedBytes::Stop() {
  if (after_cr_) ++facts_.lone_cr;
  after_cr_ = false;
  if (length_ == 0) return false;
  EndLine();
  return true;
}

void PassedBytes::TakeByte(char c) {
  if (after_cr_) {
    after_cr_ = false;
    if (c == '\n') {
      ++facts_.cr_lf;
      return;
    }
    ++facts_.lone_cr;
  }
  if (c == '\r') {
    EndLine();
    after_cr_ = true;
    return;
  }
  if (c == '\n') NoteLineFeeds(number_, 1, facts_);
  ++length_;
  if (c == '\t') facts_.tabs.Note(number_, length_);
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80 && length_ <= TextFile::kLongestLine && StrayControlOf(byte) != nullptr) facts_.stray_controls[byte].Note(number_, length_);
  if (static_cast<unsigned char>(c) >= 0x80 && !detecting_) {
    detector_.StartLine(number_, length_, last_);
    detecting_ = true;
  }
  last_ = c;
  if (detecting_) detector_.Take(std::string_view(&c, 1));
}

// Sixteen bytes of short lines at once, where they need nothing but
// counting: no byte above 127, no LF without a CR before it, no line that
// could grow past the longest kept. False where that is not so.
bool PassedBytes::TakeSixteen(std::string_view bytes, std::size_t& at) {
#if defined(__SSE2__)
  if (after_cr_ || detecting_ || bytes.size() - at < 17 || length_ + 16 > longest_kept_) return false;
  const auto load = [&](std::size_t from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + from));
  };
  const __m128i here = load(at), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  // Most often sixteen printable bytes inside a line, which only lengthen it
  // (a blank among them at the line's end is told by the last byte kept).
  if (OutsidePrintableAscii(bytes.data() + at) == 0) {
    length_ += 16;
    at += 16;
    last_ = bytes[at - 1];
    return true;
  }
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(here));
  const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, cr)));
  const unsigned feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, lf)));
  const unsigned after_cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(at - 1), cr)));
  const __m128i next = load(at + 1);
  const unsigned before_lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, lf)));
  const unsigned tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, _mm_set1_epi8('\t'))));
  // A control other than a line end: any, glyph or stray, is looked at a byte at a time.
  const unsigned controls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(here, _mm_set1_epi8(0x20)))) &
                            ~high & ~ends & ~feeds;
  const unsigned blanks =
      tabs | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, _mm_set1_epi8(' '))));
  const unsigned before_cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, cr)));
  // Tabs and blanks before a line end are noted a byte at a time.
  if (high != 0 || controls != 0 || (feeds & ~after_cr) != 0 || tabs != 0 || (blanks & before_cr) != 0 ||
      ((ends & 1) != 0 && IsBlank(last_))) {
    return false;
  }
  const auto count = [](unsigned bits) { return static_cast<std::size_t>(CountBits(bits)); };
  if (ends == 0) {
    length_ += 16 - count(feeds);
  } else {
    facts_.cr_lf += count(ends & before_lf);
    facts_.lone_cr += count(ends & ~before_lf);
    number_ += count(ends);
    const int last = 31 - __builtin_clz(ends);
    length_ = static_cast<std::size_t>(15 - last) - count(feeds >> last);
  }
  at += 16;
  last_ = (ends >> 15) != 0 ? '\0' : bytes[at - 1];
  if ((ends >> 15) != 0 && bytes[at] == '\n') ++at;  // the LF of that CR, counted with it
  return true;
#else
  (void)bytes, (void)at;
  return false;
#endif
}

void PassedBytes::EndLine() {
  if (IsBlank(last_)) facts_.trailing_blanks.Note(number_, length_);
  last_ = '\0';
  if (detecting_) detector_.EndLine();
  detecting_ = false;
  NoteLength(number_, length_, facts_);
  if (length_ > longest_kept_) over_limit.push_back({number_, std::min(length_, TextFile::kLongestLine)});
  ++number_;
  length_ = 0;
}

}  // namespace greetpad
