// The shipped sample files: every record can be shown, every day has entries.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/memory/memory_machine.h"
#include "sources/dated_file.h"
#include "sources/record_file.h"

namespace greetpad {
namespace {

std::string Example(std::string_view name) {
  std::ifstream in(std::string(GREETPAD_EXAMPLES_DIR) + "/" + std::string(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Examples, EveryRecordFitsAndIsWrittenWithCrLf) {
  for (const VariantProfile* profile : {&kTriviaProfile, &kBibleQuestionProfile, &kVerseProfile, &kQuoteProfile}) {
    const std::string bytes = Example(profile->DataFileName);
    ASSERT_FALSE(bytes.empty()) << profile->DataFileName;
    std::istringstream lines(bytes);
    int records = 0, in_record = 0;
    for (std::string line; std::getline(lines, line, '\n');) {
      ASSERT_TRUE(!line.empty() && line.back() == '\r') << profile->DataFileName;
      line.pop_back();
      EXPECT_LE(line.size(), profile->ItemLineLimit) << line;
      if (line == "*") {
        EXPECT_LE(in_record, 6) << profile->DataFileName << " record " << records + 1;
        ++records;
        in_record = 0;
      } else {
        ++in_record;
      }
    }
    EXPECT_EQ(in_record, 0);
    EXPECT_GE(records, profile == &kVerseProfile ? 30 : profile->NOQUOTES) << profile->DataFileName;
  }
}

TEST(Examples, DrawsFromTheSampleRecordFilesAlwaysShowARecord) {
  for (const VariantProfile* profile : {&kTriviaProfile, &kBibleQuestionProfile, &kVerseProfile, &kQuoteProfile}) {
    for (int minute = 0; minute < 60; minute += 7) {
      MemoryMachine machine;
      machine.SetClock({8, minute, minute % 60, minute % 100});
      machine.AddFile(std::string(profile->DataFileName), Example(profile->DataFileName));
      Console console(machine);
      RunState run;
      run.random.S = 977u * minute;
      DailyText text;
      DrawRecord(console, *profile, run, text);
      EXPECT_GE(text.ALINENO, 1);
      EXPECT_LE(text.QLINENO + text.ALINENO, 6);
    }
  }
}

TEST(Examples, EveryDayOfALeapYearHasEntries) {
  for (const VariantProfile* profile : {&kBirthdayProfile, &kEventsProfile}) {
    const std::string bytes = Example(profile->DataFileName);
    for (int month = 1; month <= 12; ++month) {
      const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      for (int day = 1; day <= days[month - 1]; ++day) {
        MemoryMachine machine;
        machine.SetDate({2024, month, day});
        machine.AddFile(std::string(profile->DataFileName), bytes);
        Console console(machine);
        RunState run;
        DailyText text;
        ReadDatedLines(console, *profile, run, text);
        EXPECT_GE(text.QLINENO, 1) << profile->DataFileName << " " << month << "/" << day;
      }
    }
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line, '\n');) {
      ASSERT_EQ(line.back(), '\r');
      EXPECT_LE(line.size() - 1, 5u + 72u) << line;
    }
  }
}

}  // namespace
}  // namespace greetpad
