// core/: what every step shares (profiles, the run's state, random numbers); only platform/ below.
//
// The settings that make each program: the one place that says which
// programs there are and what each one shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/site.h"
#include "platform/toolkit/text_window.h"

namespace greetpad {

enum class DailySource { RecordFile, DatedFile, FixedNotice };
enum class SloganSource { Generated, Fixed };

// What each source kind is, in one table: every choice over source kinds
// asks it, or indexes a table of its own by the kind.
struct SourceFacts {
  std::string_view Name;    // "record", "dated", "no": the kind of data file
  bool ReadsDataFile;
  bool TrailingBlanksShow;  // blanks after a line's text are shown (a dated entry's are trimmed)
};
inline constexpr SourceFacts kSourceFacts[] = {
    {"record", true, true},   // DailySource::RecordFile
    {"dated", true, false},   // DailySource::DatedFile
    {"no", false, false},     // DailySource::FixedNotice
};
constexpr const SourceFacts& FactsOf(DailySource kind) { return kSourceFacts[static_cast<int>(kind)]; }
// Whether a source reads a data file of its own.
constexpr bool ReadsDataFile(DailySource kind) { return FactsOf(kind).ReadsDataFile; }

// The prompt under a question, unless greetpad.conf sets another.
inline constexpr std::string_view kAnswerPrompt = "Press any key for the answer...";

// What a program is: built once, by field name, so that no two values can
// trade places unnoticed. A field left out takes the value below.
struct VariantProfile {
  std::string_view ProgramName;
  DailySource SourceKind = DailySource::RecordFile;
  std::string_view DataFileName = {};  // empty for a source that reads no file
  std::string_view HeaderText = {};
  SloganSource SloganKind = SloganSource::Generated;
  std::string_view FixedSloganLine1 = {};
  std::string_view FixedSloganLine2 = {};
  // The greetpad.conf keys of the program: NAME_SLOGAN_1 and _2 (a slogan
  // set there replaces the composed one too), NAME_TITLE for the header, and
  // for a dated program NAME_NONE, the line of a day without entries; the
  // shared key is the older one of two programs (BIBLE_SLOGAN_1 and _2),
  // taken where the program's own is not set.
  std::string_view SloganSetting = {};
  std::string_view SharedSloganSetting = {};
  std::string_view HeaderSetting = {};
  std::string_view NoneSetting = {};
  std::string_view NoneLine = {};  // empty: a day without entries shows an empty window
  std::string_view AnswerPrompt = kAnswerPrompt;
  bool ISTRIVIA = false;
  bool SOUND = false;
  // The pause of each step of a window's opening; 0 opens it at once in its
  // final form.
  int OpeningStepMilliseconds = 5;
  std::uint16_t NOQUOTES = 0;  // the configured count of a record file's draw
  bool ReseedEachSelection = false;
  std::uint16_t ItemLineLimit = 72;
  int LineIndent = 2;
  // The daily-text window: frame, title and text (white on magenta), and its
  // see-through shadow (light grey on black), each with its monochrome form.
  AttributePair WindowAttributes = {95, 7};
  AttributePair ShadowAttributes = {7, 119};
};

inline constexpr std::string_view kChristianOpening = "A Christian company known worldwide for its";
inline constexpr std::string_view kSupplies = "Lumber and Plumbing supplies";

inline constexpr VariantProfile kTriviaProfile{
    .ProgramName = "greetpad-trivia",
    .SourceKind = DailySource::RecordFile,
    .DataFileName = "TRIVIA.TXT",
    .HeaderText = " Trivia question of the day... ",
    .SloganSetting = "TRIVIA_SLOGAN",
    .HeaderSetting = "TRIVIA_TITLE",
    .ISTRIVIA = true,
    .NOQUOTES = 3,
    .ReseedEachSelection = true,
};
inline constexpr VariantProfile kBibleQuestionProfile{
    .ProgramName = "greetpad-bibleq",
    .SourceKind = DailySource::RecordFile,
    .DataFileName = "BIBLE.TXT",
    .HeaderText = " Bible question of the day ",
    .SloganKind = SloganSource::Fixed,
    .FixedSloganLine1 = kChristianOpening,
    .FixedSloganLine2 = kSupplies,
    .SloganSetting = "BIBLEQ_SLOGAN",
    .SharedSloganSetting = "BIBLE_SLOGAN",
    .HeaderSetting = "BIBLEQ_TITLE",
    .ISTRIVIA = true,
    .NOQUOTES = 5,
    .ReseedEachSelection = true,
    .ItemLineLimit = 74,
    .LineIndent = 1,
};
inline constexpr VariantProfile kVerseProfile{
    .ProgramName = "greetpad-verse",
    .SourceKind = DailySource::RecordFile,
    .DataFileName = "VERSES.TXT",
    .HeaderText = " Bible verse for the day ",
    .SloganKind = SloganSource::Fixed,
    .FixedSloganLine1 = kChristianOpening,
    .FixedSloganLine2 = kSupplies,
    .SloganSetting = "VERSE_SLOGAN",
    .SharedSloganSetting = "BIBLE_SLOGAN",
    .HeaderSetting = "VERSE_TITLE",
    .NOQUOTES = 365,
    .ItemLineLimit = 74,
    .LineIndent = 1,
};
inline constexpr VariantProfile kBirthdayProfile{
    .ProgramName = "greetpad-birthday",
    .SourceKind = DailySource::DatedFile,
    .DataFileName = "BIRTHDAY.TXT",
    .HeaderText = " Born on this day... ",
    .SloganSetting = "BIRTHDAY_SLOGAN",
    .HeaderSetting = "BIRTHDAY_TITLE",
    .NoneSetting = "BIRTHDAY_NONE",
};
inline constexpr VariantProfile kEventsProfile{
    .ProgramName = "greetpad-events",
    .SourceKind = DailySource::DatedFile,
    .DataFileName = "EVENTS.TXT",
    .HeaderText = " On this day in history... ",
    .SloganSetting = "EVENTS_SLOGAN",
    .HeaderSetting = "EVENTS_TITLE",
    .NoneSetting = "EVENTS_NONE",
};
inline constexpr VariantProfile kNoticeProfile{
    .ProgramName = "greetpad-notice",
    .SourceKind = DailySource::FixedNotice,
    .HeaderText = site::kNoticeTitle,
    .SloganKind = SloganSource::Fixed,
    .FixedSloganLine1 = "Known worldwide for its",
    .FixedSloganLine2 = kSupplies,
    .SloganSetting = "NOTICE_SLOGAN",
    .HeaderSetting = "NOTICE_TITLE",
    .SOUND = true,
};
inline constexpr VariantProfile kQuoteProfile{
    .ProgramName = "greetpad-quote",
    .SourceKind = DailySource::RecordFile,
    .DataFileName = "QUOTES.TXT",
    .HeaderText = " Quote of the day... ",
    .SloganSetting = "QUOTE_SLOGAN",
    .HeaderSetting = "QUOTE_TITLE",
    .NOQUOTES = 5,
};

// Every program there is. The build takes its list of programs from the
// ProgramName lines above (cmake/programs.cmake), and a test holds that
// list to this one.
inline constexpr const VariantProfile* kAllProfiles[] = {
    &kTriviaProfile, &kBibleQuestionProfile, &kVerseProfile, &kBirthdayProfile,
    &kEventsProfile, &kNoticeProfile, &kQuoteProfile};

}  // namespace greetpad
