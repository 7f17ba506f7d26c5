/*
 * Rewrites one data file with CR LF line ends and, as asked, into UTF-8 or code page 437 with its
 * records rewrapped. FixFile settles the encoding and runs a trial pass whose output is thrown
 * away; the trial tells which characters stand in the way and whether anything would change. If
 * nothing stands in the way and something would change, Rewrite reads the file again through a new
 * fixer and writes the replacement. Both passes are built by MakeFixing and run by FixInto, so
 * they treat the same bytes alike.
 */
#include "programs/fix_command.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "check/check.h"
#include "check/encoding.h"
#include "check/fix.h"
#include "check/wrap.h"
#include "platform/cp437.h"
#include "platform/host/file_replace.h"
#include "platform/host/recode.h"

namespace greetpad {
namespace {

// A character code page 437 lacks: its code point, and the character itself
// where it is no control (a C1 control would act on the terminal).
std::string CharacterName(std::string_view character) {
  const Utf8Character decoded = DecodeUtf8(character);
  // Room for "U+" and the eight hex digits a 32-bit value can have. Shorter codes are padded to
  // four digits: 0xE9 gives U+00E9.
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(decoded.code));
  return decoded.code >= 0xA0 ? std::string(code) + " \"" + std::string(character) + "\"" : code;
}

// Place("a.txt", 3, 7) gives "a.txt:3:7: ". `shown` goes out as it stands, so callers pass a name
// already quoted for the terminal.
std::string Place(const std::string& shown, std::size_t line, std::size_t column) {
  return shown + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// Names the characters the fixer kept, then gives the rest as a number, since it can count more
// than it keeps. Its lines explain a status of 1, which FixFile takes from the count itself.
void ReportUnmappable(const std::string& shown, const DataFileFixer& fixer, bool transliterating) {
  for (const Unmappable& character : fixer.KeptUnmappable()) {
    if (character.invalid) {
      Print(Place(shown, character.line, character.column) + "error: the byte " +
            QuotedForTerminal(character.character, false) + " is no UTF-8 character; the file is left as it was\n");
      // A byte that is no character has neither a code point to name nor a plain form to offer.
      continue;
    }
    // The hint is for runs without --transliterate. With it on, the option would be pointless
    // advice, so the message says that there is no plain form either.
    const std::string plain = transliterating ? "" : PlainForm(character.character);
    const std::string help = plain.empty() ? "" : " (--transliterate writes it as \"" + plain + "\")";
    Print(Place(shown, character.line, character.column) + "error: " + CharacterName(character.character) +
          " has no code page 437 form" + (transliterating ? " and no plain form" : "") +
          "; the file is left as it was" + help + "\n");
  }
  // With 25 counted and 20 kept, the line tells of 5 more.
  if (fixer.UnmappableCount() > fixer.KeptUnmappable().size()) {
    Print(shown + ": error: " + std::to_string(fixer.UnmappableCount() - fixer.KeptUnmappable().size()) +
          " more characters without a code page 437 form\n");
  }
}

// Called after a successful rewrite, so that its "is written as" is true of the file on disk.
void ReportReplacements(const std::string& shown, const DataFileFixer& fixer) {
  for (const Replacement& replaced : fixer.KeptReplacements()) {
    Print(Place(shown, replaced.line, replaced.column) + "note: " + CharacterName(replaced.character) +
          " is written as \"" + replaced.plain + "\"\n");
  }
  if (fixer.ReplacementCount() > fixer.KeptReplacements().size()) {
    Print(shown + ": note: " + std::to_string(fixer.ReplacementCount() - fixer.KeptReplacements().size()) +
          " more characters are written in their plain forms\n");
  }
}

// The file's text as the fixer takes it: its own bytes, or with --from
// their UTF-8, up to the first bytes that are no text of that encoding.
struct Source {
  // Held by reference: FixFile's FileRewrite must outlive the Source, and both passes read through
  // it.
  FileRewrite& rewrite;
  std::string from;
  // Once false it stays false for the pass. Rewrite is handed the same Source as the trial, and
  // FixFile goes that far only while this is still true.
  bool convertible = true;
  bool recoded = false;  // the text of `from` is other bytes in UTF-8
  std::size_t stop_line = 0, stop_column = 0;  // where the text of `from` stops
};

// The fixer, and with --wrap the record wrapper after it.
struct Fixing {
  DataFileFixer fixer;
  std::optional<RecordWrapper> wrapper;
  // Without a wrapper the fixer alone decides. Recoding is not seen here, since the fixer is given
  // text already in UTF-8; FixFile asks `recoded` for that.
  bool Changed() const { return fixer.Changed() || (wrapper && wrapper->RecordsWrapped() > 0); }
};

// Makes an unused fixer for one pass; counts and positions build up in it, so a second pass needs
// another. The wrapper takes the fixer's output, not the file's bytes, so with --to=cp437 it is
// told that its text is not UTF-8.
Fixing MakeFixing(bool utf8, const CheckOptions& options, const VariantProfile& profile) {
  Fixing fixing{DataFileFixer(utf8, options.to_cp437, options.transliterate), std::nullopt};
  if (options.wrap && profile.SourceKind == DailySource::RecordFile) {
    fixing.wrapper.emplace(profile.ItemLineLimit, utf8 && !options.to_cp437);
  }
  return fixing;
}

// Reads the file through the fixer, handing its output to `write` in pieces.
bool FixInto(Source& source, Fixing& fixing, const std::function<bool(std::string_view)>& write, std::string& reason) {
  // FixFile has tried the encoding's name before, so the result of Open is not asked for here.
  ToUtf8 recoder;
  if (!source.from.empty()) recoder.Open(source.from);
  std::string out, wrapped, utf8;
  // What is ready to be written: the fixed bytes, or with --wrap the records wrapped of them.
  const auto ready = [&](bool last) -> std::string& {
    // Returns whichever buffer holds the finished bytes, by reference, so that the caller's
    // clear() empties the right one. With a wrapper, `out` must be cleared here, or the next call
    // would feed it the same bytes again.
    if (!fixing.wrapper) return out;
    fixing.wrapper->Take(out, wrapped);
    out.clear();
    if (last) fixing.wrapper->Finish(wrapped);
    return wrapped;
  };
  bool written = true;
  const bool read = source.rewrite.ReadAll(
      [&](std::string_view bytes) {
        if (!source.from.empty()) {
          utf8.clear();
          // After the first failure the recoder gets no more bytes and `utf8` stays empty, so the
          // fixer's position rests where the text stopped.
          if (source.convertible) source.convertible = recoder.Take(bytes, utf8);
          // One differing piece is enough. Plain ASCII read as ISO-8859-1 comes out unchanged and
          // does not count, while an é becomes two bytes and does.
          source.recoded = source.recoded || utf8 != bytes;
          bytes = utf8;
        }
        fixing.fixer.Take(bytes, out);
        std::string& pending = ready(false);
        if (pending.size() < (1u << 20)) return;  // handed over a megabyte at a time
        // After a failed write nothing more is written, though the reading runs on to its end; the
        // failure is kept in `written`.
        written = written && write(pending);
        pending.clear();
      },
      reason);
  // The end of the text can still prove unconvertible, so the recoder is asked once more, unless
  // it has already stopped.
  source.convertible = source.convertible && recoder.Finish();
  fixing.fixer.Finish(out);
  // All the fixer was given is the text before the stop.
  source.stop_line = fixing.fixer.Line();
  // The first column not taken: with the fixer at column 4, the stop is at 5.
  source.stop_column = fixing.fixer.Column() + 1;
  // The remainder, under a megabyte or not yet released by the wrapper, is written here, and only
  // if reading and the earlier writes went well.
  return read && written && write(ready(true));
}

// What the file is written in: UTF-8, or UTF-16 (told by its first bytes).
struct FileEncoding {
  bool utf8 = false, utf16 = false;
};

// Reads the whole file, since a byte that is not UTF-8 may come late. `encoding` is set only on
// success; on failure the caller has `reason`.
bool ReadEncoding(FileRewrite& rewrite, FileEncoding& encoding, std::string& reason) {
  constexpr std::size_t kFirstBytes = 512;
  Utf8Detector detector;
  std::string first;
  detector.StartLine(1);
  const auto take = [&](std::string_view bytes) {
    // The first 512 bytes may arrive over several pieces: with 500 held, 12 more are taken from
    // the next one.
    if (first.size() < kFirstBytes) first.append(bytes.substr(0, kFirstBytes - first.size()));
    detector.Take(bytes);
  };
  if (!rewrite.ReadAll(take, reason)) return false;
  detector.EndLine();
  encoding = {detector.Finding().is_utf8, LooksLikeUtf16(first)};
  return true;
}

int CannotFix(const std::string& shown, const std::string& reason) {
  Print(shown + ": error: cannot be fixed: " + QuotedForTerminal(reason, false) + "\n");
  return 2;
}

// Builds the end of the "rewritten" message from the counts of the pass that wrote the file,
// leaving out what did not happen. Code page 437 is asked about first because with --from and
// --to=cp437 together it is the encoding written.
std::string ChangesMade(const Fixing& fixing, bool utf8, const CheckOptions& options, const FileRewrite& rewrite) {
  const DataFileFixer& fixer = fixing.fixer;
  std::string said = utf8 && options.to_cp437 ? " in code page 437" : !options.from.empty() ? " in UTF-8" : "";
  said += " with CR LF line ends";
  if (fixer.TabsExpanded() > 0) said += ", " + Plural(fixer.TabsExpanded(), "tab", "tabs") + " expanded to blanks";
  if (fixer.ControlsDropped() > 0) {
    said += ", " + Plural(fixer.ControlsDropped(), "stray control", "stray controls") + " dropped";
  }
  if (fixer.LinesTrimmed() > 0) {
    said += ", the blanks at the ends of " + Plural(fixer.LinesTrimmed(), "line", "lines") + " dropped";
  }
  if (fixer.ReplacementCount() > 0) {
    said += ", " + Plural(fixer.ReplacementCount(), "character", "characters") + " in their plain forms";
  }
  if (fixing.wrapper && fixing.wrapper->RecordsWrapped() > 0) {
    said += ", the item lines of " + Plural(fixing.wrapper->RecordsWrapped(), "record", "records") + " rewrapped";
  }
  if (rewrite.DropsSpecialBits()) said += "; its set-user-ID and set-group-ID bits are not carried over";
  return said;
}

// Returns 0 once the file is replaced, else 2. The refusal is asked for before Replace, so a file
// that must not be rewritten is not touched.
int Rewrite(const std::string& shown, Source& source, bool utf8, const CheckOptions& options,
            const VariantProfile& profile) {
  std::string reason;
  if (const std::string refusal = source.rewrite.Refusal(options.force); !refusal.empty()) {
    Print(shown + ": error: not rewritten: " + QuotedForTerminal(refusal, false) + "\n");
    return 2;
  }
  // Filled inside the callback but kept out here, because its counts are needed for the messages
  // after Replace has returned.
  std::optional<Fixing> fixing;
  const FileRewrite::Outcome outcome = source.rewrite.Replace(
      [&](const std::function<bool(std::string_view)>& write) {
        fixing.emplace(MakeFixing(utf8, options, profile));
        // The file may have changed since the trial, so its conditions are tested again on the
        // bytes read now. FixInto must run first: the count and `convertible` are final only after
        // it.
        return FixInto(source, *fixing, write, reason) && fixing->fixer.UnmappableCount() == 0 && source.convertible;
      },
      reason);
  if (outcome == FileRewrite::Outcome::kDeleted) {
    Print(shown + ": error: not rewritten: the file was deleted while it was being fixed; nothing is made in its "
                  "place\n");
    return 2;
  }
  if (outcome == FileRewrite::Outcome::kChanged) {
    Print(shown + ": error: not rewritten: the file changed while it was being fixed, and the version saved "
                  "meanwhile is kept; run --fix again\n");
    return 2;
  }
  if (outcome == FileRewrite::Outcome::kFailed) {
    Print(shown + ": error: cannot be rewritten: " + QuotedForTerminal(reason, false) + "\n");
    return 2;
  }
  ReportReplacements(shown, fixing->fixer);
  const std::string& target = source.rewrite.LinkTarget();
  const std::string through = target.empty() ? "" : " (the file it links to, " + QuotedForTerminal(target, false) + ")";
  Print(shown + ": rewritten" + through + ChangesMade(*fixing, utf8, options, source.rewrite) + "\n");
  return 0;
}

void ReportUnconvertible(const std::string& shown, const Source& source) {
  Print(Place(shown, source.stop_line, source.stop_column) + "error: the bytes here are no text in " +
        QuotedForTerminal(source.from, false) + ": name the encoding the file is written in with --from; the file "
        "is left as it was\n");
}

// Warnings only: such a record keeps its lines and the rest of the file is still fixed. A line
// count of 0 marks a record with a word too long for the limit.
void ReportUnwrapped(const std::string& shown, const RecordWrapper& wrapper, std::size_t limit) {
  for (const UnwrappedRecord& record : wrapper.KeptUnwrapped()) {
    const std::string why = record.lines == 0 ? "it holds a word longer than a line of " + std::to_string(limit)
                                              : "it would have " + std::to_string(record.lines) +
                                                    " lines, and the window shows at most six";
    Print(Place(shown, record.first_line, 1) + "warning: the record here is not rewrapped: " + why + "\n");
  }
  if (wrapper.UnwrappedCount() > wrapper.KeptUnwrapped().size()) {
    Print(shown + ": warning: " + std::to_string(wrapper.UnwrappedCount() - wrapper.KeptUnwrapped().size()) +
          " more records are not rewrapped\n");
  }
}

}  // namespace

int FixFile(const std::string& file, const CheckOptions& options, const VariantProfile& profile) {
  const std::string shown = QuotedForTerminal(file, false);
  FileRewrite rewrite;
  std::string reason;
  // A throwaway recoder tries the name before the file is opened, so a misspelt encoding is told
  // as such.
  if (!options.from.empty() && !ToUtf8().Open(options.from)) {
    Print(shown + ": error: cannot be fixed: iconv knows no encoding " + QuotedForTerminal(options.from, false) + "\n");
    return 2;
  }
  // With --from the fixer gets converted text, so `utf8` is true from the start and ReadEncoding
  // is skipped; the UTF-16 answer below can thus come only without --from.
  FileEncoding encoding{!options.from.empty(), false};
  if (!rewrite.Open(file, reason) || (!encoding.utf8 && !ReadEncoding(rewrite, encoding, reason))) {
    return CannotFix(shown, reason);
  }
  const bool utf8 = encoding.utf8;
  Source source{rewrite, options.from};
  if (encoding.utf16) {
    Print(shown + ": error: written in UTF-16: greetpad-check --fix --from=UTF-16 " + shown +
          " converts it; the file is left as it was\n");
    return 1;
  }
  // A note and no error: MakeFixing gives such a file no wrapper, and the other fixes go ahead.
  if (options.wrap && profile.SourceKind != DailySource::RecordFile) {
    Print(shown + ": note: --wrap rewraps the records of a record file; this is a " +
          std::string(profile.ProgramName) + " file, whose lines are not rewrapped\n");
  }
  Fixing trial = MakeFixing(utf8, options, profile);
  // The trial's writer accepts everything and keeps nothing, so a failure here comes from reading.
  if (!FixInto(source, trial, [](std::string_view) { return true; }, reason)) return CannotFix(shown, reason);
  // Told before the unmappable characters, because the trial saw the text only up to the stop.
  if (!source.convertible) {
    ReportUnconvertible(shown, source);
    return 1;
  }
  ReportUnmappable(shown, trial.fixer, options.transliterate);
  if (trial.fixer.UnmappableCount() > 0) return 1;
  if (trial.wrapper) ReportUnwrapped(shown, *trial.wrapper, profile.ItemLineLimit);
  // A file already in the right form is not rewritten and gets no message. `recoded` is asked
  // separately, since text that needs only the conversion leaves the fixer nothing to change.
  if (!trial.Changed() && !source.recoded) return 0;
  return Rewrite(shown, source, utf8, options, profile);
}

}  // namespace greetpad
