// greetpad-check: checks GREETPAD data files the way the programs read them,
// and with --fix rewrites them into the programs' format first.
#include "programs/check_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/encoding.h"
#include "check/fix.h"
#include "platform/cp437.h"
#include "platform/host/file_replace.h"
#include "platform/host/tool_machine.h"

namespace greetpad {
namespace {

constexpr const char* kUsage =
    "usage: greetpad-check [--strict] [--fix] [--program NAME] FILE...\n"
    "Checks GREETPAD data files as the programs read them and reports, one line each,\n"
    "FILE:LINE: severity: message, then a summary line per file.\n"
    "The program that reads a file comes from its name (TRIVIA.TXT, BIBLE.TXT, VERSES.TXT,\n"
    "QUOTES.TXT, BIRTHDAY.TXT, EVENTS.TXT, in any letter case) or from --program, which\n"
    "names it for every file (trivia, bibleq, verse, quote, birthday or events).\n"
    "  --fix     first rewrite each file into the programs' format: UTF-8 to code page 437,\n"
    "            a lone LF or CR to CR LF, a byte-order mark dropped; a file with a character\n"
    "            that code page 437 lacks is left as it was, each such character reported\n"
    "  --strict  warnings count as errors\n"
    "Exit status: 0 no file has an error, 1 a file has an error, 2 a file cannot be read\n"
    "or rewritten, or the command is wrong.\n";

struct Options {
  bool fix = false;
  bool strict = false;
  const VariantProfile* named = nullptr;
  std::vector<std::string> files;
};

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int Usage(const std::string& problem) {
  std::fprintf(stderr, "greetpad-check: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// The file's bytes, or false with a report line.
bool ReadWhole(const std::string& file, std::string& bytes) {
  ToolMachine machine;
  int error = 0;
  std::unique_ptr<ByteSource> source = machine.OpenForReading(file, error);
  std::string_view reason = machine.OpenFailureReason();
  std::vector<char> block(64 * 1024);
  for (long count; source && (count = source->Read(block.data(), block.size())) != 0;) {
    if (count < 0) {
      error = static_cast<int>(-count);
      reason = "a read of the file failed";
      break;
    }
    bytes.append(block.data(), static_cast<std::size_t>(count));
  }
  if (error == 0) return true;
  Print(QuotedForTerminal(file, false) + ": error: cannot be fixed: " + std::string(reason) + " [run-time error " +
        std::to_string(error) + "]\n");
  return false;
}

// A character code page 437 lacks: its code point, and the character itself
// where it is no control (a C1 control would act on the terminal).
std::string CharacterName(const std::string& utf8) {
  const Utf8Character character = DecodeUtf8(utf8);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character.code));
  return character.code >= 0xA0 ? std::string(code) + " \"" + utf8 + "\"" : code;
}

// 0 when the file is in the programs' format now, 1 when a character keeps
// it from being rewritten, 2 when it cannot be read or written.
int Fix(const std::string& file) {
  std::string bytes;
  if (!ReadWhole(file, bytes)) return 2;
  const FixedFile fixed = FixDataFile(bytes);
  const std::string shown = QuotedForTerminal(file, false);
  for (const Unmappable& character : fixed.unmappable) {
    Print(shown + ":" + std::to_string(character.line) + ":" + std::to_string(character.column) + ": error: " +
          CharacterName(character.character) + " has no code page 437 form; the file is left as it was\n");
  }
  if (!fixed.unmappable.empty()) return 1;
  if (!fixed.changed) return 0;
  std::string reason;
  if (!ReplaceFileContents(file, fixed.bytes, reason)) {
    Print(shown + ": error: cannot be rewritten: " + QuotedForTerminal(reason, false) + "\n");
    return 2;
  }
  Print(shown + ": rewritten" + (fixed.utf8 ? " in code page 437" : "") + " with CR LF line ends\n");
  return 0;
}

int Check(const std::string& file, const VariantProfile& profile, bool strict) {
  ToolMachine machine;
  const FileReport report = CheckFile(machine, file, profile);
  Print(FormatReport(report));
  if (report.read_error != 0) return 2;
  return report.Errors(strict) > 0 ? 1 : 0;
}

// Fixes (with --fix) and checks one file; its exit status.
int FixAndCheck(const std::string& file, const Options& options) {
  const VariantProfile* profile = options.named ? options.named : ProfileForFileName(file);
  if (profile == nullptr) {
    Print(QuotedForTerminal(file, false) + ": error: cannot tell which program reads this file; name it with --program\n");
    return 2;
  }
  const int fixed = options.fix ? Fix(file) : 0;
  if (fixed == 2) return 2;
  return std::max(fixed, Check(file, *profile, options.strict));
}

// Returns the exit status when the command line ends the run here, else -1.
int ParseArguments(int argc, char** argv, Options& options) {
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
    if (argument == "--fix") {
      options.fix = true;
    } else if (argument == "--strict") {
      options.strict = true;
    } else if (argument == "--program") {
      if (++i == argc) return Usage("--program needs a program name");
      options.named = ProfileNamed(argv[i]);
      if (options.named == nullptr) return Usage("no program named '" + QuotedForTerminal(argv[i], false) + "' reads a file");
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
      return Usage("unknown option '" + QuotedForTerminal(argument, false) + "'");
    } else if (argument != "--") {
      options.files.emplace_back(argument);
    }
  }
  if (options.files.empty()) return Usage("no file to check");
  return -1;
}

}  // namespace

int CheckCommand(int argc, char** argv) {
  Options options;
  if (const int status = ParseArguments(argc, argv, options); status >= 0) return status;
  int status = 0;
  for (const std::string& file : options.files) status = std::max(status, FixAndCheck(file, options));
  return status;
}

}  // namespace greetpad
