// core/: what every step shares (profiles, the run's state, random numbers); only platform/ below.
//
// The build-time settings that make each of the seven programs.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/site.h"

namespace greetpad {

enum class DailySource { RecordFile, DatedFile, FixedNotice };
enum class SloganSource { Generated, Fixed };

struct VariantProfile {
  std::string_view ProgramName;
  DailySource SourceKind;
  std::string_view DataFileName;
  std::string_view HeaderText;
  SloganSource SloganKind;
  std::string_view FixedSloganLine1;
  std::string_view FixedSloganLine2;
  bool ISTRIVIA;
  bool SOUND;
  std::uint16_t NOQUOTES;
  bool ReseedEachSelection;
  std::uint16_t ItemLineLimit;
  int LineIndent;
};

inline constexpr std::string_view kChristianOpening = "A Christian company known worldwide for its";
inline constexpr std::string_view kSupplies = "Lumber and Plumbing supplies";

inline constexpr VariantProfile kTriviaProfile{
    "greetpad-trivia", DailySource::RecordFile, "TRIVIA.TXT", " Trivia question of the day... ",
    SloganSource::Generated, "", "", true, false, 3, true, 72, 2};
inline constexpr VariantProfile kBibleQuestionProfile{
    "greetpad-bibleq", DailySource::RecordFile, "BIBLE.TXT", " Bible question of the day ",
    SloganSource::Fixed, kChristianOpening, kSupplies, true, false, 5, true, 74, 1};
inline constexpr VariantProfile kVerseProfile{
    "greetpad-verse", DailySource::RecordFile, "VERSES.TXT", " Bible verse for the day ",
    SloganSource::Fixed, kChristianOpening, kSupplies, false, false, 365, false, 74, 1};
inline constexpr VariantProfile kBirthdayProfile{
    "greetpad-birthday", DailySource::DatedFile, "BIRTHDAY.TXT", " Born on this day... ",
    SloganSource::Generated, "", "", false, false, 0, false, 72, 2};
inline constexpr VariantProfile kEventsProfile{
    "greetpad-events", DailySource::DatedFile, "EVENTS.TXT", " On this day in history... ",
    SloganSource::Generated, "", "", false, false, 0, false, 72, 2};
inline constexpr VariantProfile kNoticeProfile{
    "greetpad-notice", DailySource::FixedNotice, "", site::kNoticeTitle,
    SloganSource::Fixed, "Known worldwide for its", kSupplies, false, true, 0, false, 72, 2};
inline constexpr VariantProfile kQuoteProfile{
    "greetpad-quote", DailySource::RecordFile, "QUOTES.TXT", " Quote of the day... ",
    SloganSource::Generated, "", "", false, false, 5, false, 72, 2};

inline constexpr const VariantProfile* kAllProfiles[] = {
    &kTriviaProfile, &kBibleQuestionProfile, &kVerseProfile, &kBirthdayProfile,
    &kEventsProfile, &kNoticeProfile, &kQuoteProfile};

}  // namespace greetpad
