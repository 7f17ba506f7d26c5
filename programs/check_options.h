// greetpad-check's command line.
#pragma once

#include <string>
#include <vector>

#include "core/profile.h"

namespace greetpad {

struct CheckOptions {
  std::string defaults = GREETPAD_DEFAULTS_FILE;
  bool fix = false;
  bool force = false;
  bool strict = false;
  bool transliterate = false;
  bool wrap = false;  // --wrap: the records' item lines are rewrapped to the window's width
  std::string from;  // --from: the encoding the files are written in
  bool to_cp437 = false;  // --to=cp437 (or --transliterate): UTF-8 is written in code page 437
  std::string date;  // --date: the day to preview, as MMDD
  const VariantProfile* named = nullptr;
  bool as_conf = false;  // --program=conf: every file is checked as greetpad.conf
  std::string conf;      // --conf: the greetpad.conf whose settings the data files are checked with
  std::vector<std::string> files;
};

// Reads the command line into `options`; returns the exit status when it
// ends the run here (help, version, the sample settings file, or a wrong
// command, which is told on standard error), else -1.
int ParseCheckOptions(int argc, char** argv, CheckOptions& options);

void Print(const std::string& text);

}  // namespace greetpad
