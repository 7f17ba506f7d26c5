// The programs there are: the profiles, the build's list of programs and
// what each program brings with it (its manual page, its sample file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "core/profile.h"
#include "core/site_settings.h"
#include "tests/profiles.h"

namespace greetpad {
namespace {

// False for a missing path and for a directory; stat follows links, so a link to a regular file
// counts.
bool FileExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Comparing whole sets catches a program missing on either side. The build's list holds the names
// without their "greetpad-" prefix, parted by white space.
TEST(Programs, TheProfilesAreTheProgramsTheBuildLists) {
  std::set<std::string> built;
  std::istringstream names(GREETPAD_PROGRAM_NAMES);
  for (std::string name; names >> name;) built.insert("greetpad-" + name);
  std::set<std::string> profiled;
  for (const VariantProfile* profile : kAllProfiles) profiled.insert(std::string(profile->ProgramName));
  EXPECT_EQ(profiled, built);
  // A set drops duplicates, so its size equals the array's only if every name is different.
  EXPECT_EQ(profiled.size(), std::size(kAllProfiles));  // no name twice
}

TEST(Programs, EachHasItsManualPageAndItsSampleFile) {
  std::set<std::string_view> data_files;
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    EXPECT_TRUE(FileExists(std::string(GREETPAD_MAN_DIR) + "/" + name + ".1")) << name;
    // Holds in both directions: a kind that reads a file must name one, and a kind that reads none
    // must leave the name empty.
    EXPECT_EQ(ReadsDataFile(profile->SourceKind), !profile->DataFileName.empty()) << name;
    if (profile->DataFileName.empty()) continue;
    // insert reports false in `second` when an earlier profile has already named the file.
    EXPECT_TRUE(data_files.insert(profile->DataFileName).second) << name << " shares its file";
    EXPECT_TRUE(FileExists(std::string(GREETPAD_EXAMPLES_DIR) + "/" + std::string(profile->DataFileName))) << name;
  }
}

// Zero to twelve come out as words and larger counts as digits: 12 gives "twelve", 13 gives "13".
std::string CountWord(std::size_t count) {
  static const char* const kWords[] = {"no", "one", "two", "three", "four", "five", "six", "seven",
                                       "eight", "nine", "ten", "eleven", "twelve"};
  return count < std::size(kWords) ? kWords[count] : std::to_string(count);
}

// A file that cannot be opened reads as "", so a search in it finds nothing.
std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// What a program's manual page says it shows: its NAME line's summary.
std::string ManualSummary(const std::string& program) {
  std::string page = Slurp(std::string(GREETPAD_MAN_DIR) + "/" + program + ".1");
  std::string escaped = program;
  // The page writes the name's hyphen with a backslash, so greetpad-quote is looked for as
  // greetpad\-quote.
  escaped.insert(std::string_view("greetpad").size(), "\\");
  const std::size_t at = page.find(escaped + " \\- ");
  if (at == std::string::npos) return "(no NAME line)";
  // The 4 is the length of the separator after the name: blank, backslash, hyphen, blank. The
  // summary runs from there to the end of the line.
  std::string summary = page.substr(at + escaped.size() + 4, page.find('\n', at) - at - escaped.size() - 4);
  // Drops the backslash and keeps the hyphen. Each turn removes one match, so the loop ends.
  for (std::size_t dash; (dash = summary.find("\\-")) != std::string::npos;) summary.erase(dash, 1);
  return summary;
}

// The README's table of programs, made from the profiles and the pages.
std::string ProgramTable() {
  // ReadmeOfTheProfiles and the README test search for this same header line, so a change here has
  // to be made there too.
  std::string table = "| program | shows | reads |\n|---|---|---|\n";
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    const std::string reads = profile->DataFileName.empty() ? "nothing" : std::string(profile->DataFileName);
    table += "| " + name + " | " + ManualSummary(name) + " | " + reads + " |\n";
  }
  return table;
}

// The README as the profiles make it: its table of programs, and the count
// wherever it says how many programs there are.
std::string ReadmeOfTheProfiles(std::string readme) {
  const std::size_t from = readme.find("| program | shows | reads |\n");
  // The table ends at the first blank line after its header. `to` is the newline of the last row,
  // which the new table brings itself; the one after it stays, and so does the blank line.
  const std::size_t to = readme.find("\n\n", from);
  if (from != std::string::npos && to != std::string::npos) readme.replace(from, to + 1 - from, ProgramTable());
  // Takes a count in words or in digits, as CountWord writes either: with 13 profiles "all twelve
  // programs" becomes "all 13 programs". The blank after $1 keeps such digits out of the group's
  // number.
  static const std::regex counted(R"((family of|all) [a-z0-9]+ (small|programs))");
  return std::regex_replace(readme, counted, "$1 " + CountWord(std::size(kAllProfiles)) + " $2");
}

// After a program is added, scripts/update-golden writes the README anew.
TEST(Programs, TheReadmeTableAndCountAreTheProfiles) {
  const std::string readme = Slurp(GREETPAD_README);
  // Without its header the table would be left as it is and the comparison below would pass over
  // it, so that is a failure of its own.
  ASSERT_NE(readme.find("| program | shows | reads |\n"), std::string::npos);
  const std::string expected = ReadmeOfTheProfiles(readme);
  if (std::getenv("GREETPAD_UPDATE_GOLDEN") != nullptr && expected != readme) {
    // The new text is made from the README itself, so all but the table and the counts is written
    // back unchanged.
    std::ofstream(GREETPAD_README, std::ios::binary) << expected;
    return;
  }
  // Comparing inside EXPECT_TRUE keeps two whole READMEs out of the failure message; the table
  // alone is printed.
  EXPECT_TRUE(expected == readme) << "README.md's programs differ from the profiles; scripts/update-golden "
                                     "writes them anew. The table should read:\n"
                                  << ProgramTable();
}

// Each program's page names every greetpad.conf key the program takes.
TEST(Programs, EachPageNamesItsSettings) {
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    const std::string page = Slurp(std::string(GREETPAD_MAN_DIR) + "/" + name + ".1");
    // Every page must name these four; the keys added below depend on what the profile has. An
    // empty setting name adds nothing to look for.
    std::vector<std::string> keys{std::string(profile->HeaderSetting), std::string(profile->SloganSetting) + "_1",
                                  std::string(profile->SloganSetting) + "_2", "OPENING"};
    if (!profile->SharedSloganSetting.empty()) keys.push_back(std::string(profile->SharedSloganSetting) + "_1");
    if (!profile->NoneSetting.empty()) keys.emplace_back(profile->NoneSetting);
    if (const std::string count = CountSettingOf(*profile); !count.empty()) keys.push_back(count);
    if (profile->ISTRIVIA) keys.emplace_back("ANSWER_PROMPT");
    if (profile->SOUND) keys.emplace_back("SOUND");
    // A plain search through the page's source, so the key must stand there unbroken by markup.
    for (const std::string& key : keys) EXPECT_NE(page.find(key), std::string::npos) << name << " names no " << key;
  }
}

// The kinds must split the profiles completely: each list is of its own kind, and the sizes add up
// to all profiles. A profile of a kind not listed here would leave the total short.
TEST(Programs, ProfilesOfAKindAreExactlyThoseOfThatKind) {
  std::size_t total = 0;
  for (DailySource kind : {DailySource::RecordFile, DailySource::DatedFile, DailySource::FixedNotice}) {
    const std::vector<const VariantProfile*> chosen = ProfilesOf(kind);
    EXPECT_FALSE(chosen.empty());
    for (const VariantProfile* profile : chosen) EXPECT_EQ(profile->SourceKind, kind);
    total += chosen.size();
  }
  EXPECT_EQ(total, std::size(kAllProfiles));
}

}  // namespace
}  // namespace greetpad
