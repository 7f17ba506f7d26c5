// The shipped sample files: every record can be shown, every day has entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/memory/memory_machine.h"
#include "sources/dated_file.h"
#include "platform/toolkit/text_file.h"
#include "sources/record_file.h"
#include "sources/record_reach.h"
#include "tests/profiles.h"
#include "tests/reach_oracle.h"

namespace greetpad {
namespace {

std::string Example(std::string_view name) {
  std::ifstream in(std::string(GREETPAD_EXAMPLES_DIR) + "/" + std::string(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every line ends with CR LF, and no CR or LF stands alone.
void ExpectCrLfLineEnds(const std::string& bytes, std::string_view name) {
  ASSERT_GE(bytes.size(), 2u) << name;
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r') {
      EXPECT_EQ(bytes[at + 1], '\n') << name << " byte " << at;
    }
    if (bytes[at] == '\n') {
      EXPECT_EQ(bytes[at - 1], '\r') << name << " byte " << at;
    }
  }
}

// Each record, read by the programs' reader and judged by the record
// format's own rules, fits the window whole: no line is cut and it ends at
// the line that skipping counts too.
TEST(Examples, EveryRecordFitsAndIsWrittenWithCrLf) {
  for (const VariantProfile* profile : ProfilesOf(DailySource::RecordFile)) {
    SCOPED_TRACE(profile->DataFileName);
    const std::string bytes = Example(profile->DataFileName);
    ExpectCrLfLineEnds(bytes, profile->DataFileName);
    MemoryMachine machine;
    machine.AddFile(std::string(profile->DataFileName), bytes);
    TextFile file(machine);
    file.Open(profile->DataFileName);
    testing::RecordFileShape shape(profile->ItemLineLimit);
    for (Text line; !file.AtEnd();) {
      file.ReadLine(line);
      EXPECT_LE(line.Length(), profile->ItemLineLimit) << line.View();
      shape.AddLine(line);
    }
    std::size_t start = 0;
    for (std::size_t end : shape.ExactStars()) {
      const testing::RecordFileShape::RecordRead read = shape.ReadRecordAt(start);
      EXPECT_EQ(read.kind, testing::RecordFileShape::RecordRead::kFits) << "record from line " << start + 1;
      EXPECT_EQ(read.terminator, end) << "record from line " << start + 1;
      start = end + 1;
    }
    EXPECT_EQ(start, shape.LineCount());  // the last line ends the last record
    // Enough records for every first draw, or 30 where the count is larger.
    EXPECT_GE(shape.ExactStars().size(), std::min<std::size_t>(profile->NOQUOTES, 30));
  }
}

TEST(Examples, DrawsFromTheSampleRecordFilesAlwaysShowARecord) {
  for (const VariantProfile* profile : ProfilesOf(DailySource::RecordFile)) {
    for (int minute = 0; minute < 60; minute += 7) {
      MemoryMachine machine;
      machine.SetClock({8, minute, minute % 60, minute % 100});
      machine.AddFile(std::string(profile->DataFileName), Example(profile->DataFileName));
      Console console(machine);
      RunState run;
      run.random.S = 977u * minute;
      DailyText text;
      EXPECT_FALSE(DrawRecord(console, *profile, run, text).Ends());
      EXPECT_GE(text.ALINENO, 1);
      EXPECT_LE(text.QLINENO + text.ALINENO, 6);
    }
  }
}

TEST(Examples, EveryDayOfALeapYearHasEntries) {
  for (const VariantProfile* profile : ProfilesOf(DailySource::DatedFile)) {
    const std::string bytes = Example(profile->DataFileName);
    for (int month = 1; month <= 12; ++month) {
      const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      for (int day = 1; day <= days[month - 1]; ++day) {
        MemoryMachine machine;
        machine.SetDate({2024, month, day});
        machine.AddFile(std::string(profile->DataFileName), bytes);
        Console console(machine);
        DailyText text;
        EXPECT_FALSE(ReadDatedLines(console, *profile, text).Ends());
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
