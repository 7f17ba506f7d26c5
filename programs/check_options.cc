/*
 * Turns the command line into a CheckOptions and prints the help or what is wrong with the
 * command. ParseCheckOptions passes each option that getopt_long finds to TakeOption, takes the
 * remaining words as files, and then has CheckCombination refuse options that do not go together.
 * Throughout, -1 means go on, while 0 or 2 is the exit status of a run that ends here. Help goes
 * to stdout through Print, complaints to stderr through Usage. Parsing works on getopt's global
 * variables, so two calls must not run at once.
 */
#include "programs/check_options.h"

#include <strings.h>

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "check/check.h"
#include "check/encoding.h"
#include "core/site_settings.h"

namespace greetpad {
namespace {

// Usage prints this text only up to "Checks GREETPAD", so those words have to stay at the start of
// the description and must not occur in the synopsis.
constexpr const char* kUsageHead =
    "usage: greetpad-check [--strict] [--fix [--from=ENCODING] [--to=cp437] [--transliterate]\n"
    "                      [--wrap] [--force]] [--program=NAME|conf] [--conf=FILE]\n"
    "                      FILE|DIRECTORY...\n"
    "       greetpad-check [--strict] [--defaults=FILE]\n"
    "       greetpad-check --date=MMDD [FILE|DIRECTORY...]\n"
    "       greetpad-check --sample-conf | -h | --help | --version\n"
    "Checks GREETPAD data files as the programs read them and reports, one line each,\n"
    "FILE:LINE:COLUMN: severity: message, then a summary line per file. A directory\n"
    "stands for the data files in it. A record file is checked with the counts of the\n"
    "greetpad.conf beside it, and greetpad.conf itself for the lines the programs do\n"
    "not take. With no FILE it checks the installed setup: the defaults file\n"
    GREETPAD_DEFAULTS_FILE " (or --defaults), then greetpad.conf and every data\n"
    "file in its data directory.\n"
    "The program that reads a file comes from the file's name, in any letter case and\n"
    "also with a backup's ending (.dpkg-dist, .dpkg-old, .dpkg-new, .ucf-dist, .bak,\n"
    ".orig, ~), or from --program, which names it for every file:\n";
// Kept apart from the head so that UsageText can put the table of programs between them. A \x
// escape takes in every hex digit that follows it, so the character after such bytes must not be a
// digit or a letter from A to F; here it is a comma.
constexpr const char* kUsageOptions =
    "Options:\n"
    "  --fix            first rewrite each file into the programs' format: UTF-8 stays\n"
    "                   UTF-8, composed (NFC), a lone LF or CR to CR LF, a byte-order mark\n"
    "                   dropped, tabs expanded to blanks (stops every 8 columns), blanks and\n"
    "                   tabs at the ends of lines dropped, the stray controls of text from\n"
    "                   other systems dropped (a letter struck over with a backspace is one\n"
    "                   letter, an escape goes with its sequence); a file with a byte that is no\n"
    "                   UTF-8 in a UTF-8 file is left as it was, each such byte reported; a\n"
    "                   file with other hard links, or a read-only one, is not rewritten\n"
    "  --from=ENCODING  with --fix, the files are written in ENCODING (any name iconv knows:\n"
    "                   latin1, koi8-r, windows-1251, iso-8859-2, UTF-16, ...); they are\n"
    "                   rewritten in UTF-8\n"
    "  --to=cp437       with --fix, UTF-8 is written in code page 437, for systems of the PC's\n"
    "                   time; a character without a code page 437 form leaves the file as it was\n"
    "  --transliterate  with --fix, --to=cp437, and a character without a code page 437 form becomes its\n"
    "                   plain form (\" for \xE2\x80\x9C, - for \xE2\x80\x94, EUR for \xE2\x82\xAC, ...), each reported\n"
    "  --wrap           with --fix, break the item lines of a record that the window would\n"
    "                   cut at the blanks between words, where the record then still has at\n"
    "                   most six lines; each record left as it was is reported\n"
    "  --force          with --fix, rewrite a read-only file too\n"
    "  --program=NAME   check every file as the program NAME reads it, whatever its name;\n"
    "                   --program=conf checks every file as greetpad.conf\n"
    "  --conf=FILE      check the data files with the settings of FILE, not of the\n"
    "                   greetpad.conf beside them\n"
    "  --strict         warnings count as errors\n"
    "  --defaults=FILE  with no FILE to check, the defaults file to read\n"
    "  --date=MMDD      print what each file shows on that day instead of checking it:\n"
    "                   a dated file's entries, the records a record file's first draw\n"
    "                   can show; with no FILE, the data files of this directory\n"
    "  --sample-conf    print greetpad.conf with every setting and its value, commented out\n"
    "  -h, --help       print this\n"
    "  --version        print the version\n"
    "Exit status: 0 no file has an error, 1 a file has an error, 2 a file cannot be read\n"
    "or rewritten, or the command is wrong.\n";

// Each program that reads a file, by the name --program takes, and the file.
std::string ProgramTable() {
  std::string table;
  for (const VariantProfile* profile : kAllProfiles) {
    if (!ReadsDataFile(profile->SourceKind)) continue;
    // The prefix is cut off by its length, not compared, so this relies on each of these program
    // names starting with "greetpad-".
    std::string name(profile->ProgramName.substr(std::string_view("greetpad-").size()));
    // Pads to a column of 10 but leaves at least two blanks after a longer name: 5 letters are
    // filled up to 10, 12 letters to 14.
    name.resize(std::max<std::size_t>(name.size() + 2, 10), ' ');
    table += "  " + name + std::string(profile->DataFileName) + "\n";
  }
  return table;
}

std::string UsageText() { return kUsageHead + ProgramTable() + kUsageOptions; }

// A wrong command: what is wrong, the usage lines, and where the rest is.
int Usage(const std::string& problem) {
  const std::string_view head(kUsageHead);
  // If the marker were missing, find would return npos and the whole head would be printed.
  const std::string_view synopsis = head.substr(0, head.find("Checks GREETPAD"));
  // The synopsis is a piece of a longer string with no NUL at its end, so its length goes along as
  // the precision, which printf takes as an int.
  std::fprintf(stderr, "greetpad-check: %s\n%.*sTry 'greetpad-check --help' for more.\n", problem.c_str(),
               static_cast<int>(synopsis.size()), synopsis.data());
  return 2;
}

// The codes start above every character value, so they cannot collide with the 'h', ':' and '?'
// that getopt_long returns through the same int.
enum OptionCode {
  kDefaults = 256, kSampleConf, kFrom, kTo, kTransliterate, kDate, kVersion, kProgram, kConf, kFix, kForce, kStrict, kWrap
};

// With a null flag, getopt_long returns the last field, so --help arrives as 'h' and shares the
// case of -h. Unambiguous beginnings are accepted too (--st for --strict), so a new name can make
// a short form ambiguous. The entry of zeros ends the table and has to stay last.
constexpr option kLongOptions[] = {
    {"defaults", required_argument, nullptr, kDefaults}, {"sample-conf", no_argument, nullptr, kSampleConf},
    {"from", required_argument, nullptr, kFrom},         {"transliterate", no_argument, nullptr, kTransliterate},
    {"to", required_argument, nullptr, kTo},
    {"date", required_argument, nullptr, kDate},         {"version", no_argument, nullptr, kVersion},
    {"program", required_argument, nullptr, kProgram},   {"conf", required_argument, nullptr, kConf},
    {"fix", no_argument, nullptr, kFix},                 {"wrap", no_argument, nullptr, kWrap},
    {"force", no_argument, nullptr, kForce},             {"strict", no_argument, nullptr, kStrict},
    {"help", no_argument, nullptr, 'h'},                 {nullptr, 0, nullptr, 0}};

// The length is tested first, so DateOf is asked only about four characters; its 0 stands for no
// day.
bool IsDay(const std::string& mmdd) { return mmdd.size() == 4 && DateOf(mmdd) != 0; }

// One option; the exit status when it ends the run, else -1.
int TakeOption(int code, const char* argument, const char* given, CheckOptions& options) {
  // `argument` is null for an option declared no_argument. A case that reads it needs
  // required_argument in kLongOptions.
  switch (code) {
    case 'h': Print(UsageText()); return 0;
    case kVersion: Print("greetpad-check " GREETPAD_VERSION "\n"); return 0;
    case kSampleConf: Print(SampleSiteConf()); return 0;
    case kDefaults: options.defaults = argument; return -1;
    case kFrom: options.from = argument; return -1;
    // Transliterating implies code page 437, so --to need not be given as well.
    case kTransliterate: options.transliterate = options.to_cp437 = true; return -1;
    case kTo:
      options.to_cp437 = strcasecmp(argument, "cp437") == 0 || strcasecmp(argument, "ibm437") == 0;
      return options.to_cp437 ? -1 : Usage("--to writes cp437 only: UTF-8 is the files' own form");
    case kFix: options.fix = true; return -1;
    case kForce: options.force = true; return -1;
    case kWrap: options.wrap = true; return -1;
    case kStrict: options.strict = true; return -1;
    case kDate:
      options.date = argument;
      return IsDay(options.date) ? -1 : Usage("--date takes a day as MMDD, such as 1225");
    case kConf: options.conf = argument; return -1;
    case kProgram:
      // Taken before the lookup, since the settings file is chosen through `as_conf` and not
      // through a profile; `named` is left alone.
      if (strcasecmp(argument, "conf") == 0) {
        options.as_conf = true;
        return -1;
      }
      options.named = ProfileNamed(argument);
      return options.named != nullptr ? -1
                                      : Usage("no program named '" + QuotedForTerminal(argument, false) + "' reads a file");
    case ':': return Usage(std::string(given) + " needs a value");
    default: return Usage("unknown option '" + QuotedForTerminal(given, false) + "'");
  }
}

// Needs the finished list of files, so it runs after parsing. The first rule broken is the one
// reported.
int CheckCombination(const CheckOptions& options) {
  // `to_cp437` covers both --to and --transliterate, since TakeOption sets it for either.
  if ((!options.from.empty() || options.to_cp437 || options.force || options.wrap) && !options.fix) {
    return Usage("--from, --to, --transliterate, --wrap and --force go with --fix");
  }
  // --date is not in this list: without a file CheckCommand then takes the current directory.
  // Without a date, no file means checking the installed setup, which these options do not apply
  // to.
  if (options.files.empty() && (options.fix || options.named != nullptr || options.as_conf || !options.conf.empty())) {
    return Usage("--fix, --program and --conf need a file to check");
  }
  if (options.as_conf && (options.fix || !options.conf.empty())) {
    return Usage("--program=conf checks settings files; it goes without --fix and --conf");
  }
  if (!options.date.empty() && options.fix) return Usage("--date shows a day; it goes without --fix");
  return -1;
}

}  // namespace

// Writes by length, so a '%' or a NUL in the text goes out as it is. The result is not looked at
// here; a failed write stays marked on stdout, where ReportWritten finds it.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int ParseCheckOptions(int argc, char** argv, CheckOptions& options) {
  // Silences getopt's own messages, so that a wrong option is reported once, by Usage.
  opterr = 0;
  // getopt keeps its place in a global, so it is set back to the first argument before each parse.
  optind = 1;
  // The leading ':' in the option string makes a missing value come back as ':' instead of '?',
  // which lets TakeOption tell the two apart.
  for (int code; (code = getopt_long(argc, argv, ":h", kLongOptions, nullptr)) != -1;) {
    // For an unknown short option optopt holds its character; for an unknown long one it is 0.
    const bool unknown_short = code == '?' && optopt > 0 && optopt < 256;
    // A short option may stand inside a word that getopt has not yet left: for -xy, optind is
    // still 1 at the x, and argv[optind - 1] would be the program's name. Hence the character
    // itself is used. For a long option the word just passed is the right one.
    const std::string given =
        unknown_short ? std::string("-") + static_cast<char>(optopt) : std::string(argv[std::min(optind, argc) - 1]);
    // The first option that ends the run wins: --help before a wrong option prints the help and
    // gives 0.
    if (const int status = TakeOption(code, optarg, given.c_str(), options); status >= 0) return status;
  }
  // GNU getopt_long moves the words that are no options to the end, so files may also stand before
  // or between options.
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
  return CheckCombination(options);
}

}  // namespace greetpad
