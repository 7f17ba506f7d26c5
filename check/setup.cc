#include "check/setup.h"

#include <algorithm>

#include "check/encoding.h"
#include "platform/text.h"

namespace greetpad {
namespace {

std::string_view Trimmed(std::string_view text) { return StripBlanks(text, " \t\r"); }

// A shell word in one pair of quotes, or none.
std::string Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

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

}  // namespace

DefaultsFile ParseDefaults(std::string_view text) {
  DefaultsFile defaults;
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view assignment = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (assignment.starts_with("export ")) assignment = Trimmed(assignment.substr(7));
    const std::size_t equals = assignment.find('=');
    if (assignment.empty() || assignment.front() == '#' || equals == std::string_view::npos) continue;
    const std::string_view key = assignment.substr(0, equals);
    const std::string value = Unquoted(Trimmed(assignment.substr(equals + 1)));
    if (key == "GREETPAD") defaults.program = value, defaults.program_line = number;
    if (key == "GREETPAD_DATA") defaults.data = value, defaults.data_line = number;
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
    if (found == nullptr) return false;
    chosen.push_back(found);
  }
  return !chosen.empty();
}

std::string MendOfAccess(std::string_view path, const FileAccess& access, std::uint32_t user, bool directory) {
  const std::string quoted = QuotedForTerminal(path, false);
  std::string mend;
  if (access.owner != 0 && access.owner != user) mend = "chown root " + quoted;
  if (!OthersWhoMayWrite(access, directory).empty()) mend += (mend.empty() ? "" : " and ") + ("chmod go-w " + quoted);
  return mend;
}

namespace {

std::string OwnerText(const PathAccess& path) {
  const std::string uid = "uid " + std::to_string(path.access.owner);
  return path.owner_name.empty() ? uid : QuotedForTerminal(path.owner_name, false) + " (" + uid + ")";
}

std::string AccessProblem(const PathAccess& path, std::uint32_t user) {
  const std::string mend = MendOfAccess(path.path, path.access, user, path.directory);
  if (mend.empty()) return "";
  const std::string what = std::string(path.directory ? "the directory " : "") + QuotedForTerminal(path.path, false);
  const std::string writers = OthersWhoMayWrite(path.access, path.directory);
  std::string why;
  if (path.access.owner != 0 && path.access.owner != user) why = "is owned by " + OwnerText(path) + ", neither root nor you";
  if (!writers.empty()) why += (why.empty() ? "is" : ", and is") + (" writable by " + writers);
  const std::string owner = path.owner_name.empty() ? "uid " + std::to_string(path.access.owner) : path.owner_name;
  return what + " " + why + " (owner " + QuotedForTerminal(owner, false) + ", mode " + ModeText(path.access.mode) +
         "): whoever else can write it changes what every login shows; mend: " + mend;
}

}  // namespace

void AddAccessFindings(FileReport& report, const std::vector<PathAccess>& along, std::uint32_t user,
                       std::vector<std::string>& reported) {
  for (const PathAccess& path : along) {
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
  std::vector<const VariantProfile*> chosen;
  if (!ProgramsChosen(defaults.program, rotation, chosen)) {
    report.AddFinding(defaults.program_line, Severity::kError, "choice",
                      "GREETPAD=" + QuotedForTerminal(defaults.program, false) +
                          " names no program, so no login runs one; the choices are " + ChoiceList());
  }
  if (!defaults.data.empty() && !data_is_directory) {
    report.AddFinding(defaults.data_line, Severity::kError, "data",
                      "GREETPAD_DATA=" + QuotedForTerminal(defaults.data, false) +
                          " is not a directory, so the snippet runs no program");
  }
  report.facts = "GREETPAD=" + QuotedForTerminal(defaults.program, false);
  return report;
}

}  // namespace greetpad
