// greetpad-check: checks GREETPAD data files the way the programs read them.
#include "programs/check_command.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "platform/host/tool_machine.h"

namespace {

constexpr const char* kUsage =
    "usage: greetpad-check [--program NAME] FILE...\n"
    "Checks GREETPAD data files as the programs read them and reports, one line each,\n"
    "FILE:LINE: severity: message, then a summary line per file.\n"
    "The program that reads a file comes from its name (TRIVIA.TXT, BIBLE.TXT, VERSES.TXT,\n"
    "QUOTES.TXT, BIRTHDAY.TXT, EVENTS.TXT, in any letter case) or from --program, which\n"
    "names it for every file (trivia, bibleq, verse, quote, birthday or events).\n"
    "Exit status: 0 no file has an error, 1 a file has an error, 2 a file cannot be read\n"
    "or the command is wrong. Nothing is written but this report.\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "greetpad-check: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int greetpad::CheckCommand(int argc, char** argv) {
  const greetpad::VariantProfile* named = nullptr;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--version") {
      std::puts("greetpad-check " GREETPAD_VERSION);
      return 0;
    }
    if (argument == "--program") {
      if (++i == argc) return Usage("--program needs a program name");
      named = greetpad::ProfileNamed(argv[i]);
      if (named == nullptr) return Usage("no program named '" + std::string(argv[i]) + "' reads a file");
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
      return Usage("unknown option '" + std::string(argument) + "'");
    } else if (argument != "--") {
      files.emplace_back(argument);
    }
  }
  if (files.empty()) return Usage("no file to check");
  int status = 0;
  for (const std::string& file : files) {
    const greetpad::VariantProfile* profile = named ? named : greetpad::ProfileForFileName(file);
    if (profile == nullptr) {
      std::printf("%s: error: cannot tell which program reads this file; name it with --program\n", file.c_str());
      status = 2;
      continue;
    }
    greetpad::ToolMachine machine;
    const greetpad::FileReport report = greetpad::CheckFile(machine, file, *profile);
    std::fputs(greetpad::FormatReport(report).c_str(), stdout);
    if (report.read_error != 0) {
      status = 2;
    } else if (report.Count(greetpad::Severity::kError) > 0 && status == 0) {
      status = 1;
    }
  }
  return status;
}
