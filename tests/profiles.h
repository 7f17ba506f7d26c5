// The profiles of one source kind, for tests and fuzz targets that take
// every program of a kind.
#pragma once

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

}  // namespace greetpad
