// The programs there are: the profiles, the build's list of programs and
// what each program brings with it (its manual page, its sample file).
#include <gtest/gtest.h>

#include <algorithm>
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
