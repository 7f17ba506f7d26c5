#include "sources/record_file.h"

#include <optional>
#include <string>

#include "platform/toolkit/text_file.h"
#include "sources/measure.h"
#include "sources/record_format.h"
#include "sources/record_reach.h"

namespace greetpad {
namespace {

enum class Attempt { kShown, kNewAttempt, kEndOfFile, kFailed };

// The values of one draw; the counts live as long as the draw.
struct Draw {
  Draw(Console& c, const VariantProfile& p, RunState& r, DailyText& t)
      : console(c), profile(p), run(r), text(t), QUOTEFILE(c.machine().files),
        attempt_lines(record_format::AttemptLineLimit(p.NOQUOTES)) {}

  Console& console;
  const VariantProfile& profile;
  RunState& run;
  DailyText& text;
  TextFile QUOTEFILE;
  Text LINE;                  // the line just read
  const std::int32_t attempt_lines;  // an attempt's limit, by the configured count
  std::int32_t LOOPCHECK = 0;        // the lines read in this attempt
  std::uint16_t NOQUOTES = 0;
  std::uint16_t NUMBER = 0;
  std::uint16_t NUMBERREAD = 0;
  std::uint64_t lines_read = 0;
  // After the first end of the file: the file as last analysed and the
  // attempt that shows a record of it; how often the file has been analysed
  // and reopened, how many lines were read, and when that end came.
  std::optional<FileIdentity> analysed;
  DrawReach::Route route{};
  int analyses = 0;
  int reopenings = 0;
  std::uint64_t lines_at_first_end = 0;
  long first_end_centiseconds = -1;
};

// A draw that has gone on this long after the first end of the file takes
// the attempt that the file's analysis found, so that it ends in bounded
// time: after so many reopenings, a second, or so many lines (a large file
// is read through only a few times).
constexpr int kReopeningsBeforeSteering = 256;
constexpr long kCentisecondsBeforeSteering = 100;
constexpr std::uint64_t kLinesBeforeSteering = std::uint64_t{1} << 24;
// A file analysed this often has kept changing under the draw.
constexpr int kMostAnalyses = 3;

// Reads one line of the attempt; false when the attempt must end here.
// A failed read leaves the file ended, so the failure is told at the next
// line the attempt asks for.
bool ReadAttemptLine(Draw& d, Attempt& ending) {
  if (d.QUOTEFILE.AtEnd()) {
    ending = d.QUOTEFILE.Error() ? Attempt::kFailed : Attempt::kEndOfFile;
    return false;
  }
  d.QUOTEFILE.ReadLine(d.LINE);
  if (d.QUOTEFILE.Error()) {
    ending = Attempt::kFailed;
    return false;
  }
  ++d.lines_read;
  return true;
}

Outcome ReadFailure(const Draw& d) { return Outcome::RunTimeError(d.QUOTEFILE.Error().number); }

bool CountAttemptLine(Draw& d, Attempt& ending) {
  if (++d.LOOPCHECK < d.attempt_lines) return true;
  ending = Attempt::kNewAttempt;
  return false;
}

// Passes the lines that cannot end the loop they are read in, as that loop
// would read them, but for the attempt's last line, which the loop reads.
std::uint16_t PassLinesNotStartingWith(Draw& d, char first) {
  const auto left = static_cast<std::size_t>(d.attempt_lines - 1 - d.LOOPCHECK);
  const std::size_t passed = d.QUOTEFILE.SkipLines(left, {first, '\0', false});
  d.LOOPCHECK = static_cast<std::int32_t>(d.LOOPCHECK + static_cast<std::int32_t>(passed));
  d.lines_read += passed;
  return static_cast<std::uint16_t>(passed);
}

bool SkipRecords(Draw& d, Attempt& ending) {
  while (d.NUMBERREAD + 1u < d.NUMBER) {
    PassLinesNotStartingWith(d, '*');
    if (!ReadAttemptLine(d, ending) || !CountAttemptLine(d, ending)) return false;
    if (record_format::CountsWhenSkipped(d.LINE)) ++d.NUMBERREAD;
  }
  return true;
}

template <typename Store>
void Keep(Store& lines, std::uint16_t number, const Text& line) {
  if (number <= DailyText::kLines) lines[number] = line;
}

// A record that has more lines than are shown is rejected whatever they
// hold: its further lines are passed unread up to the one that ends the loop.
bool TooManyLines(int lines) { return lines > record_format::kMostRecordLines; }

bool ReadItemLines(Draw& d, Attempt& ending) {
  d.text.QLINENO = 0;
  // Six lines ahead before any separator: too many, so none of them is read.
  constexpr auto kShown = static_cast<std::size_t>(record_format::kMostRecordLines);
  if (d.QUOTEFILE.LinesAheadWithout(kShown, {'-', '\0', false})) d.text.QLINENO = PassLinesNotStartingWith(d, '-');
  do {
    // Six item lines and a separator to come are more than are shown.
    if (TooManyLines(d.text.QLINENO + 1)) d.text.QLINENO += PassLinesNotStartingWith(d, '-');
    if (!ReadAttemptLine(d, ending)) return false;
    CutAndMeasure(d.LINE, d.profile.ItemLineLimit, d.text);
    Keep(d.text.QUOTELINES, ++d.text.QLINENO, d.LINE);
    if (!CountAttemptLine(d, ending)) return false;
  } while (!record_format::IsSeparator(d.LINE));
  if (d.text.MAXLENGTH < kLeastWindowWidth) d.text.MAXLENGTH = kLeastWindowWidth;
  --d.text.QLINENO;
  return true;
}

bool ReadAuthorLines(Draw& d, Attempt& ending) {
  d.text.ALINENO = 1;
  d.text.AUTHORLINES[1] = d.LINE;
  do {
    if (TooManyLines(d.text.QLINENO + d.text.ALINENO)) d.text.ALINENO += PassLinesNotStartingWith(d, '*');
    if (!ReadAttemptLine(d, ending)) return false;
    Keep(d.text.AUTHORLINES, ++d.text.ALINENO, d.LINE);
    if (!CountAttemptLine(d, ending)) return false;
  } while (!record_format::EndsRecordWhenRead(d.LINE));
  --d.text.ALINENO;
  return true;
}

bool RecordFits(const DailyText& text) {
  bool star_item = false;
  for (std::uint16_t I = 1; I <= text.QLINENO && I <= DailyText::kLines; ++I) {
    star_item = star_item || record_format::IsStarItem(text.QUOTELINES[I]);
  }
  return record_format::CanBeShown(text.QLINENO + text.ALINENO, star_item);
}

// One attempt from the current line with the number drawn.
Attempt ReadDrawnRecord(Draw& d) {
  d.NUMBERREAD = 0;
  d.text.MAXLENGTH = d.text.QLINELENGTH = 0;
  Attempt ending = Attempt::kNewAttempt;
  if (!SkipRecords(d, ending) || !ReadItemLines(d, ending) || !ReadAuthorLines(d, ending)) {
    return ending;
  }
  // A rejected record: the next attempt reads on from the line after its
  // terminator (record_format::RestartAfterRejection).
  return RecordFits(d.text) ? Attempt::kShown : Attempt::kNewAttempt;
}

Attempt TryOneRecord(Draw& d) {
  d.LOOPCHECK = 0;
  if (d.profile.ReseedEachSelection) ReseedFromClock(d.run.random, d.console.machine().clock);
  d.NUMBER = RandomBelow(d.run.random, d.NOQUOTES) + 1;
  return ReadDrawnRecord(d);
}

// An analysis reads at most this many lines whole (those that begin with
// "*", "-" or a blank); past them it gives up, as a file made of nothing
// else would take seconds to follow.
constexpr std::size_t kMostLinesReadWhole = std::size_t{1} << 23;

// What a pass over the whole file finds beyond the draws it allows.
struct FileFacts {
  bool separator = false, record_end = false, line_feed_in_first_line = false, cut_short = false;
};

std::string NoRecordReason(const DrawReach& reach, const FileFacts& facts) {
  if (facts.cut_short) {
    return "a draw reaches none within its first " + std::to_string(kMostLinesReadWhole) +
           " lines that begin with \"*\", \"-\" or a blank";
  }
  if (reach.Lines() == 0) return "the file is empty";
  if (reach.Lines() == 1 && facts.line_feed_in_first_line) {
    return "its lines end with LF alone, so it reads as one line; greetpad-check --fix gives it CR LF line ends";
  }
  if (!facts.separator) return "no line begins with \"-\" to end a record's item lines";
  if (!facts.record_end) return "no record ends with a \"*\" line";
  return "every record a draw can reach has more than six lines or an item line \"*\"";
}

void TakeLines(const Text& line, std::size_t count, std::size_t item_line_limit, DrawReach& reach, FileFacts& facts) {
  const std::uint8_t kind = KindOfLine(line, item_line_limit);
  if (kind & line_kind::kStartsWithDash) facts.separator = true;
  if (kind & line_kind::kStartsWithStar) facts.record_end = true;
  reach.AddLines(kind, count);
}

// Reads the open file from its beginning until a record can be shown, or to
// its end; plain lines are passed through the blocks unread.
FileFacts FollowDraws(TextFile& file, std::size_t item_line_limit, DrawReach& reach) {
  FileFacts facts;
  Text line;
  if (!file.AtEnd()) {
    file.ReadLine(line);
    facts.line_feed_in_first_line = line.View().find('\n') != std::string_view::npos;
    TakeLines(line, 1, item_line_limit, reach, facts);
  }
  LineShape shape;
  const TextFile::RawBytes unused = [](std::string_view) {};
  for (std::size_t read_whole = 1; !reach.FirstShown() && !file.AtEnd(); ++read_whole) {
    reach.AddPlainLines(file.SkipLines(static_cast<std::size_t>(-1), line_kind::kNotPlainFirstBytes));
    if (file.AtEnd()) break;
    if (read_whole == kMostLinesReadWhole) {
      facts.cut_short = true;
      return facts;
    }
    file.ReadLine(line, shape, unused);
    // The same line again and again is taken as a run.
    const std::size_t repeats = shape.length == line.Length() ? file.SkipRepeats(line.View(), shape.end) : 0;
    TakeLines(line, 1 + repeats, item_line_limit, reach, facts);
  }
  reach.Finish();
  return facts;
}

std::string FileName(const Draw& d) { return std::string(d.profile.DataFileName); }

// Works out, on the file as it is now open, the attempt that shows a
// record; a file from which none can be shown ends the run.
Outcome Analyse(Draw& d) {
  ++d.analyses;
  const FileIdentity identity = d.QUOTEFILE.Identity();
  DrawReach reach(d.NOQUOTES, static_cast<std::size_t>(d.attempt_lines));
  const FileFacts facts = FollowDraws(d.QUOTEFILE, d.profile.ItemLineLimit, reach);
  if (d.QUOTEFILE.Error()) return ReadFailure(d);
  if (!reach.FirstShown()) {
    return Outcome::Message(
        "GREETPAD: " + FileName(d) + " holds no record that can be shown: " + NoRecordReason(reach, facts) + ".",
        kNoRecordStatus);
  }
  d.route = *reach.FirstShown();
  d.analysed = identity;
  return {};
}

// Reopens the file at its beginning. A file other than the one analysed
// (replaced, truncated, written to) is analysed anew; one that keeps
// changing ends the run.
Outcome Reopen(Draw& d) {
  for (;;) {
    if (!d.QUOTEFILE.Open(d.profile.DataFileName)) return ReadFailure(d);
    if (d.analysed && *d.analysed == d.QUOTEFILE.Identity()) return {};
    if (d.analyses == kMostAnalyses) {
      return Outcome::Message(
          "GREETPAD: " + FileName(d) + " kept changing while a record was drawn from it; none was shown.",
          kFileChangedStatus);
    }
    if (Outcome analysed = Analyse(d); analysed.Ends()) return analysed;
  }
}

long CentisecondsOfDay(Clock& clock) {
  const TimeOfDay now = clock.Now();
  return ((now.hour * 60L + now.minute) * 60 + now.second) * 100 + now.hundredths;
}

bool DrawTakesTooLong(Draw& d) {
  constexpr long kDay = 24L * 60 * 60 * 100;
  const long waited = (CentisecondsOfDay(d.console.machine().clock) - d.first_end_centiseconds + kDay) % kDay;
  return ++d.reopenings >= kReopeningsBeforeSteering || waited >= kCentisecondsBeforeSteering ||
         d.lines_read - d.lines_at_first_end >= kLinesBeforeSteering;
}

// The steered attempt, from its line with its number, on the file analysed.
Outcome ShowSteeredRecord(Draw& d) {
  d.lines_read += d.QUOTEFILE.SkipLines(d.route.start, {});
  d.LOOPCHECK = 0;
  d.NUMBER = d.route.number;
  const Attempt attempt = ReadDrawnRecord(d);
  if (attempt == Attempt::kShown) return {};
  if (attempt == Attempt::kFailed) return ReadFailure(d);
  return Outcome::Message(
      "GREETPAD: " + FileName(d) + " changed while a record was drawn from it; none was shown.",
      kFileChangedStatus);
}

// At the end of the file the count is halved and the file reopened. After
// the first end, a draw that has gone on too long ends with the steered
// attempt.
Outcome AtEndOfFile(Draw& d, bool& steer) {
  d.NOQUOTES = record_format::HalvedCount(d.profile.NOQUOTES);
  const bool first_end = !d.analysed.has_value();
  steer = !first_end && DrawTakesTooLong(d);
  if (Outcome reopened = Reopen(d); reopened.Ends()) return reopened;
  if (first_end) {
    d.first_end_centiseconds = CentisecondsOfDay(d.console.machine().clock);
    d.lines_at_first_end = d.lines_read;
  }
  return {};
}

Outcome DrawUntilShown(Draw& d) {
  for (;;) {
    switch (TryOneRecord(d)) {
      case Attempt::kShown: return {};
      case Attempt::kFailed: return ReadFailure(d);
      case Attempt::kNewAttempt: break;
      case Attempt::kEndOfFile: {
        bool steer = false;
        if (Outcome ended = AtEndOfFile(d, steer); ended.Ends()) return ended;
        if (steer) return ShowSteeredRecord(d);
        break;
      }
    }
  }
}

}  // namespace

Outcome DrawRecord(Console& console, const VariantProfile& profile, RunState& run, DailyText& text) {
  text.ISTRIVIA = profile.ISTRIVIA;
  text.HEADER = profile.HeaderText;
  Draw d(console, profile, run, text);
  if (!d.QUOTEFILE.Open(profile.DataFileName)) return ReadFailure(d);
  d.NOQUOTES = profile.NOQUOTES;
  Outcome drawn = DrawUntilShown(d);
  d.QUOTEFILE.Close();
  return drawn;
}

}  // namespace greetpad
