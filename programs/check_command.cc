// greetpad-check: checks GREETPAD data files the way the programs read them,
// and with --fix rewrites them into the programs' format first.
#include "programs/check_command.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/encoding.h"
#include "check/setup.h"
#include "core/site_settings.h"
#include "platform/host/data_files.h"
#include "platform/toolkit/text_file.h"
#include "programs/check_options.h"
#include "programs/fix_command.h"
#include "programs/preview_command.h"

namespace greetpad {
namespace {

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

// The report with the errors of who may change the file (unless it tells
// that itself, as greetpad.conf's does) and the directories above it.
FileReport WithAccess(FileReport report, const std::string& path, bool with_the_file,
                      std::vector<std::string>& reported) {
  std::vector<PathAccess> along = AccessAlong(path);
  if (!with_the_file && !along.empty() && !along.back().directory) along.pop_back();
  AddAccessFindings(report, along, RunningUser(), reported);
  return report;
}

// The package's newer version of a conffile, left beside it by an upgrade.
FileReport WithPendingVersion(FileReport report, const std::string& path) {
  for (const char* ending : {".dpkg-dist", ".dpkg-new"}) {
    if (!PathExists(path + ending)) continue;
    report.AddFinding(0, Severity::kNote, "pending-version",
                      "the package's newer version waits in " + QuotedForTerminal(path + ending) +
                          ": compare the two (diff), take what is new, then remove it");
  }
  return report;
}

// A data file's name in other letter cases beside it: the programs read one
// of them (the exact name, else the first in byte order), never the others.
FileReport WithUnreadNames(FileReport report, const std::string& file, const VariantProfile& profile) {
  const std::size_t slash = file.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : file.substr(0, slash);
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  if (strcasecmp(name.c_str(), std::string(profile.DataFileName).c_str()) != 0) return report;
  const std::string read = DataFileIn(directory, profile.DataFileName);
  const std::string read_name = read.substr(read.find_last_of('/') + 1);
  for (const std::string& other : NamesIgnoringCase(directory, profile.DataFileName)) {
    if (other == read_name) continue;
    report.AddFinding(0, Severity::kWarning, "unread-name",
                      QuotedForTerminal(other) + " in the same directory is never read: the programs read " +
                          QuotedForTerminal(read_name) + " (the name in exact letter case, else the first in byte order)");
  }
  return report;
}

// What the files of one command are checked with: the options, the
// settings of --conf (read once) and the paths whose access is told.
struct FileChecks {
  const CheckOptions& options;
  std::optional<SiteSettings> given_site;
  std::vector<std::string> reported;
};

// The settings a data file is checked with: those of --conf, else those of
// the greetpad.conf beside it.
SiteSettings SiteFor(const std::string& file, const FileChecks& checks) {
  return checks.given_site ? *checks.given_site : SiteBeside(file);
}

int Check(const std::string& file, const VariantProfile& profile, FileChecks& checks) {
  PathFiles files;
  FileReport report = CheckFile(files, file, SiteFor(file, checks).ForProgram(profile));
  return StatusOf(WithAccess(WithUnreadNames(std::move(report), file, profile), file, true, checks.reported),
                  checks.options.strict);
}

// The reports of a data directory: its greetpad.conf, and the data file of
// every program, by the name the programs open (a missing one only where a
// login runs its program).
void CheckDataDirectory(const std::string& data, const std::vector<const VariantProfile*>& chosen,
                        std::vector<FileReport>& reports, std::vector<std::string>& reported) {
  PathFiles files;
  const std::string conf = data + "/" + std::string(kSiteConfName);
  // Whatever stands there is what a login meets: a FIFO or a dangling link
  // is reported, as checking the file alone reports it.
  if (PathExists(conf)) {
    reports.push_back(WithPendingVersion(WithAccess(CheckSiteConf(files, conf), conf, false, reported), conf));
  }
  const SiteSettings site = SiteBeside(conf);
  for (const VariantProfile* profile : kAllProfiles) {
    if (!ReadsDataFile(profile->SourceKind)) continue;
    std::string file = DataFileIn(data, profile->DataFileName);
    const bool needed = std::find(chosen.begin(), chosen.end(), profile) != chosen.end();
    if (file.empty() && needed) file = data + "/" + std::string(profile->DataFileName);
    if (file.empty()) continue;
    FileReport report = WithUnreadNames(CheckFile(files, file, site.ForProgram(*profile)), file, *profile);
    reports.push_back(WithPendingVersion(WithAccess(std::move(report), file, true, reported), file));
  }
}

int PrintSetup(const std::vector<FileReport>& reports, const DefaultsFile& defaults, const std::string& data,
               bool strict) {
  int status = 0;
  std::size_t errors = 0, warnings = 0;
  for (const FileReport& report : reports) {
    status = std::max(status, StatusOf(report, strict));
    errors += report.read_error != 0 ? 1 : report.Count(Severity::kError);
    warnings += report.Count(Severity::kWarning);
  }
  Print("setup: " + Plural(reports.size(), "file", "files") + " checked, " + Plural(errors, "error", "errors") +
        ", " + Plural(warnings, "warning", "warnings") + " (GREETPAD=" + QuotedForTerminal(defaults.program, false) + ", data in " +
        QuotedForTerminal(data, false) + ")\n");
  return status;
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
  // The data directory's own errors go with the defaults that name it.
  std::vector<std::string> reported;
  FileReport checked = WithPendingVersion(
      WithAccess(CheckDefaults(defaults_file, defaults, rotation, IsDirectory(data)), defaults_file, true, reported),
      defaults_file);
  if (IsDirectory(data)) checked = WithAccess(std::move(checked), data, true, reported);
  std::vector<FileReport> reports{std::move(checked)};
  std::vector<const VariantProfile*> chosen;
  ProgramsChosen(defaults.program, rotation, chosen);
  if (IsDirectory(data)) CheckDataDirectory(data, chosen, reports, reported);
  return PrintSetup(reports, defaults, data, strict);
}

// Fixes (with --fix) and checks one file; its exit status.
int FixAndCheck(const std::string& file, FileChecks& checks) {
  const CheckOptions& options = checks.options;
  if (options.as_conf || (!options.named && IsSiteConf(file))) {
    if (!options.date.empty()) return 0;  // a day's preview is of the data files
    PathFiles files;
    return StatusOf(WithAccess(CheckSiteConf(files, file), file, false, checks.reported), options.strict);
  }
  const VariantProfile* profile = options.named ? options.named : ProfileForFileName(file);
  if (profile == nullptr) {
    Print(QuotedForTerminal(file, false) + ": error: cannot tell which program reads this file; name it with --program\n");
    return 2;
  }
  if (!options.date.empty()) return PreviewFile(file, SiteFor(file, checks).ForProgram(*profile), options.date);
  const int fixed = options.fix ? FixFile(file, options, *profile) : 0;
  if (fixed == 2) return 2;
  return std::max(fixed, Check(file, *profile, checks));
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
  FileChecks checks{options, std::nullopt, {}};
  if (!options.conf.empty()) {
    PathFiles files;
    FileError error;
    checks.given_site.emplace(ReadSiteConf(files, options.conf, &error));
    if (error) {
      Print(QuotedForTerminal(options.conf, false) + ": error: " +
            std::string(error.reason.empty() ? "cannot be read" : error.reason) + " (given by --conf)\n");
      return 2;
    }
  }
  for (const std::string& file : EveryFile(options, status)) {
    try {
      status = std::max(status, FixAndCheck(file, checks));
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
  if (options.files.empty() && !options.date.empty()) options.files.emplace_back(".");
  if (options.files.empty()) {
    const int status = CheckSetup(options.defaults, GREETPAD_DATA_DIR, GREETPAD_WEEKDAY_PROGRAMS, options.strict);
    return ReportWritten() ? status : 2;
  }
  return CheckEveryFile(options);
}

}  // namespace greetpad
