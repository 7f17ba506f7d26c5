#include "sources/record_file.h"

#include <string>
#include <vector>

#include "platform/toolkit/text_file.h"
#include "sources/measure.h"
#include "sources/record_format.h"
#include "sources/record_reach.h"

namespace greetpad {
namespace {

enum class Attempt { kShown, kNewAttempt, kEndOfFile };

// The values of one draw; the counts live as long as the draw.
struct Draw {
  Draw(Console& c, const VariantProfile& p, RunState& r, DailyText& t)
      : console(c), profile(p), run(r), text(t), QUOTEFILE(c) {}

  Console& console;
  const VariantProfile& profile;
  RunState& run;
  DailyText& text;
  TextFile QUOTEFILE;
  std::uint16_t NOQUOTES = 0;
  std::uint16_t NUMBER = 0;
  std::uint16_t NUMBERREAD = 0;
  // After the first end of the file: the numbers that reach a shown record,
  // how often the file has been reopened since, and when that end came.
  std::vector<std::uint16_t> path;
  int reopenings = 0;
  long first_end_centiseconds = -1;
  std::size_t steering = kNotSteering;

  static constexpr std::size_t kNotSteering = static_cast<std::size_t>(-1);
};

// A draw that has gone on this long after the first end of the file follows
// the path that the file's analysis found, so that it ends in bounded time.
constexpr int kReopeningsBeforeSteering = 256;
constexpr long kCentisecondsBeforeSteering = 100;

// Reads one line of the attempt; false when the attempt must end here.
bool ReadAttemptLine(Draw& d, Attempt& ending) {
  if (d.QUOTEFILE.AtEnd()) {
    ending = Attempt::kEndOfFile;
    return false;
  }
  d.QUOTEFILE.ReadLine(d.run.LINE);
  return true;
}

bool CountAttemptLine(Draw& d, Attempt& ending) {
  if (++d.run.LOOPCHECK < record_format::kAttemptLineLimit) return true;
  ending = Attempt::kNewAttempt;
  return false;
}

bool SkipRecords(Draw& d, Attempt& ending) {
  while (d.NUMBERREAD + 1u < d.NUMBER) {
    if (!ReadAttemptLine(d, ending) || !CountAttemptLine(d, ending)) return false;
    if (record_format::CountsWhenSkipped(d.run.LINE)) ++d.NUMBERREAD;
  }
  return true;
}

template <typename Store>
void Keep(Store& lines, std::uint16_t number, const Text& line) {
  if (number <= DailyText::kLines) lines[number] = line;
}

bool ReadItemLines(Draw& d, Attempt& ending) {
  d.text.QLINENO = 0;
  do {
    if (!ReadAttemptLine(d, ending)) return false;
    CutAndMeasure(d.run.LINE, d.profile.ItemLineLimit, d.text);
    Keep(d.text.QUOTELINES, ++d.text.QLINENO, d.run.LINE);
    if (!CountAttemptLine(d, ending)) return false;
  } while (!record_format::IsSeparator(d.run.LINE));
  if (d.text.MAXLENGTH < kLeastWindowWidth) d.text.MAXLENGTH = kLeastWindowWidth;
  --d.text.QLINENO;
  return true;
}

bool ReadAuthorLines(Draw& d, Attempt& ending) {
  d.text.ALINENO = 1;
  d.text.AUTHORLINES[1] = d.run.LINE;
  do {
    if (!ReadAttemptLine(d, ending)) return false;
    Keep(d.text.AUTHORLINES, ++d.text.ALINENO, d.run.LINE);
    if (!CountAttemptLine(d, ending)) return false;
  } while (!record_format::EndsRecordWhenRead(d.run.LINE));
  --d.text.ALINENO;
  return true;
}

bool RecordFits(const DailyText& text) {
  if (text.QLINENO + text.ALINENO > record_format::kMostRecordLines) return false;
  for (std::uint16_t I = 1; I <= text.QLINENO; ++I) {
    if (record_format::IsStarItem(text.QUOTELINES[I])) return false;
  }
  return true;
}

Attempt TryOneRecord(Draw& d) {
  d.run.LOOPCHECK = 0;
  if (d.profile.ReseedEachSelection) ReseedFromClock(d.run.random, d.console.machine());
  d.NUMBER = RandomBelow(d.run.random, d.NOQUOTES) + 1;
  if (d.steering < d.path.size()) d.NUMBER = d.path[d.steering++];
  d.NUMBERREAD = 0;
  d.text.MAXLENGTH = d.text.QLINELENGTH = 0;
  Attempt ending = Attempt::kNewAttempt;
  if (!SkipRecords(d, ending) || !ReadItemLines(d, ending) || !ReadAuthorLines(d, ending)) {
    return ending;
  }
  return RecordFits(d.text) ? Attempt::kShown : Attempt::kNewAttempt;
}

std::string NoRecordReason(const RecordFileShape& shape) {
  if (shape.LineCount() == 0) return "the file is empty";
  if (shape.LineCount() == 1 && shape.HasLineFeedInLine()) {
    return "its lines end with LF alone, so it reads as one line; greetpad-check --fix gives it CR LF line ends";
  }
  if (!shape.HasSeparator()) return "no line begins with \"-\" to end a record's item lines";
  if (!shape.HasRecordEnd()) return "no record ends with a \"*\" line";
  return "every record a draw can reach has more than six lines or an item line \"*\"";
}

long CentisecondsOfDay(Machine& machine) {
  const TimeOfDay now = machine.Clock();
  return ((now.hour * 60L + now.minute) * 60 + now.second) * 100 + now.hundredths;
}

// Called at the first end of the file: from here on every attempt starts at
// the beginning with the halved count, so a file none of whose reachable
// records fits would be drawn from for ever. Such a file ends the run; for
// any other the path to a shown record is kept.
void FindPathToShownRecord(Draw& d) {
  RecordFileShape shape(d.profile.ItemLineLimit);
  TextFile file(d.console);
  file.Open(d.profile.DataFileName);
  Text line;
  while (!file.AtEnd()) {
    file.ReadLine(line);
    shape.AddLine(line);
  }
  file.Close();
  if (auto path = shape.PathToShownRecord(d.NOQUOTES)) {
    d.path = std::move(*path);
    d.first_end_centiseconds = CentisecondsOfDay(d.console.machine());
    return;
  }
  StopWithMessage(d.console,
                  "GREETPAD: " + std::string(d.profile.DataFileName) +
                      " holds no record that can be shown: " + NoRecordReason(shape) + ".",
                  kNoRecordStatus);
}

// At a later end of the file: a draw that is taking too long is steered.
void SteerWhenTooLong(Draw& d) {
  if (d.steering != Draw::kNotSteering) return;
  constexpr long kDay = 24L * 60 * 60 * 100;
  const long waited = (CentisecondsOfDay(d.console.machine()) - d.first_end_centiseconds + kDay) % kDay;
  if (++d.reopenings >= kReopeningsBeforeSteering || waited >= kCentisecondsBeforeSteering) d.steering = 0;
}

void AtEndOfFile(Draw& d) {
  d.NOQUOTES = record_format::HalvedCount(d.profile.NOQUOTES);
  if (d.first_end_centiseconds < 0) {
    FindPathToShownRecord(d);
  } else {
    SteerWhenTooLong(d);
  }
  d.QUOTEFILE.Open(d.profile.DataFileName);
}

}  // namespace

void DrawRecord(Console& console, const VariantProfile& profile, RunState& run, DailyText& text) {
  text.ISTRIVIA = profile.ISTRIVIA;
  text.HEADER = profile.HeaderText;
  Draw d(console, profile, run, text);
  d.QUOTEFILE.Open(profile.DataFileName);
  d.NOQUOTES = profile.NOQUOTES;
  for (Attempt attempt = TryOneRecord(d); attempt != Attempt::kShown; attempt = TryOneRecord(d)) {
    if (attempt == Attempt::kEndOfFile) AtEndOfFile(d);
  }
  d.QUOTEFILE.Close();
}

}  // namespace greetpad
