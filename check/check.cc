/*
 * Checks a data file or the settings file and gathers what it finds in a FileReport, which
 * FormatReport turns into text. CheckFile picks a check by the profile's SourceKind; that check
 * reads the file through ReadLines, adds findings about its lines and fills ByteFacts, which
 * ReportBytes turns into further findings once reading is done. Record files go through a
 * RecordWalk, which tells the outcome of each record, and through two DrawReach analyses, which
 * tell whether a draw can show one; dated files are counted by day in a map. Findings pass through
 * AddMade, which lists the first of each kind and counts the others in the report's tallies, so
 * totals come from the tallies and not from the list.
 */
#include "check/check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <strings.h>
#include <functional>
#include <map>

#include "check/encoding.h"
#include "platform/cp437.h"
#include "platform/unicode.h"
#include "core/site_values.h"
#include "check/line_reading.h"
#include "platform/toolkit/text_file.h"
#include "sources/dated_file.h"
#include "sources/record_file.h"
#include "sources/record_format.h"
#include "sources/record_reach.h"
#include "check/record_walk.h"
#include "check/setup.h"
#include "check/stray_controls.h"

namespace greetpad {
namespace {

// The sizes are compared first because strncasecmp looks at no more than a.size() bytes, and a
// string_view need not end in a NUL.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A backup of a data file (an upgrade's, an editor's) is checked as the file
// it copies.
std::string_view WithoutBackupEnding(std::string_view name) {
  for (std::string_view ending : {".dpkg-dist", ".dpkg-old", ".dpkg-new", ".ucf-dist", ".bak", ".orig", "~"}) {
    // One ending is taken off, and a name that is nothing but an ending stays whole.
    // "QUOTES.TXT.bak" gives "QUOTES.TXT", but "QUOTES.TXT.bak~" gives "QUOTES.TXT.bak", which
    // matches no data file.
    if (name.size() > ending.size() && name.ends_with(ending)) return name.substr(0, name.size() - ending.size());
  }
  return name;
}

// The key string is built only for a kind's first finding. CheckDatedFile holds a pointer to a
// tally while others may be added, so the container must keep its elements in place.
FileReport::Tally& TallyOf(FileReport& report, std::string_view kind) {
  auto found = report.tallies.find(kind);
  if (found == report.tallies.end()) found = report.tallies.emplace(std::string(kind), FileReport::Tally{}).first;
  return found->second;
}

// A finding of a kind, its message made by `message` only where it is kept:
// past the first few of its kind it is only counted. `records` findings
// alike at once are counted only.
template <typename Message>
void AddMade(FileReport& report, std::size_t line, Severity severity, std::string_view kind, const Message& message,
             std::size_t records = 1, std::size_t column = 1) {
  FileReport::Tally& tally = TallyOf(report, kind);
  // The last finding sets the severity of the whole kind, and Count adds the tally to that
  // severity alone. A kind must therefore keep to one severity within a report.
  tally.severity = severity;
  tally.count += records;
  tally.last_line = std::max(tally.last_line, line);
  // The counts above are already raised here, so a finding that is not listed still counts in the
  // totals and in the "more like the one" line.
  if (records > 1 || tally.kept == FileReport::kKeptOfAKind) return;
  if (tally.kept++ == 0) tally.first_line = line;
  report.findings.push_back({line, severity, message(), column});
}

void Add(FileReport& report, std::size_t line, Severity severity, std::string_view kind, std::string message,
         std::size_t records = 1, std::size_t column = 1) {
  // Moving the message out is possible because AddMade calls the function at most once. The text
  // is built even when it is not kept; a finding that may come on very many lines should use
  // AddMade with a function that builds it.
  AddMade(report, line, severity, kind, [&] { return std::move(message); }, records, column);
}

bool InLineOrder(const Finding& a, const Finding& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

std::string FixAdvice(const FileReport& report) {
  return "greetpad-check --fix " + QuotedForTerminal(report.file, false) + " rewrites it";
}


// Places holds the first positions one by one and the others as a number with the last position,
// so the others are added as a single count there.
void ReportPlaces(const Places& places, std::string_view kind, const std::string& message, FileReport& report) {
  for (const auto& [line, column] : places.first) Add(report, line, Severity::kWarning, kind, message, 1, column);
  if (places.more > 0) Add(report, places.last.first, Severity::kWarning, kind, message, places.more, places.last.second);
}

// UTF-16 ends the matter at once, since the byte statistics say nothing useful about such a file.
// Of the other findings, a guess at an eight-bit encoding needs a file read as code page 437, and
// so does the last error, which also needs the whole file to be UTF-8.
void ReportEncoding(const ByteFacts& facts, FileReport& report) {
  if (facts.utf16) {
    Add(report, 1, Severity::kError, "utf-16",
        "written in UTF-16, which the programs do not read: greetpad-check --fix --from=UTF-16 " +
            QuotedForTerminal(report.file, false) + " rewrites it in UTF-8");
    return;
  }
  if (facts.read_as_utf8 && facts.utf8.holds_non_utf8) {
    Add(report, 1, Severity::kWarning, "not-utf-8",
        "read as UTF-8 (it begins with a byte-order mark, or its first 64 KiB are UTF-8), but holds bytes that are "
        "no UTF-8: the programs show each of them as its code page 437 glyph");
  }
  if (const EightBitGuess& guess = facts.utf8.eight_bit; !guess.encoding.empty() && !facts.read_as_utf8) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", guess.byte);
    std::string name = guess.encoding == "latin1" ? "Latin-1 (ISO-8859-1)" : "Windows-1252";
    if (guess.language != "Western European") {
      std::string upper = guess.encoding;
      // toupper is undefined for negative values other than EOF, hence the cast. Only the name
      // shown is in capitals; the --from option below repeats the encoding as the guess spells it.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      name = guess.language + " (" + upper + ")";
    }
    Add(report, guess.line, Severity::kWarning, "eight-bit",
        "the bytes above 127 look like " + name + " letters inside words, such as the byte " + byte +
            " here, which code page 437 shows as \"" + std::string(Cp437Glyph(guess.byte)) +
            "\": greetpad-check --fix --from=" + std::string(guess.encoding) + " " +
            QuotedForTerminal(report.file, false) + " converts it",
        1, guess.column);
  }
  // UTF-8 is read as UTF-8 when its first block tells so.
  if (!facts.utf8.is_utf8 || facts.read_as_utf8) return;
  // The programs choose the encoding from the first block alone. A file whose first UTF-8
  // character comes after it is read as code page 437 throughout, so the finding points at that
  // first character.
  Add(report, facts.utf8.line, Severity::kError, "utf-8",
      "UTF-8 from here, but the first " + std::to_string(TextFile::kSniffedBytes / 1024) +
          " KiB of the file hold no UTF-8 character, so the programs read it as code page 437: " + FixAdvice(report) +
          " in code page 437",
      1, facts.utf8.column);
}

// UTF-16's every other byte is a NUL: that it is UTF-16 says all.
void ReportStrayControls(const ByteFacts& facts, FileReport& report) {
  if (facts.utf16) return;
  for (const auto& [code, places] : facts.stray_controls) {
    // Dereferenced without a test: each code noted in stray_controls must have an entry that
    // StrayControlOf finds.
    const StrayControl& control = *StrayControlOf(code);
    // Room for a form such as "\x1B" or "U+200B" with its NUL. The form is also part of the kind,
    // so each control has its own tally and its own listed places.
    char hex[8];
    std::snprintf(hex, sizeof hex, code < 0x80 ? "\\x%02X" : "U+%04X", static_cast<unsigned>(code));
    ReportPlaces(places, "control-" + std::string(hex),
                 std::string(control.name) + " (" + hex + "), from " + std::string(control.usual) + ", shows as \"" +
                     std::string(control.shown) + "\"; greetpad-check --fix drops it" +
                     (code == kBackspace ? " and keeps one letter of each overstrike" : code == kEscape ? " with its sequence" : ""),
                 report);
  }
}

void ReportBytes(const ByteFacts& facts, FileReport& report) {
  ReportEncoding(facts, report);
  if (facts.lone_lf > 0 && !facts.line_feed_ends) {
    Add(report, facts.first_lone_lf_line, Severity::kWarning, "lone-lf",
        Plural(facts.lone_lf, "LF without a CR before it stays", "LFs without a CR before them stay") +
            " inside the line as an ordinary character (first here)");
  }
  // Either end alone is consistent and is not mentioned; only a file that has both gets the note.
  if (facts.lone_cr > 0 && facts.cr_lf > 0) {
    Add(report, 0, Severity::kNote, "mixed-ends", "line ends are mixed: " + std::to_string(facts.cr_lf) + " CR LF and " +
                                        std::to_string(facts.lone_cr) + " CR alone (both end a line)");
  }
  if (facts.bytes_after_ctrl_z > 0) {
    Add(report, facts.ctrl_z_line, Severity::kWarning, "ctrl-z",
        "Ctrl-Z ends the file here: the " + Plural(facts.bytes_after_ctrl_z, "byte", "bytes") +
            " after it are never read");
  }
  const auto long_line = [](std::size_t length) {
    return "line of " + std::to_string(length) + " characters: only the first " +
           std::to_string(TextFile::kLongestLine) + " are read";
  };
  ReportPlaces(facts.tabs, "tab",
               "a tab shows as \"\u25CB\" (code page 437 byte 9), not as blanks; greetpad-check --fix expands it",
               report);
  ReportStrayControls(facts, report);
  // Asked of the source kind because blanks at a line's end matter only where the window counts
  // them; CheckDatedLine, for one, measures its text with them trimmed.
  if (FactsOf(report.profile->SourceKind).TrailingBlanksShow) {
    ReportPlaces(facts.trailing_blanks, "trailing-blanks",
                 "blanks or tabs after the text: the window counts them as text (an author line is pushed left); "
                 "greetpad-check --fix drops them",
                 report);
  }
  for (const auto& [line, length] : facts.long_lines) Add(report, line, Severity::kWarning, "long-line", long_line(length));
  // The long lines past those listed are added as one count, with the length of the last of them
  // in the message.
  if (facts.more_long_lines > 0) {
    Add(report, facts.last_long_line.first, Severity::kWarning, "long-line", long_line(facts.last_long_line.second),
        facts.more_long_lines);
  }
}

// Record files ------------------------------------------------------------

std::string NeverShownReason(const RecordOutcome& record) {
  // The switch has no default, so a compiler that warns about unhandled enumerators points here
  // when a kind is added. The return after it serves values outside the enumeration.
  switch (record.kind) {
    case RecordOutcome::kTooLong:
      return "has " + std::to_string(record.lines) + " lines; at most six are shown, so it is never shown";
    case RecordOutcome::kStarItem:
      return "has an item line \"*\" (a record without a separator line runs into the next), so it is never shown";
    case RecordOutcome::kNoSeparator:
      return "has no separator line beginning with \"-\", so it is never shown";
    case RecordOutcome::kNoTerminator:
      return "runs on past its \"*\" line to a separator with no terminator after it, so it is never shown";
    case RecordOutcome::kFits:
      return "";
  }
  return "";
}

// The lines of the record being read that are longer than the item limit;
// only a record of at most six lines, whose lines are all kept, needs them.
struct LongLinesOfRecord {
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // line from 0, length
  void Note(std::size_t line, std::size_t length) {
    // The list stops at one more than kMostRecordLines, which bounds memory on a record of a
    // million long lines. Dropping the others does no harm, since ReportRecord uses the list only
    // for a record that fits.
    if (lines.size() <= static_cast<std::size_t>(record_format::kMostRecordLines)) lines.push_back({line, length});
  }
};

void ReportRecord(const RecordOutcome& record, const LongLinesOfRecord& long_lines, const VariantProfile& profile,
                  FileReport& report) {
  // Most records are reported on no line, and of each kind only the first
  // hundred are listed: a message is built only for a finding listed.
  const auto name = [&record] {
    return "record " + std::to_string(record.number) + " (lines " + std::to_string(record.start + 1) + "-" +
           std::to_string(record.end + 1) + ") ";
  };
  if (record.kind == RecordOutcome::kFits) {
    for (const auto& [line, length] : long_lines.lines) {
      // The list is emptied only at a line that is exactly "*", so it can still hold lines from
      // before this record. Lines after the separator are left out too.
      if (line >= record.start && line <= record.separator) {
        AddMade(report, line + 1, Severity::kWarning, "cut", [&, length = length] {
          return "line of " + std::to_string(length) + " characters is cut to " + std::to_string(profile.ItemLineLimit);
        });
      }
    }
  } else {
    // One outcome can stand for several like records in a row; `records` then counts them all
    // without a message for each.
    AddMade(report, record.start + 1, Severity::kError, "never-shown", [&] { return name() + NeverShownReason(record); },
            record.records);
  }
  if (record.terminator != RecordOutcome::kNoLine && record.terminator < record.end &&
      record.kind != RecordOutcome::kStarItem) {
    AddMade(report, record.terminator + 1, Severity::kWarning, "star-line", [&] {
      return "this line begins with \"*\" and ends " + name() +
             "when it is read, but skipping counts only lines that are exactly \"*\": the draw counts it "
             "and the record after it as one, so the record after it is shown only after a rejected one";
    });
  }
}

// Records past a first draw's reach are never shown while every record in
// reach can be; a record in reach that cannot be sends some draws on.
void ReportReach(std::size_t records, std::size_t first_unshowable, const VariantProfile& profile,
                 FileReport& report) {
  const std::size_t count = profile.NOQUOTES, halved = record_format::HalvedCount(profile.NOQUOTES);
  report.facts = Plural(records, "record", "records") + ", configured count " + std::to_string(count);
  // With a count of 10 and 12 records, 0 or 11 here makes records 11 to 12 a warning, as no draw
  // gets past the tenth. With 4, a draw of that record is rejected and goes on, so they may come
  // within reach and a note is enough.
  const bool all_in_reach_show = first_unshowable == 0 || first_unshowable > count;
  const std::string past = records == count + 1 ? "record " + std::to_string(records)
                                                 : "records " + std::to_string(count + 1) + " to " + std::to_string(records);
  if (records > count && all_in_reach_show) {
    Add(report, 0, Severity::kWarning, "count",
        past + (records == count + 1 ? " is" : " are") + " never shown: a draw reaches the first " +
            std::to_string(count) + "; set " +
            CountSettingOf(profile) + " = " + std::to_string(std::min<std::size_t>(records, site_limits::kMostCount)) +
            " in greetpad.conf");
  } else if (records > count) {
    Add(report, 0, Severity::kNote, "count",
        "a first draw reaches records 1 to " + std::to_string(count) + "; " + past +
            (records == count + 1 ? " comes" : " come") + " within reach only after a rejected record or an end of the file");
  } else if (records < count && records > 0) {
    // An empty file is left out: there are no records to compare with the count, and the verdict
    // on the draws covers it.
    Add(report, 0, Severity::kNote, "count",
        "the file holds fewer records than the configured " + std::to_string(count) +
            ": a draw past its end reads it again from the start with the count halved to " + std::to_string(halved));
  }
}

// Reads the file once and feeds each line's kind to three analyses: the walk over records, the
// draws from the start of the file, and the draws after its end, with the halved count. Lines of
// the plain kind are only counted and handed on in runs. Returns false when the file cannot be
// read.
bool CheckRecordFile(Files& files, std::string_view name, const VariantProfile& profile, FileReport& report,
                     ByteFacts& facts, bool every_line_whole) {
  const std::uint16_t halved = record_format::HalvedCount(profile.NOQUOTES);
  const auto attempt_lines = static_cast<std::size_t>(record_format::AttemptLineLimit(profile.NOQUOTES));
  DrawReach first_draws(profile.NOQUOTES, attempt_lines), after_end(halved, attempt_lines);
  // Once both show a record, nothing later changes the verdict.
  const auto follow_draws = [&] { return !first_draws.FirstShown() || !after_end.FirstShown(); };
  LongLinesOfRecord long_lines;
  std::size_t first_unshowable = 0;
  RecordWalk walk([&](const RecordOutcome& record) {
    // For a run of like records `number` is that of the last: three ending at number 7 begin at 7
    // - 3 + 1 = 5.
    if (record.kind != RecordOutcome::kFits && first_unshowable == 0) first_unshowable = record.number - record.records + 1;
    ReportRecord(record, long_lines, profile, report);
  });
  std::size_t plain_lines = 0;  // passed to the analyses in runs
  // Must be called before a line of another kind is added, and once more at the end. Otherwise the
  // analyses would see that line too early and place records on wrong lines.
  const auto pass_plain_lines = [&] {
    if (follow_draws()) {
      first_draws.AddPlainLines(plain_lines);
      after_end.AddPlainLines(plain_lines);
    }
    // The walk gets its lines even when the draws are no longer followed, because record numbers,
    // line numbers and the tail depend on it.
    walk.AddPlainLines(plain_lines);
    plain_lines = 0;
  };
  // Lines whose first byte is not in this set can be passed in bulk, unless every_line_whole asks
  // for each line. The limit at the end makes the reader tell which passed lines are too long, as
  // those are still needed for the "cut" warnings.
  LinePassing passing{line_kind::kNotPlainFirstBytes, [=] { return !every_line_whole; },
                      [&](std::size_t, std::size_t count, const PassedBytes& bytes) {
                        // Passed lines are numbered from 1, while LongLinesOfRecord and the walk
                        // count from 0.
                        for (const auto& [line, length] : bytes.over_limit) long_lines.Note(line - 1, length);
                        plain_lines += count;
                      },
                      profile.ItemLineLimit};
  // A line over the limit must not be taken as a repeat, since the function below notes no lengths
  // and its "cut" warnings would be lost.
  passing.may_repeat = [&](const Text& line) { return line.Length() <= profile.ItemLineLimit; };
  passing.repeated = [&](std::size_t, std::size_t count, const Text& line) {
    // The lines of a run are equal, so one kind serves them all and the analyses take it with a
    // count.
    const std::uint8_t kind = KindOfLine(line, profile.ItemLineLimit);
    if (kind == line_kind::kPlain) {
      plain_lines += count;
      return;
    }
    pass_plain_lines();
    if (follow_draws()) {
      first_draws.AddLines(kind, count);
      after_end.AddLines(kind, count);
    }
    walk.AddLines(kind, count);
    if (kind & line_kind::kExactStar) long_lines.lines.clear();
  };
  const auto take = [&](std::size_t number, std::string_view line, std::size_t cells) {
    // Noted before the line reaches the walk: if this line ends a record, ReportRecord runs inside
    // walk.AddLine and reads the list there.
    if (cells > profile.ItemLineLimit) long_lines.Note(number - 1, cells);
    const std::uint8_t kind = KindOfLine(line, profile.ItemLineLimit);
    if (kind == line_kind::kPlain) {
      ++plain_lines;
      return;
    }
    pass_plain_lines();
    if (follow_draws()) {
      first_draws.AddLine(kind);
      after_end.AddLine(kind);
    }
    walk.AddLine(kind);
    // Emptied after walk.AddLine for the same reason. Done earlier, the record that just ended
    // would lose its "cut" warnings.
    if (kind & line_kind::kExactStar) long_lines.lines.clear();
  };
  // A plain line has one byte for each character, so its size is its length in cells.
  passing.take_plain = [&](std::size_t number, std::string_view line) { take(number, line, line.size()); };
  const bool read = ReadLines(files, name, report, facts, passing,
                              [&](std::size_t number, const Text& line) { take(number, line, line.Length()); });
  if (!read) return false;
  // Plain lines at the end of the file are still waiting to be counted. They have to reach the
  // analyses before Finish, or a last record without its "*" would go unseen.
  pass_plain_lines();
  walk.Finish();
  if (walk.TailStart() < walk.Lines()) {
    Add(report, walk.TailStart() + 1, Severity::kError, "no-terminator",
        "the last record has no terminator line \"*\": the end of the file comes first, so it is never shown");
  }
  ReportReach(walk.Records(), first_unshowable, profile, report);
  first_draws.Finish();
  after_end.Finish();
  // Both analyses must be finished first. That nothing can be shown outranks that a draw may stop,
  // so at most one "reach" error is given.
  const DrawVerdict verdict = VerdictOf(first_draws, after_end);
  const std::string stops = std::string(profile.ProgramName) + " stops with status " + std::to_string(kNoRecordStatus);
  if (!verdict.can_show) {
    Add(report, 0, Severity::kError, "reach", "no record can ever be shown: " + stops);
  } else if (verdict.can_stop) {
    Add(report, 0, Severity::kError, "reach",
        "a draw can meet the end of the file before it shows a record, and no record can be shown after "
        "that: on such runs " + stops);
  }
  return true;
}

// Dated files ---------------------------------------------------------------

constexpr int kDaysInMonth[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDaysOfLeapYear = [] {
  int days = 0;
  for (int month = 1; month <= 12; ++month) days += kDaysInMonth[month];
  return days;
}();

}  // namespace

// Gives month * 100 + day, or 0 for text that does not begin with a valid date: "0229" gives 229,
// while "0230", "1301" and "12" give 0. What follows the four digits is not looked at, so "12251"
// gives 1225.
int DateOf(std::string_view text) {
  if (text.size() < 4 || !std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  const int month = (text[0] - '0') * 10 + (text[1] - '0'), day = (text[2] - '0') * 10 + (text[3] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= kDaysInMonth[month] ? month * 100 + day : 0;
}

namespace {

std::string DayName(int date) {
  // Takes the digits apart by place: 229 gives 0, 2, a dash, 2 and 9, so "02-29". The array has no
  // NUL, hence the length given to the string.
  const char digits[] = {char('0' + date / 1000), char('0' + date / 100 % 10), '-', char('0' + date / 10 % 10),
                         char('0' + date % 10)};
  return std::string(digits, 5);
}

// The entries of one day: how many, and the lines of the six that show.
struct DayEntries {
  // Counts each entry, shown or not, while shown_lines stops growing at kMostDatedLines.
  std::size_t count = 0;
  std::vector<std::size_t> shown_lines;
};

// Walks the days in order and joins neighbours without entries into ranges, across months too: if
// only 0130, 0131 and 0201 are missing the result is "01-30 to 02-01". `missing` is added to, so
// the caller sets it to 0 first.
std::string MissingDays(const std::map<int, DayEntries>& days, std::size_t& missing) {
  std::string ranges;
  // A date is at least 101, so 0 can mean that no range is open.
  int run_start = 0, previous = 0;
  const auto close_run = [&] {
    if (run_start == 0) return;
    if (!ranges.empty()) ranges += ", ";
    ranges += DayName(run_start) + (previous != run_start ? " to " + DayName(previous) : "");
    run_start = 0;
  };
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= kDaysInMonth[month]; ++day) {
      const int date = month * 100 + day;
      if (days.count(date)) {
        close_run();
        continue;
      }
      ++missing;
      if (run_start == 0) run_start = date;
      previous = date;
    }
  }
  // A range that reaches the last of December meets no later day to close it.
  close_run();
  return ranges;
}

void NoteDayEntry(int date, std::size_t number, std::map<int, DayEntries>& days, FileReport& report) {
  DayEntries& entries = days[date];
  if (++entries.count <= kMostDatedLines) entries.shown_lines.push_back(number);
  // The first entry too many names the lines that are shown and has its own kind, so a day with
  // hundreds of entries cannot crowd out this message for other days. Later entries go under
  // "day-full", their text made only when listed.
  if (entries.count == kMostDatedLines + 1) {
    Add(report, number, Severity::kWarning, "seventh",
        "a seventh entry for " + DayName(date) + ": only the first six of a day are shown (lines " +
            std::to_string(entries.shown_lines.front()) + " to " + std::to_string(entries.shown_lines.back()) + ")");
  } else if (entries.count > kMostDatedLines + 1) {
    AddMade(report, number, Severity::kWarning, "day-full", [&] {
      return "entry " + std::to_string(entries.count) + " for " + DayName(date) + " is never shown";
    });
  }
}

// The first `count` characters of a line as read (UTF-8, whole clusters).
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  // Steps by whole clusters, so a letter is not cut from its combining marks; a shorter text is
  // returned whole.
  for (; count > 0 && at < text.size(); --count) at += unicode::NextCluster(text.substr(at)).length;
  return text.substr(0, at);
}

void CheckDatedLine(std::size_t number, const Text& line, std::size_t limit, std::map<int, DayEntries>& days,
                    FileReport& report) {
  const int date = DateOf(line);
  if (date == 0) {
    AddMade(report, number, Severity::kError, "not-a-date", [&] {
      return "\"" + Utf8ForTerminal(FirstCharacters(line.View(), kDateLength)) + "\"" +
             " is not a month and day as four digits: this line never shows";
    });
    return;
  }
  NoteDayEntry(date, number, days, report);
  // A copy, because dropping the date changes the text. The limit applies to what follows the date
  // prefix, without trailing blanks.
  Text text = line;
  text.DropFront(kDatePrefixLength);
  const std::size_t length = TRIMTRAIL(text).Length();
  if (length > limit) {
    Add(report, number, Severity::kWarning, "cut",
        "text of " + std::to_string(length) + " characters is cut to " + std::to_string(limit));
  }
  if (date == 229) Add(report, number, Severity::kNote, "leap", "shown only on the 29th of February, in leap years");
}

// Each dated line goes to CheckDatedLine and into the map of days. Lines without a date are only
// counted once the report lists as many as it keeps. Returns false when the file cannot be read.
bool CheckDatedFile(Files& files, std::string_view name, const VariantProfile& profile, FileReport& report,
                    ByteFacts& facts, bool every_line_whole) {
  std::map<int, DayEntries> days;
  std::size_t lines = 0;
  // Once the report holds all it keeps of lines without a date, such lines
  // are only counted, and passed unread.
  const FirstBytes dated_lines{'0', '1', false};  // a month is 01 to 12
  // Its tally once it keeps all it lists: from then on only counted here.
  FileReport::Tally* without_date_full = nullptr;
  const auto count_without_date = [&](std::size_t first, std::size_t count) {
    lines = first + count - 1;
    // AddMade keeps no message for a run of more than one line, so an empty one will do. Once the
    // tally is full, the lookup by kind is saved as well.
    if (without_date_full == nullptr) return Add(report, lines, Severity::kError, "not-a-date", "", count);
    without_date_full->count += count;
    without_date_full->last_line = std::max(without_date_full->last_line, lines);
  };
  LinePassing passing{dated_lines,
                      [&] {
                        // Set once, the pointer stays, so bulk passing goes on to the end of the
                        // file. With every_line_whole it is not set at all, and each line is read.
                        if (every_line_whole || without_date_full != nullptr) return without_date_full != nullptr;
                        const auto tally = report.tallies.find("not-a-date");
                        if (tally != report.tallies.end() && tally->second.kept == FileReport::kKeptOfAKind) {
                          without_date_full = &tally->second;
                        }
                        return without_date_full != nullptr;
                      },
                      [&](std::size_t first, std::size_t count, const PassedBytes&) { count_without_date(first, count); }};
  // Repeats of a dated line have to come one by one, because each adds an entry to its day and may
  // be the seventh.
  passing.may_repeat = [](const Text& line) { return DateOf(line) == 0; };
  passing.repeated = [&](std::size_t first, std::size_t count, const Text&) { count_without_date(first, count); };
  const bool read = ReadLines(files, name, report, facts, passing, [&](std::size_t number, const Text& line) {
    if (without_date_full != nullptr && DateOf(line) == 0) return count_without_date(number, 1);
    lines = number;
    CheckDatedLine(number, line, profile.ItemLineLimit, days, report);
  });
  if (!read) return false;
  std::size_t missing = 0;
  const std::string ranges = MissingDays(days, missing);
  report.facts = Plural(lines, "line", "lines") + ", entries for " + std::to_string(kDaysOfLeapYear - missing) + " of " +
                 std::to_string(kDaysOfLeapYear) + " days";
  // Without a single date the list of missing days would be the whole year, so this error takes
  // its place.
  if (days.empty()) {
    Add(report, 0, Severity::kError, "no-date", "no line carries a month and day: nothing is ever shown");
  } else if (missing > 0) {
    Add(report, 0, Severity::kNote, "missing-days",
        "no entries for " + Plural(missing, "day", "days") + " (the window is shown empty): " + ranges);
  }
  return true;
}

// The findings kept, and for each kind with more, one line at the last of
// them that says how many more there are; in line order.
std::vector<Finding> WithWhatIsMore(const FileReport& report) {
  std::vector<Finding> findings = report.findings;
  for (const auto& [kind, tally] : report.tallies) {
    // Equal numbers mean that the whole kind is listed. With 100 kept of 250 a line is added that
    // says 150 more, placed at the last of them.
    if (tally.count == tally.kept) continue;
    findings.push_back({tally.last_line, tally.severity,
                        std::to_string(tally.count - tally.kept) + " more like the one on line " +
                            std::to_string(tally.first_line) + " (the first " + std::to_string(tally.kept) +
                            " of that kind are above); the last is on this line"});
  }
  std::stable_sort(findings.begin(), findings.end(), InLineOrder);
  return findings;
}

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    default: return "note";
  }
}

}  // namespace

void FileReport::AddFinding(std::size_t line, Severity severity, std::string_view kind, std::string message,
                            std::size_t column) {
  Add(*this, line, severity, kind, std::move(message), 1, column);
}

// Adds up the tallies and not the findings, so those that were counted but not listed are
// included.
std::size_t FileReport::Count(Severity severity) const {
  std::size_t count = 0;
  for (const auto& [kind, tally] : tallies) count += tally.severity == severity ? tally.count : 0;
  return count;
}

// The directory, one backup ending and the case of letters are ignored. Where profiles share a
// file name, the first in kAllProfiles is taken; nullptr means that no program reads such a file.
const VariantProfile* ProfileForFileName(std::string_view path) {
  const std::string_view base = WithoutBackupEnding(BaseName(path));
  for (const VariantProfile* profile : kAllProfiles) {
    if (!profile->DataFileName.empty() && SameIgnoringCase(base, profile->DataFileName)) return profile;
  }
  return nullptr;
}

const VariantProfile* ProfileNamed(std::string_view name) {
  for (const VariantProfile* profile : kAllProfiles) {
    if (!ReadsDataFile(profile->SourceKind)) continue;
    const std::string_view full = profile->ProgramName;
    // The name may leave out "greetpad-" but must match in case. substr throws on a shorter
    // string, so a profile that reads a data file needs a ProgramName of at least nine characters.
    if (name == full || name == full.substr(std::string_view("greetpad-").size())) return profile;
  }
  return nullptr;
}

namespace {

bool CheckNoFile(Files&, std::string_view, const VariantProfile& profile, FileReport& report, ByteFacts&, bool) {
  report.read_error = io_error::kFileNotFound;
  report.read_failure = std::string(profile.ProgramName) + " reads no data file";
  return false;
}

// How each kind of source checks its file, by DailySource.
using FileCheck = bool (*)(Files&, std::string_view, const VariantProfile&, FileReport&, ByteFacts&, bool);
// Indexed by the value of SourceKind, so the order must follow the enumeration. The assertion
// below compares only the lengths and does not notice two entries swapped.
constexpr FileCheck kFileChecks[] = {CheckRecordFile, CheckDatedFile, CheckNoFile};
static_assert(std::size(kFileChecks) == std::size(kSourceFacts));

bool ReadAndCheck(Files& files, std::string_view name, const VariantProfile& profile, FileReport& report,
                  ByteFacts& facts, bool every_line_whole) {
  return kFileChecks[static_cast<int>(profile.SourceKind)](files, name, profile, report, facts, every_line_whole);
}

}  // namespace

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The report keeps a pointer to the profile, which must outlive it. When reading fails, the
// findings gathered so far are dropped with their tallies, and the read error is what remains.
FileReport CheckFile(Files& files, std::string_view name, const VariantProfile& profile, bool every_line_whole) {
  FileReport report;
  report.file = name;
  report.profile = &profile;
  report.what = std::string(FactsOf(profile.SourceKind).Name) + " file of " + std::string(profile.ProgramName);
  ByteFacts facts;
  if (!ReadAndCheck(files, name, profile, report, facts, every_line_whole)) {
    report.findings.clear();
    report.tallies.clear();
    return report;
  }
  // Set aside so that the byte findings come first in the list. The stable sort then keeps them
  // ahead of line findings at the same place; the tallies stay in the report and go on counting.
  std::vector<Finding> content = std::move(report.findings);
  report.findings.clear();
  ReportBytes(facts, report);  // the file's bytes first, then its lines
  report.findings.insert(report.findings.end(), content.begin(), content.end());
  std::stable_sort(report.findings.begin(), report.findings.end(),
                   InLineOrder);
  return report;
}

bool IsSiteConf(std::string_view path) { return SameIgnoringCase(WithoutBackupEnding(BaseName(path)), kSiteConfName); }

// This report has no profile, as the settings belong to no single program. An unreadable file ends
// the check; settings that are not taken do not, and their problems are still listed.
FileReport CheckSiteConf(Files& files, std::string_view name) {
  FileReport report;
  report.file = name;
  report.what = "settings of every program";
  FileError error;
  const SiteConf conf = ReadSiteConf(files, name, &error, KeyHints::kNearest);
  if (error) {
    report.read_error = error.number;
    report.read_failure = std::string(error.reason.empty() ? "cannot be read" : error.reason);
    return report;
  }
  if (!conf.not_taken.empty()) {
    Add(report, 0, Severity::kError, "not-taken",
        "the programs take none of its settings: " + conf.not_taken + "; mend: " + MendOfAccess(name, conf.access, files.User(), false));
  }
  for (const SettingProblem& problem : conf.problems) {
    // An unknown key is tested first, so it keeps its own kind even when the problem is also
    // marked as a warning.
    const char* kind = problem.unknown_key ? "unknown-key" : problem.warning ? "taken-as-written" : "bad-setting";
    Add(report, problem.line, problem.unknown_key || problem.warning ? Severity::kWarning : Severity::kError, kind,
        Utf8ForTerminal(problem.message), 1, problem.column);
  }
  // The count is 0 when the file as a whole is not taken, however many settings it holds.
  report.facts = Plural(conf.not_taken.empty() ? conf.settings : 0, "setting", "settings") + " taken";
  return report;
}

// In strict mode warnings count as errors; notes do not count in either mode.
std::size_t FileReport::Errors(bool strict) const {
  return Count(Severity::kError) + (strict ? Count(Severity::kWarning) : 0);
}

std::string FormatReport(const FileReport& report) {
  const std::string file = QuotedForTerminal(report.file, false);
  // A file that could not be read gets this one line and no summary, since nothing about its
  // contents is known.
  if (report.read_error != 0) {
    return file + ": error: " + report.read_failure + " [run-time error " + std::to_string(report.read_error) + "]\n";
  }
  std::string text;
  for (const Finding& finding : WithWhatIsMore(report)) {
    text += file + ":";
    if (finding.line > 0) text += std::to_string(finding.line) + ":" + std::to_string(finding.column) + ":";
    text += std::string(" ") + SeverityName(finding.severity) + ": " + finding.message + "\n";
  }
  text += file + ": " + Plural(report.Count(Severity::kError), "error", "errors") + ", " +
          Plural(report.Count(Severity::kWarning), "warning", "warnings") + ", " +
          Plural(report.Count(Severity::kNote), "note", "notes") + " (" + report.what + ": " + report.facts + ")\n";
  return text;
}

}  // namespace greetpad
