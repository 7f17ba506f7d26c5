// The profiles of one source kind, for tests and fuzz targets that take
// every program of a kind.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile.h"

namespace greetpad {

// In the order of kAllProfiles.
inline std::vector<const VariantProfile*> ProfilesOf(DailySource kind) {
  std::vector<const VariantProfile*> chosen;
  for (const VariantProfile* profile : kAllProfiles) {
    if (profile->SourceKind == kind) chosen.push_back(profile);
  }
  return chosen;
}

namespace testing {

// The program's name as its greetpad.conf keys begin: QUOTE for greetpad-quote.
inline std::string SettingsName(const VariantProfile& profile) {
  std::string name(profile.ProgramName.substr(std::string_view("greetpad-").size()));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace testing
}  // namespace greetpad
