// greetpad-check: checks GREETPAD data files the way the programs read them,
// and with --fix rewrites them into the programs' format first.
#include "programs/check_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/encoding.h"
#include "check/fix.h"
#include "check/setup.h"
#include "programs/check_options.h"
#include "core/site_settings.h"
#include "platform/cp437.h"
#include "platform/host/data_files.h"
#include "platform/host/file_replace.h"
#include "platform/toolkit/text_file.h"

namespace greetpad {
namespace {

// A character code page 437 lacks: its code point, and the character itself
// where it is no control (a C1 control would act on the terminal).
std::string CharacterName(const Unmappable& character) {
  if (character.invalid) {
    return "the byte " + QuotedForTerminal(character.character, false) + " is no UTF-8 character and";
  }
  const Utf8Character decoded = DecodeUtf8(character.character);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(decoded.code));
  return decoded.code >= 0xA0 ? std::string(code) + " \"" + character.character + "\"" : code;
}

void ReportUnmappable(const std::string& shown, const DataFileFixer& fixer) {
  for (const Unmappable& character : fixer.KeptUnmappable()) {
    Print(shown + ":" + std::to_string(character.line) + ":" + std::to_string(character.column) + ": error: " +
          CharacterName(character) + " has no code page 437 form; the file is left as it was\n");
  }
  if (fixer.UnmappableCount() > fixer.KeptUnmappable().size()) {
    Print(shown + ": error: " + std::to_string(fixer.UnmappableCount() - fixer.KeptUnmappable().size()) +
          " more characters without a code page 437 form\n");
  }
}

// Reads the file through the fixer, handing its output to `write` in pieces.
bool FixInto(FileRewrite& rewrite, DataFileFixer& fixer, const std::function<bool(std::string_view)>& write,
             std::string& reason) {
  std::string out;
  bool written = true;
  const bool read = rewrite.ReadAll(
      [&](std::string_view bytes) {
        fixer.Take(bytes, out);
        if (out.size() < (1u << 20)) return;  // handed over a megabyte at a time
        written = written && write(out);
        out.clear();
      },
      reason);
  fixer.Finish(out);
  return read && written && write(out);
}

bool FileIsUtf8(FileRewrite& rewrite, bool& utf8, std::string& reason) {
  Utf8Detector detector;
  detector.StartLine(1);
  if (!rewrite.ReadAll([&](std::string_view bytes) { detector.Take(bytes); }, reason)) return false;
  detector.EndLine();
  utf8 = detector.Finding().is_utf8;
  return true;
}

int CannotFix(const std::string& shown, const std::string& reason) {
  Print(shown + ": error: cannot be fixed: " + QuotedForTerminal(reason, false) + "\n");
  return 2;
}

// 0 when the file is in the programs' format now, 1 when a character keeps
// it from being rewritten, 2 when it cannot or must not be read or written.
int Fix(const std::string& file, bool forced) {
  const std::string shown = QuotedForTerminal(file, false);
  FileRewrite rewrite;
  std::string reason;
  bool utf8 = false;
  if (!rewrite.Open(file, reason) || !FileIsUtf8(rewrite, utf8, reason)) return CannotFix(shown, reason);
  DataFileFixer trial(utf8);
  if (!FixInto(rewrite, trial, [](std::string_view) { return true; }, reason)) return CannotFix(shown, reason);
  ReportUnmappable(shown, trial);
  if (trial.UnmappableCount() > 0) return 1;
  if (!trial.Changed()) return 0;
  if (const std::string refusal = rewrite.Refusal(forced); !refusal.empty()) {
    Print(shown + ": error: not rewritten: " + refusal + "\n");
    return 2;
  }
  const FileRewrite::Outcome outcome = rewrite.Replace(
      [&](const std::function<bool(std::string_view)>& write) {
        DataFileFixer fixer(utf8);
        return FixInto(rewrite, fixer, write, reason) && fixer.UnmappableCount() == 0;
      },
      reason);
  if (outcome == FileRewrite::Outcome::kChanged) {
    Print(shown + ": error: not rewritten: the file changed while it was being fixed, and the version saved "
                  "meanwhile is kept; run --fix again\n");
    return 2;
  }
  if (outcome == FileRewrite::Outcome::kFailed) {
    Print(shown + ": error: cannot be rewritten: " + QuotedForTerminal(reason, false) + "\n");
    return 2;
  }
  Print(shown + ": rewritten" + (utf8 ? " in code page 437" : "") + " with CR LF line ends" +
        (rewrite.DropsSpecialBits() ? "; its set-user-ID and set-group-ID bits are not carried over" : "") + "\n");
  return 0;
}

int StatusOf(const FileReport& report, bool strict) {
  Print(FormatReport(report));
  if (report.read_error != 0) return 2;
  return report.Errors(strict) > 0 ? 1 : 0;
}

// The site's settings that a program reading `file` takes: greetpad.conf
// beside it.
SiteSettings SiteBeside(const std::string& file) {
  PathFiles files;
  const std::size_t slash = file.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  return SiteSettings(ReadSiteConf(files, directory + std::string(kSiteConfName)));
}

int Check(const std::string& file, const VariantProfile& profile, bool strict) {
  PathFiles files;
  return StatusOf(CheckFile(files, file, SiteBeside(file).ForProgram(profile)), strict);
}

// The setup a login meets: the defaults file, then greetpad.conf and the
// data files in the directory it names; one line sums it up.
int CheckSetup(const std::string& defaults_file, const std::string& installed_data, std::string_view rotation,
               bool strict) {
  PathFiles files;
  std::string text;
  if (const FileError error = ReadSmallFile(files, defaults_file, kLargestSiteConf, text)) {
    const std::string reason = error.reason.empty() ? "cannot be read" : std::string(error.reason);
    Print(QuotedForTerminal(defaults_file, false) + ": error: " + reason + "\n");
    return 2;
  }
  const DefaultsFile defaults = ParseDefaults(text);
  const std::string data = defaults.data.empty() ? installed_data : defaults.data;
  std::vector<FileReport> reports{CheckDefaults(defaults_file, defaults, rotation, IsDirectory(data))};
  std::vector<const VariantProfile*> chosen;
  ProgramsChosen(defaults.program, rotation, chosen);
  if (IsDirectory(data)) {
    const std::string conf = data + "/" + std::string(kSiteConfName);
    if (IsRegularFile(conf)) reports.push_back(CheckSiteConf(files, conf));
    const SiteSettings site = SiteBeside(conf);
    for (const VariantProfile* profile : kAllProfiles) {
      if (!ReadsDataFile(profile->SourceKind)) continue;
      const std::string file = data + "/" + std::string(profile->DataFileName);
      const bool needed = std::find(chosen.begin(), chosen.end(), profile) != chosen.end();
      if (needed || IsRegularFile(file)) reports.push_back(CheckFile(files, file, site.ForProgram(*profile)));
    }
  }
  int status = 0;
  std::size_t errors = 0, warnings = 0;
  for (const FileReport& report : reports) {
    status = std::max(status, StatusOf(report, strict));
    errors += report.read_error != 0 ? 1 : report.Count(Severity::kError);
    warnings += report.Count(Severity::kWarning);
  }
  const auto plural = [](std::size_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
  };
  Print("setup: " + plural(reports.size(), "file") + " checked, " + plural(errors, "error") + ", " +
        plural(warnings, "warning") + " (GREETPAD=" + QuotedForTerminal(defaults.program, false) +
        ", data in " + QuotedForTerminal(data, false) + ")\n");
  return status;
}

// Fixes (with --fix) and checks one file; its exit status.
int FixAndCheck(const std::string& file, const CheckOptions& options) {
  if (!options.named && IsSiteConf(file)) {
    PathFiles files;
    return StatusOf(CheckSiteConf(files, file), options.strict);
  }
  const VariantProfile* profile = options.named ? options.named : ProfileForFileName(file);
  if (profile == nullptr) {
    Print(QuotedForTerminal(file, false) + ": error: cannot tell which program reads this file; name it with --program\n");
    return 2;
  }
  const int fixed = options.fix ? Fix(file, options.force) : 0;
  if (fixed == 2) return 2;
  return std::max(fixed, Check(file, *profile, options.strict));
}

// A report that cannot be written is lost: that is an error of its own.
bool ReportWritten() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "greetpad-check: the report could not be written: %s\n", std::strerror(errno));
  return false;
}

// The files an argument stands for: a directory's data files, by the names
// the programs open, and its greetpad.conf; else the argument itself (also
// a directory by a data file's name, which the programs cannot read).
std::vector<std::string> FilesOf(const std::string& argument) {
  if (!IsDirectory(argument) || ProfileForFileName(argument) != nullptr || IsSiteConf(argument)) return {argument};
  std::vector<std::string> files;
  const std::string conf = DataFileIn(argument, kSiteConfName);
  if (!conf.empty()) files.push_back(conf);
  for (const VariantProfile* profile : kAllProfiles) {
    if (!ReadsDataFile(profile->SourceKind)) continue;
    const std::string file = DataFileIn(argument, profile->DataFileName);
    if (!file.empty()) files.push_back(file);
  }
  return files;
}

std::vector<std::string> EveryFile(const CheckOptions& options, int& status) {
  std::vector<std::string> files;
  for (const std::string& argument : options.files) {
    const std::vector<std::string> found = FilesOf(argument);
    if (found.empty()) {
      Print(QuotedForTerminal(argument, false) + ": error: is a directory that holds no file the programs read\n");
      status = 2;
    }
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

int CheckEveryFile(const CheckOptions& options) {
  int status = 0;
  for (const std::string& file : EveryFile(options, status)) {
    try {
      status = std::max(status, FixAndCheck(file, options));
    } catch (const std::exception& failure) {
      std::fflush(stdout);
      std::fprintf(stderr, "greetpad-check: %s: not checked: %s\n", QuotedForTerminal(file, false).c_str(),
                   failure.what());
      status = 2;
    }
    if (!ReportWritten()) return 2;
  }
  return status;
}

}  // namespace

int CheckCommand(int argc, char** argv) {
  CheckOptions options;
  if (const int status = ParseCheckOptions(argc, argv, options); status >= 0) return ReportWritten() ? status : 2;
  if (options.files.empty()) {
    const int status = CheckSetup(options.defaults, GREETPAD_DATA_DIR, GREETPAD_WEEKDAY_PROGRAMS, options.strict);
    return ReportWritten() ? status : 2;
  }
  return CheckEveryFile(options);
}

}  // namespace greetpad
