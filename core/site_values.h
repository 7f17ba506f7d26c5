// The values a site may set, and the rules every one of them must meet,
// wherever it is set: in greetpad.conf at run time or as a build setting.
// Depends on nothing above platform/ (cp437, unicode), so that the build's own tool
// applies the same rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace greetpad {

namespace site_limits {
constexpr std::size_t kCompanyName = 48;  // the plate's text area
constexpr std::size_t kSloganLine = 78;   // the banner's text area
constexpr std::size_t kNoticeTitle = 76;
constexpr std::size_t kNoticeLine = 72;
constexpr std::size_t kNoticeLines = 6;
constexpr long kLeastCount = 1, kMostCount = 32767;
}  // namespace site_limits

// A text value (UTF-8, composed), or what keeps it from being one.
struct TextValue {
  std::string bytes;
  std::string problem;  // empty when the value can be used
};
// UTF-8 without control characters, at most `longest` cells wide (a wide
// character is two).
TextValue SiteText(std::string_view utf8, std::size_t longest);

struct CountValue {
  std::uint16_t count = 0;
  std::string problem;
};
// Decimal digits from site_limits::kLeastCount to kMostCount.
CountValue SiteCount(std::string_view text);

}  // namespace greetpad
