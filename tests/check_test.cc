#include "check/check.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "core/random.h"
#include "platform/memory/memory_machine.h"
#include "sources/record_file.h"
#include "tests/support.h"

namespace greetpad {
namespace {

using testing::Lines;

FileReport Check(const std::string& bytes, const VariantProfile& profile) {
  MemoryMachine machine;
  machine.AddFile("FILE", bytes);
  return CheckFile(machine, "FILE", profile);
}

// "LINE severity text-that-must-appear" for each finding, in order.
std::vector<std::string> Brief(const FileReport& report) {
  std::vector<std::string> brief;
  for (const Finding& finding : report.findings) {
    const char* severity = finding.severity == Severity::kError ? "error" : finding.severity == Severity::kWarning ? "warning" : "note";
    brief.push_back(std::to_string(finding.line) + " " + severity + " " + finding.message);
  }
  return brief;
}

struct CheckCase {
  const char* name;
  const VariantProfile* profile;
  std::string bytes;
  std::vector<std::string> expected;  // "LINE severity" and a part of the message
};

TEST(Check, EachFaultIsReportedWhereItStands) {
  const CheckCase cases[] = {
      {"a clean file", &kTriviaProfile, Lines({"Q1", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*"}), {}},
      {"LF line ends only", &kQuoteProfile, "Q\n- A\n*\n",
       {"0 error lines end with LF alone", "0 error no record can ever be shown", "1 error the last record has no terminator"}},
      {"a LF inside a line", &kQuoteProfile, Lines({"Q\nR", "- A", "*"}) + Lines({"Q", "- B", "*", "Q", "- C", "*", "Q", "- D", "*", "Q", "- E", "*"}),
       {"1 warning 1 LF without a CR"}},
      {"Ctrl-Z before the end", &kTriviaProfile, Lines({"Q1", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*"}) + "\x1Arest",
       {"10 warning Ctrl-Z ends the file here: the 4 bytes"}},
      {"a record of seven lines", &kTriviaProfile,
       Lines({"1", "2", "3", "4", "5", "6", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*"}),
       {"1 error record 1 (lines 1-8) has 7 lines"}},
      {"an item line that trims to a star", &kTriviaProfile,
       Lines({"Q1", " * ", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*"}), {"1 error record 1 (lines 1-4) has an item line \"*\""}},
      {"no separator", &kTriviaProfile, Lines({"Q1", "*", "Q2", "- B", "*", "Q3", "- C", "*"}),
       {"1 error record 1 (lines 1-2) has an item line \"*\""}},
      {"a terminator with a blank", &kTriviaProfile,
       Lines({"Q1", "- A", "* ", "Q2", "- B", "*", "Q3", "- C", "*", "Q4", "- D", "*"}),
       {"3 warning this line begins with \"*\" and ends record 1 (lines 1-6)"}},
      {"no terminator at the end", &kTriviaProfile, Lines({"Q1", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*", "Q4", "- D"}),
       {"10 error the last record has no terminator"}},
      {"more records than the count", &kQuoteProfile,
       Lines({"1", "- a", "*", "2", "- b", "*", "3", "- c", "*", "4", "- d", "*", "5", "- e", "*", "6", "- f", "*"}),
       {"0 note a first draw reaches records 1 to 5; records 6 to 6"}},
      {"fewer records than the count", &kQuoteProfile, Lines({"Q", "- A", "*"}),
       {"0 note the file holds fewer records than the configured 5"}},
      {"a cut item and separator", &kBibleQuestionProfile,
       Lines({std::string(80, 'q'), "-" + std::string(79, 's'), std::string(90, 'a'), "*", "Q", "- B", "*", "Q", "- C", "*",
              "Q", "- D", "*", "Q", "- E", "*"}),
       {"1 warning line of 80 characters is cut to 74", "2 warning line of 80 characters is cut to 74"}},
      {"a line past 255 characters", &kTriviaProfile,
       Lines({std::string(300, 'x'), "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*"}),
       {"1 warning line of 300 characters: only the first 255 are read", "1 warning line of 255 characters is cut to 72"}},
      {"nothing to show", &kVerseProfile, Lines({"1", "2", "3", "4", "5", "6", "- A", "*"}),
       {"0 note the file holds fewer records", "0 error no record can ever be shown: greetpad-verse stops with status 99",
        "1 error record 1 (lines 1-8) has 7 lines"}},
      {"dated: not a date", &kEventsProfile, Lines({"7/04 x", "1301 x", "0230 x", "0704 fine"}),
       {"0 note no entries for 365 days", "1 warning \"7/04\" is not a month and day", "2 warning \"1301\"",
        "3 warning \"0230\""}},
      {"dated: seven entries for a day", &kBirthdayProfile,
       Lines({"1225 1", "1225 2", "1225 3", "0101 x", "1225 4", "1225 5", "1225 6", "1225 7", "1225 8"}),
       {"0 note no entries for 364 days", "8 warning a seventh entry for 12-25: only the first six of a day are shown (lines 1 to 7)",
        "9 warning entry 8 for 12-25 is never shown"}},
      {"dated: a cut text, a leap day", &kEventsProfile, Lines({"0704 " + std::string(80, 'y') + " \t", "0229 leap"}),
       {"0 note no entries for 364 days (the window is shown empty): 01-01 to 02-28, 03-01 to 07-03, 07-05 to 12-31",
        "1 warning text of 80 characters is cut to 72", "2 note shown only on the 29th of February"}},
      {"dated: nothing dated", &kEventsProfile, Lines({"hello"}),
       {"0 error no line carries a month and day", "1 warning \"hell\" is not a month and day"}},
  };
  for (const CheckCase& c : cases) {
    const std::vector<std::string> brief = Brief(Check(c.bytes, *c.profile));
    ASSERT_EQ(brief.size(), c.expected.size()) << c.name << ": " << ::testing::PrintToString(brief);
    for (std::size_t i = 0; i < brief.size(); ++i) {
      EXPECT_EQ(brief[i].rfind(c.expected[i], 0), 0u) << c.name << ": " << brief[i];
    }
  }
}

TEST(Check, TheShippedSamplesHaveNoErrorsOrWarnings) {
  for (const VariantProfile* profile : kAllProfiles) {
    if (profile->DataFileName.empty()) continue;
    MemoryMachine machine;
    std::FILE* file = std::fopen((std::string(GREETPAD_EXAMPLES_DIR) + "/" + std::string(profile->DataFileName)).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(file);
    machine.AddFile("FILE", bytes);
    const FileReport report = CheckFile(machine, "FILE", *profile);
    EXPECT_EQ(report.Count(Severity::kError), 0) << profile->DataFileName;
    EXPECT_EQ(report.Count(Severity::kWarning), 0) << profile->DataFileName;
    // Notes that stay: the 29th of February in the dated files, and VERSES.TXT
    // holding 34 records against a count of 365.
    EXPECT_LE(report.Count(Severity::kNote), 1) << FormatReport(report);
  }
}

TEST(Check, AnUnreadableFileIsReported) {
  MemoryMachine machine;
  const FileReport report = CheckFile(machine, "NONE.TXT", kQuoteProfile);
  EXPECT_EQ(report.read_error, 2);
  EXPECT_EQ(FormatReport(report), "NONE.TXT: error: cannot be read (run-time error 2)\n");
}

TEST(Check, FileNamesAndProgramNames) {
  EXPECT_EQ(ProfileForFileName("/srv/data/quotes.txt"), &kQuoteProfile);
  EXPECT_EQ(ProfileForFileName("Birthday.Txt"), &kBirthdayProfile);
  EXPECT_EQ(ProfileForFileName("NOTES.TXT"), nullptr);
  EXPECT_EQ(ProfileNamed("verse"), &kVerseProfile);
  EXPECT_EQ(ProfileNamed("greetpad-events"), &kEventsProfile);
  EXPECT_EQ(ProfileNamed("notice"), nullptr);  // reads no file
}

TEST(Check, TheSummaryLineCountsAndNamesTheProgram) {
  const FileReport report = Check(Lines({"Q", "- A", "*"}), kQuoteProfile);
  const std::string text = FormatReport(report);
  EXPECT_NE(text.find("FILE: note: the file holds fewer records"), std::string::npos) << text;
  EXPECT_NE(text.find("FILE: 0 errors, 0 warnings, 1 note (record file of greetpad-quote: 1 record, configured count 5)\n"),
            std::string::npos) << text;
}

// Random small record files: where the checker says no record can ever be
// shown the program's draw stops for want of one; where the draw stops, the
// checker said so, for every run or for some.
TEST(Check, SaysNothingCanBeShownExactlyWhenTheDrawStops) {
  const std::string long_star = std::string(72, ' ') + "*";
  const std::string alphabet[] = {"Q", "*", "* ", "- A", "x", "*x", "-", long_star, "1", "2"};
  const VariantProfile* profiles[] = {&kTriviaProfile, &kBibleQuestionProfile, &kQuoteProfile};
  RandomState random{99};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string bytes;
    const int count = RandomBelow(random, 18);
    for (int i = 0; i < count; ++i) bytes += alphabet[RandomBelow(random, 10)] + "\r\n";
    const VariantProfile& profile = *profiles[trial % 3];
    const FileReport report = Check(bytes, profile);
    bool says_none = false, says_may_stop = false;
    for (const Finding& finding : report.findings) {
      says_none |= finding.message.rfind("no record can ever be shown", 0) == 0;
      says_may_stop |= finding.message.rfind("a draw can meet the end of the file before it shows a record", 0) == 0;
    }
    const TimeOfDay clock{7, RandomBelow(random, 60), RandomBelow(random, 60), RandomBelow(random, 100)};
    const int status = testing::DrawFrom(profile, bytes, clock, random.S).status;
    if (says_none) {
      EXPECT_EQ(status, kNoRecordStatus) << bytes;
    }
    // A draw that stops was foretold: always, or on some runs.
    if (status == kNoRecordStatus) {
      EXPECT_TRUE(says_none || says_may_stop) << bytes << FormatReport(report);
    }
    if (::testing::Test::HasFailure()) break;
  }
}

int RunChecker(const std::string& arguments, std::string& output) {
  const std::string command = std::string(GREETPAD_BIN_DIR) + "/greetpad-check " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  output.clear();
  for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
  return WEXITSTATUS(pclose(pipe));
}

TEST(CheckCommand, ExitStatusesAndOptions) {
  const std::string examples = GREETPAD_EXAMPLES_DIR, faulty = std::string(GREETPAD_FIXTURES_DIR) + "/faulty";
  std::string output;
  EXPECT_EQ(RunChecker("--help", output), 0);
  EXPECT_NE(output.find("usage: greetpad-check"), std::string::npos);
  EXPECT_EQ(RunChecker("--version", output), 0);
  EXPECT_EQ(output, "greetpad-check 1.0.0\n");
  EXPECT_EQ(RunChecker("", output), 2);
  EXPECT_EQ(RunChecker("--frobnicate " + examples + "/QUOTES.TXT", output), 2);
  EXPECT_EQ(RunChecker(examples + "/*.TXT", output), 0);
  EXPECT_EQ(RunChecker(faulty + "/QUOTES.TXT", output), 1);
  EXPECT_NE(output.find("QUOTES.TXT:7: error: record 2 (lines 7-14) has 7 lines"), std::string::npos) << output;
  EXPECT_EQ(RunChecker(faulty + "/EVENTS.TXT", output), 0);  // warnings and notes only
  EXPECT_EQ(RunChecker("--program quote " + faulty + "/EVENTS.TXT", output), 1);
  EXPECT_EQ(RunChecker(faulty + "/missing/QUOTES.TXT " + faulty + "/QUOTES.TXT", output), 2);
  EXPECT_NE(output.find("missing/QUOTES.TXT: error: cannot be read (run-time error 2)"), std::string::npos) << output;
  EXPECT_NE(output.find("QUOTES.TXT: 2 errors"), std::string::npos) << output;  // the other file is still checked
  EXPECT_EQ(RunChecker(faulty, output), 2);  // a directory, named like no data file
  EXPECT_NE(output.find("cannot tell which program"), std::string::npos) << output;
}

}  // namespace
}  // namespace greetpad
