/*
 * Prints what a data file would show, without opening the daily window. PreviewFile opens the file
 * and hands it to the function for the profile's source kind. Dated files are read by
 * TakeDatedLines into a DailyText; record files are walked up to the profile's count, keeping the
 * lines so that a record's first line can be printed once its outcome is known. Both look for a
 * read error before printing anything.
 */
#include "programs/preview_command.h"

#include <algorithm>
#include <vector>

#include "check/encoding.h"
#include "check/record_walk.h"
#include "core/run_state.h"
#include "platform/cp437.h"
#include "platform/unicode.h"
#include "platform/host/data_files.h"
#include "platform/toolkit/text_file.h"
#include "programs/check_options.h"
#include "sources/dated_file.h"
#include "sources/record_reach.h"

namespace greetpad {
namespace {

int CannotRead(const std::string& file, const TextFile& text) {
  const FileError error = text.Error();
  Print(QuotedForTerminal(file, false) + ": error: " + std::string(error.reason.empty() ? "cannot be read" : error.reason) +
        " [run-time error " + std::to_string(error.number) + "]\n");
  return 2;
}

// `mmdd` must have at least two characters, or substr(2) throws; "1225" is printed as 12-25.
// QUOTELINES is read from index 1 up to QLINENO, so a count of 0 means no entry.
int PreviewDated(const std::string& file, TextFile& text, const VariantProfile& profile, const std::string& mmdd) {
  DailyText shown;
  TakeDatedLines(text, mmdd, profile, shown);
  if (text.Error()) return CannotRead(file, text);
  Print(QuotedForTerminal(file, false) + " on " + mmdd.substr(0, 2) + "-" + mmdd.substr(2) + ", as " +
        std::string(profile.ProgramName) + " shows it:\n");
  if (shown.QLINENO == 0) Print("  (no entry: the window is shown empty)\n");
  for (int I = 1; I <= shown.QLINENO; ++I) Print("  " + unicode::AsShown(shown.QUOTELINES[I].View()) + "\n");
  return 0;
}

struct RecordSeen {
  std::size_t number, start;
  RecordOutcome::Kind kind;
};

int PreviewRecords(const std::string& file, TextFile& text, const VariantProfile& profile, const std::string&) {
  const std::size_t reach = profile.NOQUOTES;
  std::vector<std::string> lines;  // the file's lines up to the last record in reach
  std::vector<RecordSeen> seen;
  RecordWalk walk([&](const RecordOutcome& record) {
    // One outcome can stand for several records and carries the number of the last: number 7 with
    // 3 records begins at 5.
    const std::size_t first = record.number - record.records + 1;
    if (first <= reach) seen.push_back({record.number, record.start, record.kind});
  });
  for (Text line; !text.AtEnd() && walk.Records() < reach;) {
    text.ReadLine(line);
    // The kind is judged on the whole line. Cutting first would hide that a line is over the
    // limit.
    walk.AddLine(KindOfLine(line.View(), profile.ItemLineLimit));
    line.Cut(profile.ItemLineLimit);  // as the window shows it
    lines.emplace_back(line.View());
  }
  if (text.Error()) return CannotRead(file, text);
  // The walk must be finished before `seen` is read, as the file may end within a record.
  walk.Finish();
  Print(QuotedForTerminal(file, false) + ": a first draw of " + std::string(profile.ProgramName) + " (count " +
        std::to_string(reach) + ") shows one of these records:\n");
  std::size_t shown = 0;
  for (const RecordSeen& record : seen) {
    // Leaves out an outcome that ends past the reach, such as number 7 with a count of 5, and one
    // whose first line was not read.
    if (record.number > reach || record.start >= lines.size()) continue;
    if (record.kind != RecordOutcome::kFits) {
      Print("  record " + std::to_string(record.number) + " (line " + std::to_string(record.start + 1) +
            ") is never shown\n");
      continue;
    }
    ++shown;
    Print("  record " + std::to_string(record.number) + " (line " + std::to_string(record.start + 1) +
          "): " + unicode::AsShown(lines[record.start]) + "\n");
  }
  if (shown == 0) Print("  (none: a draw goes on past them, or reads the file again)\n");
  return 0;
}

// A notice comes from the site's settings, so the data file has nothing to show for it.
int PreviewNothing(const std::string&, TextFile&, const VariantProfile&, const std::string&) { return 0; }

// What each kind of source previews, by DailySource.
using Preview = int (*)(const std::string&, TextFile&, const VariantProfile&, const std::string&);
constexpr Preview kPreviews[] = {PreviewRecords, PreviewDated, PreviewNothing};
// Catches a missing entry, but not a wrong order: the table is indexed by the value of
// DailySource.
static_assert(std::size(kPreviews) == std::size(kSourceFacts));

}  // namespace

// The file is opened before the kind is looked at, so an unreadable file gives 2 even where
// nothing would be previewed.
int PreviewFile(const std::string& file, const VariantProfile& profile, const std::string& mmdd) {
  PathFiles files;
  TextFile text(files);
  if (!text.Open(file)) return CannotRead(file, text);
  return kPreviews[static_cast<int>(profile.SourceKind)](file, text, profile, mmdd);
}

}  // namespace greetpad
