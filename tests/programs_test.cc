// The programs there are: the profiles, the build's list of programs and
// what each program brings with it (its manual page, its sample file).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "core/profile.h"
#include "tests/profiles.h"

namespace greetpad {
namespace {

bool FileExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

TEST(Programs, TheProfilesAreTheProgramsTheBuildLists) {
  std::set<std::string> built;
  std::istringstream names(GREETPAD_PROGRAM_NAMES);
  for (std::string name; names >> name;) built.insert("greetpad-" + name);
  std::set<std::string> profiled;
  for (const VariantProfile* profile : kAllProfiles) profiled.insert(std::string(profile->ProgramName));
  EXPECT_EQ(profiled, built);
  EXPECT_EQ(profiled.size(), std::size(kAllProfiles));  // no name twice
}

TEST(Programs, EachHasItsManualPageAndItsSampleFile) {
  std::set<std::string_view> data_files;
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string name(profile->ProgramName);
    EXPECT_TRUE(FileExists(std::string(GREETPAD_MAN_DIR) + "/" + name + ".1")) << name;
    EXPECT_EQ(ReadsDataFile(profile->SourceKind), !profile->DataFileName.empty()) << name;
    if (profile->DataFileName.empty()) continue;
    EXPECT_TRUE(data_files.insert(profile->DataFileName).second) << name << " shares its file";
    EXPECT_TRUE(FileExists(std::string(GREETPAD_EXAMPLES_DIR) + "/" + std::string(profile->DataFileName))) << name;
  }
}

std::string CountWord(std::size_t count) {
  static const char* const kWords[] = {"no", "one", "two", "three", "four", "five", "six", "seven",
                                       "eight", "nine", "ten", "eleven", "twelve"};
  return count < std::size(kWords) ? kWords[count] : std::to_string(count);
}

// The README's table of programs and the count it gives are the profiles'.
TEST(Programs, TheReadmeTableAndCountAreTheProfiles) {
  std::ifstream readme(GREETPAD_README);
  std::stringstream text;
  text << readme.rdbuf();
  const std::string content = text.str();
  std::map<std::string, std::string> listed;  // program -> what it reads
  const std::regex row(R"(^\| (greetpad-[a-z0-9]+) \| [^|]+ \| ([A-Z0-9]+\.TXT|nothing) \|$)");
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, row)) listed[match[1]] = match[2];
  }
  std::map<std::string, std::string> profiled;
  for (const VariantProfile* profile : kAllProfiles) {
    profiled[std::string(profile->ProgramName)] =
        profile->DataFileName.empty() ? "nothing" : std::string(profile->DataFileName);
  }
  EXPECT_EQ(listed, profiled);
  const std::string count = CountWord(std::size(kAllProfiles));
  EXPECT_NE(content.find("a family of " + count + " small"), std::string::npos) << count;
  const std::regex counted(R"((?:family of|all) ([a-z]+) (?:small|programs))");
  for (auto it = std::sregex_iterator(content.begin(), content.end(), counted); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ((*it)[1], count) << (*it)[0];
  }
}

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
