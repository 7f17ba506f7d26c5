// A site's own texts and counts at run time: greetpad.conf in the data
// directory, over the values the build was given, over the profiles' own.
//
// greetpad.conf is UTF-8 text, a setting a line: `KEY = value`, the blanks
// around "=" and at the ends of the value dropped (a value in double quotes
// keeps those inside them); "#" comment lines and
// blank lines are passed over. A line that cannot be taken (no "=", an
// unknown key, a value that breaks its rule) sets nothing and is kept as a
// problem for the checker: a run never tells its users about it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile.h"
#include "platform/machine.h"

namespace greetpad {

inline constexpr std::string_view kSiteConfName = "greetpad.conf";
// A larger greetpad.conf is not read at all.
inline constexpr std::size_t kLargestSiteConf = 64 * 1024;

struct SettingProblem {
  std::size_t line;
  bool unknown_key;  // a key no program reads, rather than a bad value
  std::string message;
  std::size_t column = 1;  // of what it is about, in characters
  bool warning = false;    // what it is about is taken as written
};

// What greetpad.conf sets, as composed UTF-8.
struct SiteConf {
  std::map<std::string, std::string, std::less<>> texts;
  std::map<std::string, std::uint16_t, std::less<>> counts;
  std::optional<std::vector<std::string>> notice_lines;  // set only when every NOTICE line is good
  std::vector<SettingProblem> problems;
  std::size_t settings = 0;  // the lines that were taken
  // Why none of the file was taken, though it is there and read: someone
  // besides root and the user could have written it.
  std::string not_taken;
  FileAccess access;  // as the file was read
};

// Who besides a file's owner may write it, as "group", "others" or "group
// and others"; empty for no one. A directory's sticky bit keeps others
// from replacing what is in it, so a sticky directory counts as written by
// its owner alone.
std::string OthersWhoMayWrite(const FileAccess& access, bool directory);
// Whether a file's owner is another user than root and `user`.
constexpr bool OwnedByAnother(const FileAccess& access, std::uint32_t user) {
  return access.owner != 0 && access.owner != user;
}
// Permission bits as chmod takes them, such as "0644".
std::string ModeText(std::uint32_t mode);
// Why a settings file is not to be taken by `user`: owned by another user
// than root and `user`, or writable by others; empty when it may be.
std::string WhyNotTaken(const FileAccess& access, std::uint32_t user);

// Whether an unknown key's problem names the nearest known key: the checker
// shows it; a run shows no problem, and works none out.
enum class KeyHints { kNone, kNearest };

SiteConf ParseSiteConf(std::string_view bytes, KeyHints hints = KeyHints::kNone);

// Reads `name` through `files` and parses it. A file that is not there, or
// cannot be read, or is larger than kLargestSiteConf, sets nothing; `error`
// (if given) tells why, and is 0 when the file is there and read. Nor does
// a file that the user of `files` may not take (`not_taken` says why; its
// problems are still told).
SiteConf ReadSiteConf(Files& files, std::string_view name, FileError* error = nullptr,
                      KeyHints hints = KeyHints::kNone);

// The key of a record-file program's count, such as QUOTE_COUNT; empty for
// a program that draws no records.
std::string CountSettingOf(const VariantProfile& profile);

// greetpad.conf as installed: what each setting does, and every setting with
// the value it has without the file, commented out.
std::string SampleSiteConf();

// Every key a program reads, and the one nearest to an unknown key.
std::vector<std::string> KnownSettings();
std::string NearestSetting(std::string_view key);

// The values a run takes: greetpad.conf's, then the build's, then the
// profile's own. The views it hands out live as long as it does.
class SiteSettings {
 public:
  explicit SiteSettings(SiteConf conf = {}) : conf_(std::move(conf)) {}

  std::string_view CompanyName() const;
  std::vector<std::string_view> NoticeLines() const;
  // The profile with the site's slogan, header and count.
  VariantProfile ForProgram(const VariantProfile& profile) const;

 private:
  std::optional<std::string_view> Text(std::string_view key) const;
  std::optional<std::string_view> SloganLine(const VariantProfile& profile, const char* line) const;
  std::optional<std::uint16_t> Count(std::string_view key) const;

  SiteConf conf_;
};

}  // namespace greetpad
