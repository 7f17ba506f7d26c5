/*
 * Turns the bytes of a settings file into checked values and a list of problems, lays those values
 * over the built and the profiles' own, and writes a commented sample of the settings.
 * ReadSiteConf reads the file, ParseSiteConf sends its lines through one ConfParser, and the
 * SiteConf that comes out is what SiteSettings looks in first. Most keys come from the fields of
 * kAllProfiles, which the parser, the key hints and the sample all walk. Owner and mode are judged
 * after parsing, so a refused file still yields its problems but none of its values.
 */
#include "core/site_settings.h"

#include <algorithm>
#include <memory>

#include "core/site.h"
#include "core/site_values.h"
#include "platform/cp437.h"
#include "platform/toolkit/text_file.h"

namespace greetpad {
namespace {

constexpr std::string_view kCompanyNameKey = "COMPANY_NAME", kNoticeKey = "NOTICE", kAnswerPromptKey = "ANSWER_PROMPT";

// Settings that take one of a few words: the first is the programs' own.
struct ChoiceSetting {
  std::string_view key;
  std::string_view words[2];
};
// ForProgram acts on the second words alone, "instant" and "off"; the first words leave the
// profile's values as they are.
constexpr ChoiceSetting kChoiceSettings[] = {{"OPENING", {"animated", "instant"}}, {"SOUND", {"on", "off"}}};

// Null means the key is no choice setting, and TakeLine goes on to try it as a text key.
const ChoiceSetting* ChoiceSettingOf(std::string_view key) {
  for (const ChoiceSetting& setting : kChoiceSettings) {
    if (setting.key == key) return &setting;
  }
  return nullptr;
}

// Changes ASCII letters only, whatever the locale, and is constexpr because the build-time check
// below calls it.
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Every count set at build is the count of a program that draws records.
constexpr bool BuiltCountsAreForRecordPrograms() {
  for (const site::BuiltSetting& setting : site::kBuiltSettings) {
    if (!setting.key.ends_with("_COUNT")) continue;
    bool found = false;
    for (const VariantProfile* profile : kAllProfiles) {
      // Cuts nine characters unseen, so each ProgramName has to begin with "greetpad-".
      const std::string_view name = profile->ProgramName.substr(std::string_view("greetpad-").size());
      // 6 is the length of "_COUNT": QUOTE_COUNT leaves the stem QUOTE.
      const std::string_view stem = setting.key.substr(0, setting.key.size() - 6);
      bool same = name.size() == stem.size();
      // Unequal lengths have already made `same` false, so the index cannot run past the stem.
      for (std::size_t i = 0; same && i < name.size(); ++i) same = Upper(name[i]) == stem[i];
      found = found || (same && profile->SourceKind == DailySource::RecordFile);
    }
    if (!found) return false;
  }
  return true;
}
// Stops the build on such a key, which no lookup by CountSettingOf would ever ask for.
static_assert(BuiltCountsAreForRecordPrograms(), "a GREETPAD_NAME_COUNT names no program that draws records");

// An empty slogan is refused first, since every key starts with the empty string. The exact length
// leaves room for the suffix alone: with BIBLE_SLOGAN, the key BIBLE_SLOGAN_1 passes and
// BIBLE_SLOGAN_10 does not.
bool IsSloganLineKey(std::string_view key, std::string_view slogan) {
  return !slogan.empty() && key.size() == slogan.size() + 2 && key.starts_with(slogan) &&
         (key.ends_with("_1") || key.ends_with("_2"));
}

// The longest value of each text key.
std::optional<std::size_t> LongestText(std::string_view key) {
  if (key == kCompanyNameKey) return site_limits::kCompanyName;
  if (key == kNoticeKey || key == kAnswerPromptKey) return site_limits::kNoticeLine;
  for (const VariantProfile* profile : kAllProfiles) {
    // A line such as "= x" has an empty key, which would match a profile's empty setting without
    // the first test.
    if (!profile->HeaderSetting.empty() && key == profile->HeaderSetting) return site_limits::kNoticeTitle;
    if (!profile->NoneSetting.empty() && key == profile->NoneSetting) return profile->ItemLineLimit;
    if (IsSloganLineKey(key, profile->SloganSetting) || IsSloganLineKey(key, profile->SharedSloganSetting)) {
      return site_limits::kSloganLine;
    }
  }
  // No value here is what makes TakeLine report the key as unknown.
  return std::nullopt;
}

bool IsCountKey(std::string_view key) {
  for (const VariantProfile* profile : kAllProfiles) {
    // CountSettingOf gives "" for a program without records, so an empty key has to be kept from
    // matching it.
    if (key == CountSettingOf(*profile) && !key.empty()) return true;
  }
  return false;
}

// A value in double quotes keeps the blanks at its ends, as a title
// padded in its frame needs.
std::string_view Unquoted(std::string_view value) {
  // The length test keeps a lone quote from serving as both ends. Only the outer pair goes, so ""
  // in the file becomes an empty value.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

// Counts the fewest single-character insertions, deletions and replacements that turn `a` into
// `b`, keeping one row of the table. For "A" and "AB" the row goes from 0 1 2 to 1 0 1, and its
// last cell, 1, is the distance.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before the cell is overwritten, because the next column needs the old value as its
      // diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Holds the state of one parse: the result so far, the notice lines and where each key was first
// set. Parse moves the result out at its end, so a parser serves for one file only.
class ConfParser {
 public:
  explicit ConfParser(KeyHints hints) : hints_(hints) {}

  SiteConf Parse(std::string_view bytes) {
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first line's key.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // A line ends at LF, CR LF or CR alone, as editors of every system save it.
    for (std::size_t number = 1; !bytes.empty(); ++number) {
      const std::size_t end = bytes.find_first_of("\r\n");
      const std::string_view line = bytes.substr(0, end);
      std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
      // CR LF is passed as one line end; taken as two, it would add an empty line and put every
      // later line number off.
      if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
      bytes.remove_prefix(next);
      TakeLine(number, line);
    }
    // With no notice line taken the optional stays unset, which is how NoticeLines() knows to show
    // the built-in ones.
    if (!notice_.empty()) conf_.notice_lines = notice_;
    return std::move(conf_);
  }

 private:
  // The column keeps its default of 1, as these problems concern the whole line. The callers
  // return this void call to leave at once, before anything is stored.
  void Problem(std::size_t line, std::string message, bool unknown_key = false) {
    conf_.problems.push_back({line, unknown_key, std::move(message)});
  }
  // What is taken, though likely not as meant.
  void Warning(std::size_t line, std::string_view text, std::size_t at, std::string message) {
    conf_.problems.push_back({line, false, std::move(message), Column(text, at), true});
  }
  // The column of byte `at` of a line, in characters.
  static std::size_t Column(std::string_view line, std::size_t at) {
    std::size_t characters = 1;
    // Skips UTF-8 continuation bytes, those of the form 10xxxxxx. In "é#" the "#" is at byte 2 but
    // in column 2 counted from 1, since é adds one and not two.
    for (std::size_t i = 0; i < at && i < line.size(); ++i) characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    return characters;
  }

  // A value as administrators write it by mistake: a comment after it, a
  // quote without its pair.
  void WarnAboutValue(std::size_t number, std::string_view line, std::string_view raw_value) {
    // Works only because raw_value is a view into `line`: the distance between their pointers is
    // the value's byte offset.
    const std::size_t from = static_cast<std::size_t>(raw_value.data() - line.data());
    const bool quoted = raw_value.size() >= 2 && raw_value.front() == '"' && raw_value.back() == '"';
    std::size_t comment = raw_value.find('#');
    // A "#" looks like a comment only after a blank. In "A#1 # x" the search passes the first one
    // and stops at the second.
    while (comment != std::string_view::npos && comment > 0 && raw_value[comment - 1] != ' ' &&
           raw_value[comment - 1] != '\t') {
      comment = raw_value.find('#', comment + 1);
    }
    if (!quoted && comment != std::string_view::npos && comment > 0) {
      Warning(number, line, from + comment,
              "a comment after a value is part of the value: move it to a line of its own");
    }
    const std::size_t quotes = static_cast<std::size_t>(std::count(raw_value.begin(), raw_value.end(), '"'));
    // Quotes paired inside the text pass, as in: say "hi" now. An odd count, or a quote at just
    // one end of the value, brings the warning.
    if (!quoted && quotes > 0 && (raw_value.front() == '"' || raw_value.back() == '"' || quotes % 2 == 1)) {
      Warning(number, line, from + raw_value.find('"'),
              "a double quote without its pair is part of the value; a value in quotes begins and ends with one");
    }
  }

  // The same key on another line: the last one wins.
  void WarnAboutRepeat(std::size_t number, std::string_view line, const std::string& key) {
    if (key == kNoticeKey) return;  // each NOTICE line is a line of the notice
    // emplace leaves an existing entry alone, so a third setting of a key still names the line of
    // the first.
    const auto [first, inserted] = first_lines_.emplace(key, number);
    if (inserted) return;
    Warning(number, line, static_cast<std::size_t>(line.find(key)),
            key + " is set on line " + std::to_string(first->second) + " and again here: this line, the last, wins");
  }

  // Splits a line into key and value and hands it to the taker for that kind of key. Each taker
  // raises conf_.settings only when it stores something, and that count is how this method learns
  // whether the line was taken.
  void TakeLine(std::size_t number, std::string_view line) {
    const std::string_view text = StripBlanks(line);
    if (text.empty() || text.front() == '#') return;
    // The first "=" divides the line, so a value may hold more of them: "NOTICE = a=b" has the
    // value "a=b".
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      Problem(number, "no \"=\": a setting is written KEY = value");
      return;
    }
    const std::string key(StripBlanks(text.substr(0, equals)));
    const std::string_view raw_value = StripBlanks(text.substr(equals + 1));
    const std::string_view value = Unquoted(raw_value);
    // Looks at the value before its quotes are removed, since the warnings depend on them.
    if (!raw_value.empty()) WarnAboutValue(number, line, raw_value);
    const std::size_t taken_before = conf_.settings;
    if (IsCountKey(key)) {
      TakeCount(number, key, value);
    } else if (const ChoiceSetting* choice = ChoiceSettingOf(key)) {
      TakeChoice(number, *choice, value);
    } else if (const std::optional<std::size_t> longest = LongestText(key)) {
      TakeText(number, key, value, *longest);
    } else {
      // Worked out only on request, because it measures the key against every known setting.
      const std::string hint = hints_ == KeyHints::kNearest ? "; the nearest known one is " + NearestSetting(key) : "";
      Problem(number, "unknown key \"" + key + "\"" + hint, true);
    }
    // Only a line taken replaces one before it.
    if (conf_.settings > taken_before) WarnAboutRepeat(number, line, key);
  }

  void TakeCount(std::size_t number, const std::string& key, std::string_view value) {
    const CountValue count = SiteCount(value);
    // Returning before the assignment leaves a good value from an earlier line in force.
    if (!count.problem.empty()) return Problem(number, key + ": " + count.problem + "; the setting is not taken");
    conf_.counts[key] = count.count;
    ++conf_.settings;
  }

  void TakeChoice(std::size_t number, const ChoiceSetting& choice, std::string_view value) {
    // The words are compared exactly, so "Off" is refused where "off" is taken.
    if (value != choice.words[0] && value != choice.words[1]) {
      return Problem(number, std::string(choice.key) + ": \"" + std::string(value) + "\" is neither " +
                                 std::string(choice.words[0]) + " nor " + std::string(choice.words[1]) +
                                 "; the setting is not taken");
    }
    conf_.texts[std::string(choice.key)] = std::string(value);
    ++conf_.settings;
  }

  void TakeText(std::size_t number, const std::string& key, std::string_view value, std::size_t longest) {
    TextValue text = SiteText(value, longest);
    // An empty text is refused here for the company name alone.
    if (text.problem.empty() && key == kCompanyNameKey && text.bytes.empty()) text.problem = "empty";
    // Comes before the general problem test, because notice lines gather in a list of their own
    // and have their own message.
    if (key == kNoticeKey) return TakeNoticeLine(number, std::move(text));
    if (!text.problem.empty()) return Problem(number, key + ": " + text.problem + "; the setting is not taken");
    conf_.texts[key] = std::move(text.bytes);
    ++conf_.settings;
  }

  // A notice line that cannot be taken is left out alone: the site's other
  // lines still say more than the built-in notice would.
  void TakeNoticeLine(std::size_t number, TextValue text) {
    if (!text.problem.empty()) return Problem(number, "NOTICE: " + text.problem + "; the line is left out");
    // Tested after the line's own problem, so a faulty line does not use up one of the places.
    if (notice_.size() == site_limits::kNoticeLines) {
      return Problem(number, "NOTICE: a line more than the " + std::to_string(site_limits::kNoticeLines) +
                                 " the window shows; the line is left out");
    }
    notice_.push_back(std::move(text.bytes));
    ++conf_.settings;
  }

  KeyHints hints_;
  SiteConf conf_;
  // Kept apart from conf_ until the end, so that the optional there is set only if a line was
  // taken.
  std::vector<std::string> notice_;
  std::map<std::string, std::size_t, std::less<>> first_lines_;  // of each key set
};

}  // namespace

SiteConf ParseSiteConf(std::string_view bytes, KeyHints hints) { return ConfParser(hints).Parse(bytes); }

std::string OthersWhoMayWrite(const FileAccess& access, bool directory) {
  if (directory && (access.mode & 01000) != 0) return "";
  // 020 and 02 are the write bits of group and others: mode 0664 gives "group", 0666 gives "group
  // and others".
  const bool group = (access.mode & 020) != 0, others = (access.mode & 02) != 0;
  return group && others ? "group and others" : group ? "group" : others ? "others" : "";
}

std::string ModeText(std::uint32_t mode) {
  std::string text;
  // Takes three bits at a time from the top, four digits in all. Bits above them are dropped, so
  // 0100644 reads "0644".
  for (int shift = 9; shift >= 0; shift -= 3) text += static_cast<char>('0' + ((mode >> shift) & 07));
  return text;
}

std::string WhyNotTaken(const FileAccess& access, std::uint32_t user) {
  // The owner is judged first, and one reason is enough: a file that fails both tests is reported
  // for its owner.
  if (OwnedByAnother(access, user)) {
    return "it is owned by user " + std::to_string(access.owner) + ", neither root nor the user " + std::to_string(user);
  }
  // Passed as a file and not a directory, so a sticky bit does not excuse it.
  const std::string writers = OthersWhoMayWrite(access, false);
  if (!writers.empty()) return "it is writable by " + writers + " (mode " + ModeText(access.mode) + ")";
  return "";
}

SiteConf ReadSiteConf(Files& files, std::string_view name, FileError* error, KeyHints hints) {
  std::string bytes;
  FileAccess access;
  FileError failure = ReadSmallFile(files, name, kLargestSiteConf, bytes, &access);
  if (failure.number == io_error::kFileTooLarge) failure.reason = "larger than 64 KiB, so none of it is read";
  // Written on success too, so a caller's old error does not linger.
  if (error != nullptr) *error = failure;
  if (failure) return SiteConf{};
  SiteConf conf = ParseSiteConf(bytes, hints);
  conf.access = access;
  conf.not_taken = WhyNotTaken(access, files.User());
  // All three clears belong to this condition. The problems and the count of settings stay for
  // whoever reports on the file.
  if (!conf.not_taken.empty()) conf.texts.clear(), conf.counts.clear(), conf.notice_lines.reset();
  return conf;
}

// A record program named greetpad-quote gets QUOTE_COUNT. The empty result for other kinds is a
// signal that callers test before they use the key.
std::string CountSettingOf(const VariantProfile& profile) {
  if (profile.SourceKind != DailySource::RecordFile) return "";
  std::string key(profile.ProgramName.substr(std::string_view("greetpad-").size()));
  std::transform(key.begin(), key.end(), key.begin(), Upper);
  return key + "_COUNT";
}

// Builds the list from the profiles, so a new profile's keys appear in it unasked. The order
// matters to NearestSetting, which settles ties by it.
std::vector<std::string> KnownSettings() {
  std::vector<std::string> keys{std::string(kCompanyNameKey)};
  for (const VariantProfile* profile : kAllProfiles) {
    for (const std::string_view slogan : {profile->SharedSloganSetting, profile->SloganSetting}) {
      if (slogan.empty()) continue;
      for (const char* line : {"_1", "_2"}) keys.push_back(std::string(slogan) + line);
    }
    if (!profile->HeaderSetting.empty()) keys.emplace_back(profile->HeaderSetting);
    if (!profile->NoneSetting.empty()) keys.emplace_back(profile->NoneSetting);
  }
  keys.emplace_back(kNoticeKey);
  keys.emplace_back(kAnswerPromptKey);
  for (const ChoiceSetting& setting : kChoiceSettings) keys.emplace_back(setting.key);
  for (const VariantProfile* profile : kAllProfiles) {
    if (const std::string count = CountSettingOf(*profile); !count.empty()) keys.push_back(count);
  }
  std::vector<std::string> unique;
  for (std::string& key : keys) {
    // Profiles may share a key. Keeping the first of each holds the order, which sorting would
    // lose.
    if (std::find(unique.begin(), unique.end(), key) == unique.end()) unique.push_back(std::move(key));
  }
  return unique;
}

// Raises the key to capitals first, so that case costs nothing: "sound" is at distance 0 from
// SOUND. There is no upper limit, so even a far-off key gets a name.
std::string NearestSetting(std::string_view key) {
  std::string upper(key);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  std::string nearest;
  // The largest possible value, so the first known key always replaces it.
  std::size_t best = static_cast<std::size_t>(-1);
  for (const std::string& known : KnownSettings()) {
    const std::size_t distance = EditDistance(upper, known);
    // Strictly less, so the earlier key wins a tie.
    if (distance < best) best = distance, nearest = known;
  }
  return nearest;
}

namespace {

// A value as greetpad.conf writes it; in quotes where blanks at its ends
// would be dropped.
std::string AsWritten(std::string_view utf8) {
  // The parser strips blanks at a value's ends unless quotes enclose them, so a padded title has
  // to be written in quotes to read back the same.
  const bool padded = !utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' ');
  return padded ? "\"" + std::string(utf8) + "\"" : std::string(utf8);
}

void AddSlogans(std::string& sample, const SiteSettings& site) {
  sample += "\n# The slogan on the banner, two lines of at most " + std::to_string(site_limits::kSloganLine) +
            " characters\n# for each program (an empty line stays blank). A program whose\n"
            "# slogan is composed anew at each run keeps composing it while\n# neither of its lines is set:\n";
  for (const VariantProfile* profile : kAllProfiles) {
    const VariantProfile shown = site.ForProgram(*profile);
    // Asked of the profile after the site's values are laid on: a slogan given at build makes the
    // kind Fixed, and its text is then shown.
    const bool composed = shown.SloganKind == SloganSource::Generated;
    for (const auto& [line, text] : {std::pair{"_1", shown.FixedSloganLine1}, std::pair{"_2", shown.FixedSloganLine2}}) {
      sample += "# " + std::string(profile->SloganSetting) + line + (composed ? " =" : " = " + AsWritten(text)) + "\n";
    }
  }
  sample += "# greetpad-bibleq and greetpad-verse also take BIBLE_SLOGAN_1 and _2,\n# where their own are not set:\n";
  const VariantProfile bible = site.ForProgram(kBibleQuestionProfile);
  sample += "# BIBLE_SLOGAN_1 = " + AsWritten(bible.FixedSloganLine1) + "\n# BIBLE_SLOGAN_2 = " +
            AsWritten(bible.FixedSloganLine2) + "\n";
}

void AddNotice(std::string& sample, const SiteSettings& site) {
  sample += "\n# The title of each program's window, at most " + std::to_string(site_limits::kNoticeTitle) +
            " characters:\n";
  for (const VariantProfile* profile : kAllProfiles) {
    sample += "# " + std::string(profile->HeaderSetting) + " = " + AsWritten(site.ForProgram(*profile).HeaderText) + "\n";
  }
  // ForProgram sets the prompt from the same key for every profile; this one supplies the default
  // that is shown.
  sample += "\n# The prompt under a question, at most " + std::to_string(site_limits::kNoticeLine) + " characters:\n# " +
            std::string(kAnswerPromptKey) + " = " + AsWritten(site.ForProgram(kTriviaProfile).AnswerPrompt) + "\n";
  sample += "\n# The one line of a dated program's window on a day without entries, at\n# most " +
            std::to_string(kBirthdayProfile.ItemLineLimit) + " characters (not set: the window is shown empty):\n";
  for (const VariantProfile* profile : kAllProfiles) {
    if (!profile->NoneSetting.empty()) sample += "# " + std::string(profile->NoneSetting) + " =\n";
  }
  sample += "\n# The notice: one NOTICE line for each of its one to " + std::to_string(site_limits::kNoticeLines) +
            " lines,\n# each of at most " + std::to_string(site_limits::kNoticeLine) +
            " characters; together they replace the built-in lines:\n";
  for (std::string_view line : site.NoticeLines()) sample += "# " + std::string(kNoticeKey) + " = " + AsWritten(line) + "\n";
}

void AddCounts(std::string& sample, const SiteSettings& site) {
  sample += "\n# How many records a first draw reaches from the top of the file, " +
            std::to_string(site_limits::kLeastCount) + " to " + std::to_string(site_limits::kMostCount) +
            ";\n# records past it are never shown:\n";
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string key = CountSettingOf(*profile);
    // Shows the count after the build's value has been applied, not the bare profile's.
    if (!key.empty()) sample += "# " + key + " = " + std::to_string(site.ForProgram(*profile).NOQUOTES) + "\n";
  }
}

}  // namespace

std::string SampleSiteConf() {
  // Made without a file, so each value in the sample is the one a run has when greetpad.conf sets
  // nothing.
  const SiteSettings site;
  std::string sample =
      "# GREETPAD's settings for this site, read by every program at each run\n"
      "# from the data directory. One setting a line, KEY = value, in UTF-8;\n"
      "# take away the \"#\" to set one. A line the programs cannot take sets\n"
      "# nothing and is passed over without a word at login: run\n"
      "# greetpad-check on this file to see what is wrong with it.\n"
      "\n# The company name on the banner's plate, at most " +
      std::to_string(site_limits::kCompanyName) + " characters:\n# " + std::string(kCompanyNameKey) + " = " +
      AsWritten(site.CompanyName()) + "\n";
  AddSlogans(sample, site);
  AddNotice(sample, site);
  AddCounts(sample, site);
  sample +=
      "\n# How the windows open: animated (each grows from its middle, with a\n"
      "# pause at each step) or instant (at once in its final form, the same\n"
      "# screen, for reduced motion and for logins at once):\n# OPENING = animated\n"
      "\n# The tones of greetpad-notice's opening: on or off:\n# SOUND = on\n";
  return sample;
}

// Gives the file's value before the build's. An empty text that was set still counts as found;
// only nullopt sends the caller to the profile. The view points into conf_ or the built table, not
// at the key passed in.
std::optional<std::string_view> SiteSettings::Text(std::string_view key) const {
  if (const auto found = conf_.texts.find(key); found != conf_.texts.end()) return found->second;
  for (const site::BuiltSetting& setting : site::kBuiltSettings) {
    if (setting.key == key) return setting.value;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> SiteSettings::Count(std::string_view key) const {
  if (const auto found = conf_.counts.find(key); found != conf_.counts.end()) return found->second;
  for (const site::BuiltSetting& setting : site::kBuiltSettings) {
    // Built values are text, so a count is converted here at each lookup by the same function the
    // parser uses.
    if (setting.key == key) return SiteCount(setting.value).count;
  }
  return std::nullopt;
}

std::string_view SiteSettings::CompanyName() const { return Text(kCompanyNameKey).value_or(site::kCompanyName); }

std::vector<std::string_view> SiteSettings::NoticeLines() const {
  // The file's lines replace the built-in notice as a whole; the two are never mixed.
  if (conf_.notice_lines) return {conf_.notice_lines->begin(), conf_.notice_lines->end()};
  return {std::begin(site::kNoticeLines), std::end(site::kNoticeLines)};
}

// A line of the slogan: the program's own key, else the key it shares, else
// the profile's fixed line (none for a composed slogan).
std::optional<std::string_view> SiteSettings::SloganLine(const VariantProfile& profile, const char* line) const {
  // Each line is looked up by itself, so _1 may come from the program's own key while _2 comes
  // from the shared one.
  for (const std::string_view slogan : {profile.SloganSetting, profile.SharedSloganSetting}) {
    if (slogan.empty()) continue;
    if (const auto text = Text(std::string(slogan) + line)) return text;
  }
  return std::nullopt;
}

// Works on a copy and leaves the given profile alone. The texts in the copy may be views into
// conf_, so it must not outlive this object.
VariantProfile SiteSettings::ForProgram(const VariantProfile& profile) const {
  VariantProfile site = profile;
  const std::optional<std::string_view> first = SloganLine(profile, "_1"), second = SloganLine(profile, "_2");
  // A slogan set for a program that composes one replaces it; a line not
  // set stays blank.
  if (first || second) {
    // Decides what a missing line becomes: a fixed slogan keeps its own line, a composed one gets
    // a blank. With only _1 set to "Hello", a composing program shows "Hello" above an empty line.
    const bool fixed = profile.SloganKind == SloganSource::Fixed;
    site.SloganKind = SloganSource::Fixed;
    site.FixedSloganLine1 = first.value_or(fixed ? profile.FixedSloganLine1 : "");
    site.FixedSloganLine2 = second.value_or(fixed ? profile.FixedSloganLine2 : "");
  }
  if (!profile.HeaderSetting.empty()) site.HeaderText = Text(profile.HeaderSetting).value_or(profile.HeaderText);
  if (!profile.NoneSetting.empty()) site.NoneLine = Text(profile.NoneSetting).value_or(profile.NoneLine);
  site.AnswerPrompt = Text(kAnswerPromptKey).value_or(profile.AnswerPrompt);
  if (const std::string key = CountSettingOf(profile); !key.empty()) site.NOQUOTES = Count(key).value_or(profile.NOQUOTES);
  if (Text("OPENING") == "instant") site.OpeningStepMilliseconds = 0;
  // The setting can only silence: "on" does not give tones to a profile whose SOUND is false.
  if (Text("SOUND") == "off") site.SOUND = false;
  return site;
}

}  // namespace greetpad
