// greetpad-check: what the programs will make of a data file, told at once.
//
// It reads with the programs' own reader and applies their own rules, so
// each finding is what a login will show (or never show).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile.h"
#include "core/site_settings.h"
#include "platform/machine.h"

namespace greetpad {

enum class Severity { kError, kWarning, kNote };

struct Finding {
  std::size_t line;  // from 1; 0 for the file as a whole
  Severity severity;
  std::string message;
  std::size_t column = 1;  // from 1, in characters
};

struct FileReport {
  std::string file;
  const VariantProfile* profile = nullptr;
  int read_error = 0;        // the run time's error number when the file cannot be read
  std::string read_failure;  // and why, in plain words
  // Of each kind of finding the first kKeptOfAKind are kept; all are counted.
  static constexpr std::size_t kKeptOfAKind = 100;
  std::vector<Finding> findings;
  struct Tally {
    Severity severity = Severity::kNote;
    std::size_t count = 0, kept = 0, first_line = 0, last_line = 0;
  };
  std::map<std::string, Tally, std::less<>> tallies;
  std::string what;    // for the summary line, such as "record file of greetpad-quote"
  std::string facts;   // and what it holds, such as "5 records"

  std::size_t Count(Severity severity) const;
  // Adds a finding of a kind; past the first kKeptOfAKind it is only counted.
  void AddFinding(std::size_t line, Severity severity, std::string_view kind, std::string message,
                  std::size_t column = 1);
  // The findings that fail a check: errors, and with `strict` warnings too.
  std::size_t Errors(bool strict) const;
};

// The program whose file this is, by the file's name in any letter case,
// also with a backup's ending (.dpkg-dist, .dpkg-old, .dpkg-new,
// .ucf-dist, .bak, .orig, ~); null for another name.
const VariantProfile* ProfileForFileName(std::string_view path);
// A program by its name, with or without "greetpad-"; null when unknown or
// when it reads no file.
const VariantProfile* ProfileNamed(std::string_view name);
// A month and day as a dated file writes them ("MMDD" first): month * 100 +
// day, or 0 where the text begins with none (1301, 0230, 7/04).
int DateOf(std::string_view text);

// Checks the file that `files` opens under `name`, as `profile` reads it.
// Lines that cannot matter one by one are passed through the blocks unread,
// unless `every_line_whole` (the same report, more slowly: for the tests).
FileReport CheckFile(Files& files, std::string_view name, const VariantProfile& profile,
                     bool every_line_whole = false);

// Whether the file is greetpad.conf, by its name in any letter case.
bool IsSiteConf(std::string_view path);
// Checks greetpad.conf: each line the programs do not take, with the reason
// (an unknown key is a warning, naming the nearest known key).
FileReport CheckSiteConf(Files& files, std::string_view name);

// One line per finding, "FILE:LINE:COLUMN: severity: message" (or "FILE:
// severity: message" for the file as a whole), in line order, then a
// summary line;
// every data byte in it shown as QuotedForTerminal shows it.
std::string FormatReport(const FileReport& report);

// "1 error", "2 errors": the count and the word it takes.
std::string Plural(std::size_t count, const char* one, const char* many);

}  // namespace greetpad
