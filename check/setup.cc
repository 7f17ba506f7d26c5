/*
 * Parses the login snippet's defaults text, resolves its choice against the table of profiles, and
 * words what is wrong as findings of a report. ParseDefaults splits the text into lines and
 * TakeValue judges what follows "="; a refused line is kept with its reason, which CheckDefaults
 * later reports beside a bad choice or data directory. Access takes a separate path: MendOfAccess
 * decides whether a path needs mending, and AddAccessFindings reports it once across calls through
 * the caller's list.
 */
#include "check/setup.h"

#include <algorithm>
#include <cctype>

#include "check/encoding.h"
#include "platform/text.h"

namespace greetpad {
namespace {

std::string ChoiceList() {
  std::string names = "none, weekday";
  for (const VariantProfile* profile : kAllProfiles) {
    names += ", " + std::string(profile->ProgramName.substr(std::string_view("greetpad-").size()));
  }
  return names;
}

// The words of a text, split at blanks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; (at = text.find_first_not_of(" \t", at)) != std::string_view::npos;) {
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

constexpr std::string_view kBlanks = " \t";
// Outside quotes these would mean something to a shell: a line that holds
// one is no assignment the login takes.
constexpr std::string_view kShellCharacters = "\"'\\$`;&|<>()";

std::string_view WithoutLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// A blank before "=" stays in the key and fails here, so "GREETPAD =x" is no assignment. The casts
// keep a byte above 0x7F from reaching the ctype calls as a negative number, which they do not
// allow.
bool IsShellName(std::string_view key) {
  const auto name_character = [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)); };
  return !key.empty() && !std::isdigit(static_cast<unsigned char>(key.front())) &&
         std::all_of(key.begin(), key.end(), name_character);
}

// The value of `rest` (what follows "="), or why the line is passed over.
bool TakeValue(std::string_view rest, std::string& value, std::string& why) {
  std::string_view after;
  // An opening quote without its pair falls through to the next branch, which refuses it as a
  // shell character. With a pair, `"a b" # c` gives the value `a b` and leaves ` # c` to be judged
  // below.
  if (rest.size() >= 2 && (rest.front() == '"' || rest.front() == '\'') &&
      rest.find(rest.front(), 1) != std::string_view::npos) {
    const std::size_t close = rest.find(rest.front(), 1);
    value = std::string(rest.substr(1, close - 1));
    after = rest.substr(close + 1);
  } else if (rest.find_first_of(kShellCharacters) != std::string_view::npos) {
    why = "a quote without its pair, or one of \\ $ ` ; & | < > ( ) outside quotes";
    return false;
  } else {
    // An unquoted value ends at the first blank, so "a#b" is kept whole; nothing after "=" is
    // accepted as an empty value.
    value = std::string(rest.substr(0, std::min(rest.find_first_of(kBlanks), rest.size())));
    after = rest.substr(value.size());
  }
  // Only a quoted value can fail here, as an unquoted one stops at a blank or at the end. `"a"#b`
  // is refused too: "#" starts a comment only after a blank.
  if (!after.empty() && kBlanks.find(after.front()) == std::string_view::npos) {
    why = "more after the closing quote";
    return false;
  }
  after = WithoutLeadingBlanks(after);
  if (!after.empty() && after.front() != '#') {
    why = "more than one word after \"=\" (a value with blanks goes in quotes)";
    return false;
  }
  return true;
}

}  // namespace

DefaultsFile ParseDefaults(std::string_view text) {
  DefaultsFile defaults;
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // The CR goes first, since kBlanks does not hold it and it would shield the blanks before it
    // from the stripping.
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = StripBlanks(line, kBlanks);
    if (line.empty() || line.front() == '#') continue;
    // "export" is a prefix only with a blank after it: "export=1" keeps it as the key. The size
    // test guards line[6].
    if (line.starts_with("export") && line.size() > 6 && kBlanks.find(line[6]) != std::string_view::npos) {
      line = WithoutLeadingBlanks(line.substr(6));
    }
    const std::size_t equals = line.find('=');
    const std::string_view key = line.substr(0, equals);
    if (equals == std::string_view::npos || !IsShellName(key)) {
      defaults.passed_over.push_back({number, false, "not a KEY=value line (blanks around \"=\" make none)"});
      continue;
    }
    std::string value, why;
    if (!TakeValue(line.substr(equals + 1), value, why)) {
      defaults.passed_over.push_back({number, false, std::string(key) + "=: " + why});
      continue;
    }
    // Value and line number change together, so a finding points at the last line that set the
    // key; a line refused above leaves an earlier setting in place.
    if (key == "GREETPAD") {
      defaults.program = value, defaults.program_line = number;
    } else if (key == "GREETPAD_DATA") {
      defaults.data = value, defaults.data_line = number;
    } else {
      defaults.passed_over.push_back({number, true, std::string(key) + " is not read by the login, which reads GREETPAD and GREETPAD_DATA alone"});
    }
  }
  return defaults;
}

bool ProgramsChosen(std::string_view choice, std::string_view rotation, std::vector<const VariantProfile*>& chosen) {
  chosen.clear();
  if (choice == "none") return true;
  for (std::string_view name : Words(choice == "weekday" ? rotation : choice)) {
    const VariantProfile* found = nullptr;
    for (const VariantProfile* profile : kAllProfiles) {
      if (profile->ProgramName == "greetpad-" + std::string(name)) found = profile;
    }
    // On false, `chosen` may still hold the programs found before the unknown name.
    if (found == nullptr) return false;
    chosen.push_back(found);
  }
  // An empty list is a valid choice only for "none": an empty choice, or "weekday" with a blank
  // rotation, gives false.
  return !chosen.empty();
}

// An empty result is also how AccessProblem learns that nothing is wrong, so a further test added
// here needs its own clause in the sentence built there.
std::string MendOfAccess(std::string_view path, const FileAccess& access, std::uint32_t user, bool directory) {
  const std::string quoted = QuotedForTerminal(path, false);
  std::string mend;
  if (OwnedByAnother(access, user)) mend = "chown root " + quoted;
  if (!OthersWhoMayWrite(access, directory).empty()) mend += (mend.empty() ? "" : " and ") + ("chmod go-w " + quoted);
  return mend;
}

namespace {

std::string UidText(const PathAccess& path) { return "uid " + std::to_string(path.access.owner); }

// The owner by name where the user database has one, else by number.
std::string OwnerName(const PathAccess& path) {
  return path.owner_name.empty() ? UidText(path) : QuotedForTerminal(path.owner_name, false);
}

std::string OwnerText(const PathAccess& path) {
  return path.owner_name.empty() ? UidText(path) : OwnerName(path) + " (" + UidText(path) + ")";
}

std::string AccessProblem(const PathAccess& path, std::uint32_t user) {
  const std::string mend = MendOfAccess(path.path, path.access, user, path.directory);
  if (mend.empty()) return "";
  const std::string what = std::string(path.directory ? "the directory " : "") + QuotedForTerminal(path.path, false);
  const std::string writers = OthersWhoMayWrite(path.access, path.directory);
  std::string why;
  if (OwnedByAnother(path.access, user)) why = "is owned by " + OwnerText(path) + ", neither root nor you";
  if (!writers.empty()) why += (why.empty() ? "is" : ", and is") + (" writable by " + writers);
  return what + " " + why + " (owner " + OwnerName(path) + ", mode " + ModeText(path.access.mode) +
         "): whoever else can write it changes what every login shows; mend: " + mend;
}

}  // namespace

void AddAccessFindings(FileReport& report, const std::vector<PathAccess>& along, std::uint32_t user,
                       std::vector<std::string>& reported) {
  for (const PathAccess& path : along) {
    // Paths are compared as text, so a directory above several files is reported once, in the
    // first report that meets it, provided the caller passes the same list each time.
    if (std::find(reported.begin(), reported.end(), path.path) != reported.end()) continue;
    const std::string problem = AccessProblem(path, user);
    if (problem.empty()) continue;
    reported.push_back(path.path);
    report.AddFinding(0, Severity::kError, "access", problem);
  }
}

FileReport CheckDefaults(std::string_view name, const DefaultsFile& defaults, std::string_view rotation,
                         bool data_is_directory) {
  FileReport report;
  report.file = name;
  report.what = "the login snippet's defaults";
  for (const DefaultsFile::PassedOver& line : defaults.passed_over) {
    report.AddFinding(line.line, line.other_key ? Severity::kWarning : Severity::kError,
                      line.other_key ? "other-key" : "passed-over",
                      (line.other_key ? "" : "the login passes over this line, which is read as data and never run: ") +
                          Utf8ForTerminal(line.why));
  }
  std::vector<const VariantProfile*> chosen;
  // The default "none" passes, so a refused choice was set by some line and program_line is not 0.
  // "weekday" fails here as well when the rotation holds an unknown name.
  if (!ProgramsChosen(defaults.program, rotation, chosen)) {
    report.AddFinding(defaults.program_line, Severity::kError, "choice",
                      "GREETPAD=" + QuotedForTerminal(defaults.program, false) +
                          " names no program, so no login runs one; the choices are " + ChoiceList());
  }
  // An empty value counts as not set, whatever `data_is_directory` says.
  if (!defaults.data.empty() && !data_is_directory) {
    report.AddFinding(defaults.data_line, Severity::kError, "data",
                      "GREETPAD_DATA=" + QuotedForTerminal(defaults.data, false) +
                          " is not a directory, so the snippet runs no program");
  }
  report.facts = "GREETPAD=" + QuotedForTerminal(defaults.program, false);
  return report;
}

}  // namespace greetpad
