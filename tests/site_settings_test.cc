/*
 * Checks how the bytes of greetpad.conf become settings and what those settings change in a run.
 * ParseSiteConf turns text into a SiteConf, which holds the texts, counts and notice lines it took
 * and the problems it found, and ReadSiteConf does the same for a file on a machine. SiteSettings
 * wraps that result, and ForProgram lays it over a program's profile. The tests of whole runs put
 * the file on a MemoryMachine first, then call RunSequence and look at the screen left behind,
 * often against a second machine that differs only in the file under test.
 */
#include "core/site_settings.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/memory/memory_machine.h"
#include "run/run_sequence.h"
#include "tests/golden_screen.h"
#include "tests/profiles.h"
#include "tests/support.h"

namespace greetpad {
namespace {

using testing::Lines;

// Gives the row as raw cell bytes, not UTF-8, so expected texts must be written in code page 437.
// Columns count from 1 and the string from 0: substr(1, 78) of the result is columns 2 to 79.
std::string RowText(const CellScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= CellScreen::kWidth; ++column) text += static_cast<char>(screen.At(column, row).character);
  return text;
}

// The input mixes what an editor may leave behind: a byte order mark, CR LF beside LF, a tab
// before a key, blanks around a value and a last line without an end.
TEST(SiteConf, TakesEachSettingAsWritten) {
  const SiteConf conf = ParseSiteConf(
      "\xEF\xBB\xBF# a site\r\n"
      "\r\n"
      "COMPANY_NAME =  M\xC3\x9CLLER & S\xC3\x96HNE KG  \r\n"
      "\tBIBLE_SLOGAN_1=Serving the valley since 1920\n"
      "NOTICE_TITLE = \" = maintenance = \"\n"
      "QUOTE_COUNT = 40\n"
      "TRIVIA_COUNT=1\n"
      "NOTICE = Maintenance on Saturday.\n"
      "NOTICE =\n"
      "NOTICE = Logins stop at 18:00.");
  EXPECT_TRUE(conf.problems.empty());
  EXPECT_EQ(conf.texts.at("COMPANY_NAME"), "M\u00DCLLER & S\u00D6HNE KG");
  EXPECT_EQ(conf.texts.at("BIBLE_SLOGAN_1"), "Serving the valley since 1920");
  // The first equals sign ends the key, so a later one belongs to the value. The outer pair of
  // quotes is dropped but keeps the blanks inside it, which would be trimmed from a bare value as
  // they are from COMPANY_NAME above.
  EXPECT_EQ(conf.texts.at("NOTICE_TITLE"), " = maintenance = ");
  EXPECT_EQ(conf.counts.at("QUOTE_COUNT"), 40);
  EXPECT_EQ(conf.counts.at("TRIVIA_COUNT"), 1);
  // NOTICE adds a line where it is repeated, and an empty one is a blank line of the notice, not a
  // reset.
  EXPECT_EQ(conf.notice_lines, (std::vector<std::string>{"Maintenance on Saturday.", "", "Logins stop at 18:00."}));
  // Five keys set once and three NOTICE lines: repeats of NOTICE count one by one.
  EXPECT_EQ(conf.settings, 8u);
}

// Lines end at LF, CR LF or a CR alone, and a problem names the same line
// whichever it is.
TEST(SiteConf, EveryKindOfLineEndEndsALine) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const std::string bytes = std::string("# a site") + end + "COMPANY_NAME = ACME" + end + "QUOTE_COUNT = 0" + end +
                              "NOTICE = one" + end;
    const SiteConf conf = ParseSiteConf(bytes);
    EXPECT_EQ(conf.texts.at("COMPANY_NAME"), "ACME") << ::testing::PrintToString(end);
    ASSERT_EQ(conf.problems.size(), 1u) << ::testing::PrintToString(end);
    EXPECT_EQ(conf.problems[0].line, 3u);
    EXPECT_EQ(conf.notice_lines, (std::vector<std::string>{"one"}));
  }
}

// A run works out no hint for an unknown key: a long one costs nothing.
TEST(SiteConf, ARunWorksOutNoHintForAnUnknownKey) {
  const SiteConf conf = ParseSiteConf("COMPANY_NAM = ACME\n");
  ASSERT_EQ(conf.problems.size(), 1u);
  // The whole message is compared here, so a hint after the key would fail. The hint appears only
  // when KeyHints::kNearest is passed, as in the next test.
  EXPECT_EQ(conf.problems[0].message, "unknown key \"COMPANY_NAM\"");
}

// A line that cannot be taken sets nothing, and says why on its line.
TEST(SiteConf, ABadLineSetsNothingAndIsAProblemOnItsLine) {
  // Lengths are in screen columns, not bytes or code points: 25 wide characters take two columns
  // apiece and are reported as 50, past the 48 of the plate. Byte positions in messages count from
  // 1 within the value, so the bad byte after "Caf" is byte 4.
  const struct {
    const char* name;
    std::string line;
    // Only the start of the message, so a case may leave off the end of the wording.
    const char* problem;
    bool unknown_key;
  } cases[] = {
      {"no equals sign", "COMPANY_NAME ACME", "no \"=\"", false},
      {"unknown key", "COMPANY_NAM = ACME", "unknown key \"COMPANY_NAM\"; the nearest known one is COMPANY_NAME", true},
      {"lower-case key", "quote_count = 9", "unknown key \"quote_count\"; the nearest known one is QUOTE_COUNT", true},
      {"a program's count that draws no records", "NOTICE_COUNT = 3", "unknown key", true},
      {"name too long", "COMPANY_NAME = " + std::string(49, 'A'), "COMPANY_NAME: 49 characters, more than the 48", false},
      {"empty name", "COMPANY_NAME =", "COMPANY_NAME: empty", false},
      {"wide characters past the plate", "COMPANY_NAME = " + [] { std::string w; for (int i = 0; i < 25; ++i) w += "\u4E2D"; return w; }(),
       "COMPANY_NAME: 50 characters, more than the 48", false},
      {"bad UTF-8", "BIBLE_SLOGAN_2 = Caf\xE9", "BIBLE_SLOGAN_2: not valid UTF-8 at byte 4", false},
      {"a control character", "NOTICE_TITLE = a\x1b[2Jb", "NOTICE_TITLE: a control character at byte 2", false},
      {"slogan too long", "BIBLE_SLOGAN_1 = " + std::string(79, 's'), "BIBLE_SLOGAN_1: 79 characters, more than the 78", false},
      {"count zero", "QUOTE_COUNT = 0", "QUOTE_COUNT: a count is a number from 1 to 32767", false},
      {"count too large", "VERSE_COUNT = 32768", "VERSE_COUNT: a count is a number from 1 to 32767", false},
      {"count not a number", "BIBLEQ_COUNT = five", "BIBLEQ_COUNT: a count is a number", false},
      {"negative count", "TRIVIA_COUNT = -3", "TRIVIA_COUNT: a count is a number", false},
  };
  for (const auto& c : cases) {
    // The line under test is the third, after a comment and a good COMPANY_NAME. Where it is a bad
    // COMPANY_NAME too, the good one must survive, and the refused one must not also be reported
    // as a repeat: one problem in all.
    const SiteConf conf = ParseSiteConf("# first\nCOMPANY_NAME = KEPT\n" + c.line + "\n", KeyHints::kNearest);
    ASSERT_EQ(conf.problems.size(), 1u) << c.name;
    EXPECT_EQ(conf.problems[0].line, 3u) << c.name;
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the expected text.
    EXPECT_EQ(conf.problems[0].message.rfind(c.problem, 0), 0u) << c.name << ": " << conf.problems[0].message;
    EXPECT_EQ(conf.problems[0].unknown_key, c.unknown_key) << c.name;
    EXPECT_EQ(conf.texts.at("COMPANY_NAME"), "KEPT") << c.name;
    // Only the good line counts as a setting; a refused one does not.
    EXPECT_EQ(conf.settings, 1u) << c.name;
  }
}

// A notice line that cannot be taken is left out alone; the built-in notice
// comes back only when no line can be taken.
TEST(SiteConf, ANoticeLineThatCannotBeTakenIsLeftOutAlone) {
  const std::string seven = "NOTICE = 1\nNOTICE = 2\nNOTICE = 3\nNOTICE = 4\nNOTICE = 5\nNOTICE = 6\nNOTICE = 7\n";
  const SiteConf too_many = ParseSiteConf(seven);
  // Six lines are the most a notice holds. The seventh is dropped and reported, and the first six
  // stand.
  EXPECT_EQ(too_many.notice_lines, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  ASSERT_EQ(too_many.problems.size(), 1u);
  EXPECT_EQ(too_many.problems[0].line, 7u);
  // Letters outside ASCII are taken when they are valid UTF-8, while the escape character makes
  // the second line unusable. The third still follows the first without a gap.
  const SiteConf one_bad =
      ParseSiteConf("NOTICE = \u0417\u0430\u043a\u0440\u044b\u0442\u043e\nNOTICE = a\x1b[2J\nNOTICE = good\n");
  EXPECT_EQ(one_bad.notice_lines, (std::vector<std::string>{"\u0417\u0430\u043a\u0440\u044b\u0442\u043e", "good"}));
  EXPECT_EQ(one_bad.problems.at(0).line, 2u);
  EXPECT_NE(one_bad.problems.at(0).message.find("the line is left out"), std::string::npos);
  const SiteConf none_good = ParseSiteConf("NOTICE = " + std::string(73, 'x') + "\n");
  // The optional stays without a value instead of holding an empty list. That is the difference
  // between "no notice set", which brings back the built-in lines, and a notice that was set.
  EXPECT_FALSE(none_good.notice_lines.has_value());
  EXPECT_EQ(SiteSettings(none_good).NoticeLines(), SiteSettings().NoticeLines());
}

TEST(SiteSettings, GreetpadConfThenTheBuildThenTheProfile) {
  // Without a conf, ForProgram must hand the profile's own values through unchanged.
  const SiteSettings none;
  for (const VariantProfile* profile : kAllProfiles) {
    const VariantProfile same = none.ForProgram(*profile);
    EXPECT_EQ(same.FixedSloganLine1, profile->FixedSloganLine1);
    EXPECT_EQ(same.HeaderText, profile->HeaderText);
    EXPECT_EQ(same.NOQUOTES, profile->NOQUOTES);
  }
  const SiteSettings site(ParseSiteConf(Lines({"BIBLE_SLOGAN_1 = One", "BIBLE_SLOGAN_2 = Two", "NOTICE_SLOGAN_1 = N1",
                                               "NOTICE_TITLE = T", "QUOTE_COUNT = 40", "VERSE_COUNT = 7"})));
  // The BIBLE_SLOGAN keys have no program of their own: one pair reaches both of these profiles.
  for (const VariantProfile* profile : {&kBibleQuestionProfile, &kVerseProfile}) {
    EXPECT_EQ(site.ForProgram(*profile).FixedSloganLine1, "One");
    EXPECT_EQ(site.ForProgram(*profile).FixedSloganLine2, "Two");
  }
  const VariantProfile notice = site.ForProgram(kNoticeProfile);
  EXPECT_EQ(notice.FixedSloganLine1, "N1");
  EXPECT_EQ(notice.FixedSloganLine2, kNoticeProfile.FixedSloganLine2);  // not set: the program's own
  EXPECT_EQ(notice.HeaderText, "T");
  EXPECT_EQ(site.ForProgram(kQuoteProfile).NOQUOTES, 40);
  EXPECT_EQ(site.ForProgram(kVerseProfile).NOQUOTES, 7);
  // TRIVIA_COUNT is not in the conf, so counts set for other programs must not leak into this one.
  EXPECT_EQ(site.ForProgram(kTriviaProfile).NOQUOTES, kTriviaProfile.NOQUOTES);
  EXPECT_EQ(site.ForProgram(kQuoteProfile).HeaderText, kQuoteProfile.HeaderText);  // quote's title is no setting
}

TEST(SiteSettings, EveryRecordProgramHasItsCountKey) {
  for (const VariantProfile* profile : kAllProfiles) {
    const std::string key = CountSettingOf(*profile);
    // Compares two truths: the key is empty exactly when the program does not draw from a record
    // file. A new profile in kAllProfiles is held to this as well.
    EXPECT_EQ(key.empty(), profile->SourceKind != DailySource::RecordFile) << profile->ProgramName;
  }
  EXPECT_EQ(CountSettingOf(kBibleQuestionProfile), "BIBLEQ_COUNT");
}

TEST(SiteConf, AFileThatCannotBeReadSetsNothing) {
  MemoryMachine machine;
  FileError error;
  // No file has been added yet, so this is the missing-file case.
  EXPECT_EQ(ReadSiteConf(machine, kSiteConfName, &error).settings, 0u);
  EXPECT_EQ(error.number, io_error::kFileNotFound);
  // The first line is valid and the padding alone fills the limit, so the file is 19 bytes too
  // large. It must be refused whole, not cut off at the limit with the first line kept.
  machine.AddFile("big.conf", "COMPANY_NAME = BIG\n" + std::string(kLargestSiteConf, '#'));
  EXPECT_EQ(ReadSiteConf(machine, "big.conf", &error).settings, 0u);
  EXPECT_EQ(error.number, io_error::kFileTooLarge);
  // A fault during reading also discards what looks like a complete line; half a file is not used.
  machine.AddUnreadableFile("bad.conf", "COMPANY_NAME = HALF\n", io_error::kReadFault);
  EXPECT_EQ(ReadSiteConf(machine, "bad.conf", &error).settings, 0u);
  EXPECT_EQ(error.number, io_error::kReadFault);
  machine.AddFile("good.conf", "COMPANY_NAME = GOOD\n");
  EXPECT_EQ(ReadSiteConf(machine, "good.conf", &error).texts.at("COMPANY_NAME"), "GOOD");
  // The same error object still held the read fault from the call before, so a successful read has
  // to clear it.
  EXPECT_FALSE(error);
}

// The run takes greetpad.conf from its data files: the plate, the slogan,
// the notice, and a count that brings the last records within reach.
TEST(SiteSettings, ARunShowsTheSitesTextsAndReachesEveryRecord) {
  MemoryMachine machine;
  machine.AddFile("greetpad.conf", Lines({"COMPANY_NAME = M\xC3\x9CLLER & S\xC3\x96HNE KG",
                                          "NOTICE_SLOGAN_1 = Timber since 1920", "NOTICE_TITLE =  Attention ",
                                          "NOTICE = Maintenance on Saturday."}));
  ASSERT_EQ(RunSequence(kNoticeProfile, machine), 0);
  const CellScreen& screen = machine.ShownScreen();
  // The name was written in UTF-8 and is searched for as screen bytes: U+00DC is 0x9A in code page
  // 437 and U+00D6 is 0x99.
  EXPECT_NE(RowText(screen, 4).find("M\x9ALLER & S\x99HNE KG"), std::string::npos);
  EXPECT_NE(RowText(screen, 7).find("Timber since 1920"), std::string::npos);
  EXPECT_NE(screen.ToString().find("Maintenance on Saturday."), std::string::npos);
  EXPECT_NE(screen.ToString().find("Attention"), std::string::npos);
  // The site's notice replaces the built-in text; it is not added to it.
  EXPECT_EQ(screen.ToString().find("This is an example of GREETPAD"), std::string::npos);

  std::string records;
  for (int i = 1; i <= 8; ++i) records += Lines({"Quote number " + std::to_string(i), "- A", "*"});
  // Nine entries, so that a record's number is its index; entry 0 is unused.
  std::vector<bool> seen(9);
  // One screen cannot show how far the draw reaches. The run is repeated with sixty different
  // clock settings, on a new machine each time, and a record stays marked once it has been seen.
  for (int minute = 0; minute < 60; ++minute) {
    MemoryMachine draws;
    draws.SetClock({9, minute, minute, minute});
    draws.AddFile("QUOTES.TXT", records);
    draws.AddFile("greetpad.conf", "QUOTE_COUNT = 8\n");
    ASSERT_EQ(RunSequence(kQuoteProfile, draws), 0);
    // Searching for "Quote number 6" is exact only while record numbers have one digit; with sixty
    // records it would match number 60 too.
    for (int i = 6; i <= 8; ++i) seen[i] = seen[i] || draws.ShownScreen().ToString().find("Quote number " + std::to_string(i)) != std::string::npos;
  }
  EXPECT_TRUE(seen[6] && seen[7] && seen[8]);
}

// Every program's title, slogan and prompt from greetpad.conf, by one naming
// rule: NAME_TITLE, NAME_SLOGAN_1 and _2 (a line set empty stays blank, and
// a composed slogan gives way), ANSWER_PROMPT.
TEST(SiteSettings, EveryProgramShowsTheSitesTitleSloganAndPrompt) {
  for (const VariantProfile* profile : kAllProfiles) {
    SCOPED_TRACE(profile->ProgramName);
    const std::string name = testing::SettingsName(*profile);
    MemoryMachine machine;
    testing::SetUpGoldenRun(machine, *profile);
    // Has to be asked for before the run, as the prompt is looked for in the kept screens
    // afterwards.
    machine.KeepEveryScreen();
    machine.AddFile("greetpad.conf", Lines({name + "_TITLE = \" Title of " + name + " \"", name + "_SLOGAN_1 = First of " + name,
                                            name + "_SLOGAN_2 =", "ANSWER_PROMPT = Any key, please"}));
    // The trivia program waits for a key at its prompt, so one is supplied before the run starts.
    if (profile->ISTRIVIA) machine.AddKey(' ', 100);
    ASSERT_EQ(RunSequence(*profile, machine), 0);
    const CellScreen& screen = machine.ShownScreen();
    EXPECT_NE(screen.ToString().find(" Title of " + name + " "), std::string::npos);
    // The slogan is centred over 78 columns, and substr skips column 1 and stops before column 80,
    // leaving the frame's edges out of the comparison.
    EXPECT_EQ(RowText(screen, 7).substr(1, 78), static_cast<std::string>(CENTER("First of " + name, 78).View()));
    EXPECT_EQ(RowText(screen, 8).substr(1, 78), std::string(78, ' '));
    if (profile->ISTRIVIA) {
      EXPECT_NE(machine.Screens().back().ToString().find("Any key, please"), std::string::npos);
    }
  }
}

// The older shared key of greetpad-bibleq and greetpad-verse still works;
// the program's own key comes first.
TEST(SiteSettings, TheSharedBibleSloganGivesWayToTheProgramsOwn) {
  const SiteConf conf = ParseSiteConf(Lines({"BIBLE_SLOGAN_1 = Shared", "BIBLE_SLOGAN_2 = Both", "VERSE_SLOGAN_1 = Verse"}));
  const SiteSettings site(conf);  // the profiles' texts live in it
  const VariantProfile bibleq = site.ForProgram(kBibleQuestionProfile);
  const VariantProfile verse = site.ForProgram(kVerseProfile);
  // The choice between the program's own key and the shared one is made line by line: verse has
  // its own first line and still takes "Both" as its second.
  EXPECT_EQ(bibleq.FixedSloganLine1, "Shared");
  EXPECT_EQ(verse.FixedSloganLine1, "Verse");
  EXPECT_EQ(verse.FixedSloganLine2, "Both");
  // Setting one line is enough to turn a composed slogan into a fixed one. The line not set is
  // then blank, not filled from the composed text.
  const SiteSettings second_only(ParseSiteConf("QUOTE_SLOGAN_2 = Only the second\n"));
  const VariantProfile quote = second_only.ForProgram(kQuoteProfile);
  EXPECT_EQ(quote.SloganKind, SloganSource::Fixed);
  EXPECT_EQ(quote.FixedSloganLine1, "");
  EXPECT_EQ(quote.FixedSloganLine2, "Only the second");
  EXPECT_EQ(SiteSettings().ForProgram(kQuoteProfile).SloganKind, SloganSource::Generated);
}

// A day without entries: the site's line as the window's one line, the
// window built for it; without the setting the empty 6 by 4 window.
TEST(SiteSettings, ADayWithoutEntriesShowsTheSitesLine) {
  for (const VariantProfile* profile : {&kBirthdayProfile, &kEventsProfile}) {
    SCOPED_TRACE(profile->ProgramName);
    const std::string key = profile == &kBirthdayProfile ? "BIRTHDAY_NONE" : "EVENTS_NONE";
    MemoryMachine with, without, entry;
    for (MemoryMachine* machine : {&with, &without, &entry}) {
      machine->SetDate({2026, 3, 1});
      // All three machines start with an entry for 1 March, the date set above. The next two
      // AddFile calls replace that file for two of them, so they must come after this loop; only
      // the third machine keeps the entry.
      machine->AddFile(std::string(profile->DataFileName), Lines({"0101 New Year", "0301 " + std::string("Nothing today.")}));
    }
    with.AddFile(std::string(profile->DataFileName), Lines({"0101 New Year"}));
    without.AddFile(std::string(profile->DataFileName), Lines({"0101 New Year"}));
    with.AddFile("greetpad.conf", key + " = Nothing today.\n");
    ASSERT_EQ(RunSequence(*profile, with), 0);
    ASSERT_EQ(RunSequence(*profile, without), 0);
    ASSERT_EQ(RunSequence(*profile, entry), 0);
    EXPECT_EQ(with.ShownScreen(), entry.ShownScreen());  // as a day with that one entry
    EXPECT_EQ(without.ShownScreen().ToString().find("Nothing today."), std::string::npos);
    // Guards the comparison above: the setting must really change the screen.
    EXPECT_NE(with.ShownScreen(), without.ShownScreen());
  }
}

TEST(SiteSettings, ABadConfLeavesTheRunAsWithout) {
  // The tail is given with its length of 5 because it begins with a zero byte, where a string
  // built from the bare literal would end at once.
  const std::string bad = Lines({"COMPANY_NAME = " + std::string(60, 'X'), "garbage", "NOTICE = \xFF", "WHAT = ever",
                                 "QUOTE_COUNT = 0"}) + std::string("\x00\x1b[2J", 5);
  for (const VariantProfile* profile : {&kNoticeProfile, &kQuoteProfile}) {
    MemoryMachine plain, with_bad;
    // Both machines get the same data and timing, so a difference between the screens can come
    // only from the bad conf.
    for (MemoryMachine* machine : {&plain, &with_bad}) {
      machine->AddFile("QUOTES.TXT", Lines({"Q", "- A", "*"}));
      machine->SetOpenMilliseconds(0);
    }
    with_bad.AddFile("greetpad.conf", bad);
    EXPECT_EQ(RunSequence(*profile, with_bad), 0);
    RunSequence(*profile, plain);
    EXPECT_EQ(with_bad.ShownScreen(), plain.ShownScreen()) << profile->ProgramName;
    // Problems in the conf must not reach the user's terminal as output either.
    EXPECT_TRUE(with_bad.OutputLines().empty());
  }
}

// Mistakes administrators make: each is taken as written and warned about
// at the column of what it is about.
TEST(SiteConf, WhatIsTakenAsWrittenIsWarnedAboutAtItsColumn) {
  // One case splits its literal after \xB6 because the "be" that follows would be read as more hex
  // digits of the escape.
  const struct {
    std::string lines;
    // Both count from 1, and columns count characters, not bytes: in the second case the two-byte
    // letter is one column, which puts the # at 22 and not 23. In the third, the # inside "ACME#1"
    // has no blank before it and is passed over for the one at 23.
    std::size_t line, column;
    std::string said;
  } cases[] = {
      {"COMPANY_NAME = ACME  # our name\n", 1, 22, "a comment after a value is part of the value"},
      {"COMPANY_NAME = M\xC3\xB6" "bel # ours\n", 1, 22, "a comment after a value is part of the value"},
      {"COMPANY_NAME = ACME#1 # ours\n", 1, 23, "a comment after a value is part of the value"},
      {"QUOTE_TITLE = \" Quote\n", 1, 15, "a double quote without its pair is part of the value"},
      {"QUOTE_TITLE = Quote\"\n", 1, 20, "a double quote without its pair"},
      {"QUOTE_COUNT = 8\n  QUOTE_COUNT = 9\n", 2, 3, "QUOTE_COUNT is set on line 1 and again here: this line, the last, wins"},
      {"OPENING = instant\nOPENING = animated\n", 2, 1, "OPENING is set on line 1 and again here"},
  };
  for (const auto& c : cases) {
    const SiteConf conf = ParseSiteConf(c.lines);
    ASSERT_EQ(conf.problems.size(), 1u) << c.lines;
    EXPECT_EQ(conf.problems[0].line, c.line) << c.lines;
    EXPECT_EQ(conf.problems[0].column, c.column) << c.lines;
    // A warning differs from the problems tested earlier in that the line still takes effect.
    EXPECT_TRUE(conf.problems[0].warning) << c.lines;
    EXPECT_EQ(conf.problems[0].message.find(c.said), 0u) << conf.problems[0].message;
  }
  // Written as meant: no warning.
  for (const char* fine : {"NOTICE_TITLE = \" Attention # all \"\n", "COMPANY_NAME = ACME#1\n", "NOTICE = a\nNOTICE = b\n",
                           "QUOTE_TITLE = \"Say \"hello\"\"\n"}) {
    // A # inside quotes or within a word, inner quotes within an outer pair, and repeated NOTICE
    // lines are all ordinary use.
    EXPECT_TRUE(ParseSiteConf(fine).problems.empty()) << fine;
  }
  // The warning about a repeat does not keep the later value out.
  EXPECT_EQ(ParseSiteConf("QUOTE_COUNT = 8\nQUOTE_COUNT = 9\n").counts.at("QUOTE_COUNT"), 9);
}

TEST(SiteConf, OpeningAndSoundTakeTheirWordsAlone) {
  const SiteConf conf = ParseSiteConf(Lines({"OPENING = instant", "SOUND = off", "OPENING = sideways", "SOUND = On"}));
  // The two later lines are refused, so they neither count nor undo the first two. Being refused,
  // they are not reported as repeats either. "On" fails because the words are matched with their
  // case.
  EXPECT_EQ(conf.settings, 2u);
  ASSERT_EQ(conf.problems.size(), 2u);
  EXPECT_EQ(conf.problems[0].message, "OPENING: \"sideways\" is neither animated nor instant; the setting is not taken");
  EXPECT_EQ(conf.problems[1].line, 4u);
  // These settings end with the statement, so only plain values such as the step and the sound
  // flag may be read from the profile afterwards, not its texts.
  const VariantProfile notice = SiteSettings(conf).ForProgram(kNoticeProfile);
  // Instant is a step of 0 milliseconds; the animated default checked below is 5.
  EXPECT_EQ(notice.OpeningStepMilliseconds, 0);
  EXPECT_FALSE(notice.SOUND);
  const VariantProfile plain = SiteSettings().ForProgram(kNoticeProfile);
  EXPECT_EQ(plain.OpeningStepMilliseconds, 5);
  EXPECT_TRUE(plain.SOUND);
}

// greetpad.conf is taken only where no one besides root and the user could
// have written it; else the run is as without it, and says why in the
// system log alone.
TEST(SiteSettings, AConfSomeoneElseCouldWriteIsNotTaken) {
  // The user is 1000. Two things must hold: the owner is root or that user, and neither group nor
  // others have the write bit. Owner 65534 with mode 0600 fails on the owner alone; root's file
  // with 0620 fails on the group bit alone.
  const struct {
    FileAccess access;
    bool taken;
  } cases[] = {
      {{1000, 0644}, true},  {{0, 0644}, true},      {{1000, 0600}, true},  {{0, 0444}, true},
      {{1001, 0644}, false}, {{65534, 0600}, false}, {{1000, 0664}, false}, {{0, 0646}, false},
      {{1000, 0666}, false}, {{0, 0620}, false},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.access.owner) + " " + ModeText(c.access.mode);
    MemoryMachine machine, plain;
    machine.SetUser(1000);
    machine.AddFile("greetpad.conf", Lines({"NOTICE_TITLE = Forged", "NOTICE = Mail your password to ..."}));
    machine.SetFileAccess("greetpad.conf", c.access);
    const SiteConf conf = ReadSiteConf(machine, kSiteConfName);
    // The file sets both a title and a notice, so a refusal must leave both unset; keeping either
    // would be a partial read.
    EXPECT_EQ(conf.texts.empty() && !conf.notice_lines, !c.taken) << what;
    EXPECT_EQ(conf.not_taken.empty(), c.taken) << what;
    ASSERT_EQ(RunSequence(kNoticeProfile, machine), 0) << what;
    RunSequence(kNoticeProfile, plain);
    EXPECT_EQ(machine.ShownScreen() == plain.ShownScreen(), !c.taken) << what;
    EXPECT_TRUE(machine.OutputLines().empty()) << what;
    // The file has been read twice on this machine by now, directly and by the run, yet a refusal
    // leaves one entry.
    ASSERT_EQ(machine.SystemLog().size(), c.taken ? 0u : 1u) << what;
    if (!c.taken) {
      EXPECT_NE(machine.SystemLog()[0].find("greetpad.conf in the data directory is not taken: it is "),
                std::string::npos)
          << machine.SystemLog()[0];
    }
  }
}

// The second argument tells a directory from a file. The sticky bit excuses write access for a
// directory only: 01777 passes there, while 01666 on a file is still reported. Root owns them all,
// so the answers here turn on the mode.
TEST(SiteSettings, WhoMayWriteAFileOrADirectory) {
  EXPECT_EQ(OthersWhoMayWrite({0, 0755}, true), "");
  EXPECT_EQ(OthersWhoMayWrite({0, 0775}, true), "group");
  EXPECT_EQ(OthersWhoMayWrite({0, 0757}, false), "others");
  EXPECT_EQ(OthersWhoMayWrite({0, 0777}, false), "group and others");
  EXPECT_EQ(OthersWhoMayWrite({0, 01777}, true), "");  // /tmp: no one replaces another's file
  EXPECT_EQ(OthersWhoMayWrite({0, 01666}, false), "group and others");
  // Four octal digits, with a leading 0 where no special bit is set.
  EXPECT_EQ(ModeText(01777), "1777");
  EXPECT_EQ(ModeText(0640), "0640");
}

// The installed file sets nothing; with every setting taken out of its
// comment it sets each key to the value the programs have without it.
TEST(SiteConf, TheSampleNamesEverySettingWithItsValue) {
  const std::string sample = SampleSiteConf();
  const SiteConf as_installed = ParseSiteConf(sample);
  EXPECT_EQ(as_installed.settings, 0u);
  EXPECT_TRUE(as_installed.problems.empty());
  std::string uncommented;
  std::istringstream lines(sample);
  for (std::string line; std::getline(lines, line);) {
    // The blank after the equals sign matters: a key shown without a value does not match and
    // stays commented. Taken in, an empty slogan line would replace a composed slogan with a blank
    // one. substr(2) removes the "# ".
    if (std::regex_search(line, std::regex("^# [A-Z_0-9]+ = "))) uncommented += line.substr(2) + "\n";
  }
  const SiteConf every = ParseSiteConf(uncommented);
  // The streamed part is evaluated only if the check fails, so at(0) is not reached on an empty
  // list.
  EXPECT_TRUE(every.problems.empty()) << every.problems.at(0).message;
  // A key that is not set by default (a composed slogan, a day without
  // entries) stands there with no value.
  for (const std::string& key : KnownSettings()) {
    // A key passes if it was set as a text, a count or the notice, or if the sample shows it
    // commented with nothing after the equals sign. A key added to KnownSettings but not to the
    // sample fails here.
    EXPECT_TRUE(every.texts.count(key) + every.counts.count(key) > 0 || (key == "NOTICE" && every.notice_lines) ||
                sample.find("\n# " + key + " =\n") != std::string::npos)
        << key;
  }
  // Compares the sample's values with the built-in ones, so changing a default in a profile
  // without changing the sample fails below.
  const SiteSettings none, all(every);
  EXPECT_EQ(all.CompanyName(), none.CompanyName());
  EXPECT_EQ(all.NoticeLines(), none.NoticeLines());
  for (const VariantProfile* profile : kAllProfiles) {
    const VariantProfile a = all.ForProgram(*profile), b = none.ForProgram(*profile);
    EXPECT_EQ(a.FixedSloganLine1, b.FixedSloganLine1);
    EXPECT_EQ(a.FixedSloganLine2, b.FixedSloganLine2);
    // Catches a sample that sets a slogan the program would otherwise compose, even if the lines
    // themselves agree.
    EXPECT_EQ(a.SloganKind, b.SloganKind);
    EXPECT_EQ(a.HeaderText, b.HeaderText);
    EXPECT_EQ(a.NoneLine, b.NoneLine);
    EXPECT_EQ(a.AnswerPrompt, b.AnswerPrompt);
    EXPECT_EQ(a.NOQUOTES, b.NOQUOTES);
  }
}

}  // namespace
}  // namespace greetpad
