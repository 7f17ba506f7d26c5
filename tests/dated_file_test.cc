/*
 * Tests how the lines for one date are picked out of a data file. Read puts the given bytes on a
 * new in-memory machine under the profile's file name, sets the date and runs ReadDatedLines, so
 * each case stands alone. The table covers the matching and line-end rules, and the last test
 * covers files that are missing or fail partway. The machine's read size is set in both, because
 * results must not depend on where a block ends.
 */
#include "sources/dated_file.h"

#include <gtest/gtest.h>

#include "platform/unicode.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_machine.h"
#include "run/run_sequence.h"

namespace greetpad {
namespace {

struct Dated {
  int status = 0;
  DailyText text;
  std::vector<std::string> lines;
};

// The default read_chunk is the largest std::size_t, which leaves reads unsplit.
Dated Read(const std::string& bytes, CalendarDate today, const VariantProfile& profile = kEventsProfile,
           std::size_t read_chunk = static_cast<std::size_t>(-1)) {
  MemoryMachine machine;
  machine.SetReadChunk(read_chunk);
  machine.SetDate(today);
  machine.AddFile(std::string(profile.DataFileName), bytes);
  Console console(machine);
  Dated dated;
  dated.status = ExitStatusOf(console, ReadDatedLines(console, profile, dated.text));
  // Quote lines count from 1 to QLINENO; they are copied so that whole lists can be compared.
  for (int i = 1; i <= dated.text.QLINENO; ++i) dated.lines.emplace_back(dated.text.QUOTELINES[i].View());
  return dated;
}

using Strings = std::vector<std::string>;

TEST(ReadDatedLines, KeepsTodaysEntriesAsTheRulesSay) {
  struct DatedCase {
    const char* name;
    std::string bytes;
    CalendarDate today;
    Strings lines;
  };
  // A line matches by its first four characters, month and day, and its text starts at the sixth.
  // A lone LF belongs to the line in the cases that also hold a CR, and ends the line where the
  // file has no CR. String literals are split after \x1A and \xBF because a hex escape would
  // otherwise take the digits that follow it.
  const DatedCase cases[] = {
      {"seven entries show the first six",
       "0704 1\r\n0704 2\r\n0704 3\r\n0704 4\r\n0704 5\r\n0704 6\r\n0704 7\r\n", {2026, 7, 4},
       {"1", "2", "3", "4", "5", "6"}},
      {"scattered entries in file order", "0101 a\r\n0704 first\r\n1225 b\r\n0704 second\r\n0703 c\r\n",
       {2026, 7, 4}, {"first", "second"}},
      {"a date alone is an empty line", "0704\r\n0704 \r\n0704 x\r\n", {2026, 7, 4}, {"", "", "x"}},
      {"the fifth character goes whatever it is", "0704-text\r\n0704  lead\r\n", {2026, 7, 4}, {"text", " lead"}},
      {"trailing blanks, tabs and controls go", "0704 text \t\x01\r\n", {2026, 7, 4}, {"text"}},
      {"80 characters are cut to 72", "0704 " + std::string(80, 'y') + "\r\n", {2026, 7, 4}, {std::string(72, 'y')}},
      {"29 February on its day", "0229 leap\r\n0301 march\r\n", {2024, 2, 29}, {"leap"}},
      {"29 February not on another", "0229 leap\r\n", {2026, 3, 1}, {}},
      {"short lines and one-digit dates never match", "07\r\n074 x\r\n7/4 x\r\n0704 x\r\n", {2026, 7, 4}, {"x"}},
      {"no entries for today", "0101 a\r\n", {2026, 7, 4}, {}},
      {"an empty file", "", {2026, 7, 4}, {}},
      {"LF inside a line belongs to it", "0704 a\nb\r\n", {2026, 7, 4}, {"a\nb"}},
      {"a date after a LF alone is inside a line", "0101 a\n0704 no\r\n\n0704 no\r\n0704 yes", {2026, 7, 4}, {"yes"}},
      {"LF line ends, UTF-8", "0101 a\n0704 Caf\xC3\xA9\n\n0704 \xD0\x9C\xD0\xB8\xD1\x80\n", {2026, 7, 4},
       {"Caf\u00E9", "\u041C\u0438\u0440"}},
      {"the first line after a byte-order mark", "\xEF\xBB\xBF" "0704 first\r\n0704 second\r\n", {2026, 7, 4},
       {"first", "second"}},
      {"a CR alone ends a line", "0101 a\r0704 one\r\r\n0704 two\r", {2026, 7, 4}, {"one", "two"}},
      {"Ctrl-Z ends the file", "0704 one\r\n07\x1A" "04 no\r\n0704 no\r\n", {2026, 7, 4}, {"one"}},
      {"Ctrl-Z inside today's line", "0704 o\x1Ane\r\n0704 no\r\n", {2026, 7, 4}, {"o"}},
      {"the date deep in a long line", std::string(300, 'x') + "0704 no\r\n0704 yes\r\n", {2026, 7, 4}, {"yes"}},
  };
  // Each case also with reads of a few bytes, so block ends fall everywhere.
  for (const DatedCase& c : cases) {
    // Reads this small cut through dates, CR LF pairs, the byte-order mark and UTF-8 letters, so
    // the reader has to carry its state from one block to the next.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7}}) {
      EXPECT_EQ(Read(c.bytes, c.today, kEventsProfile, chunk).lines, c.lines) << c.name << ", reads of " << chunk;
    }
    const Dated dated = Read(c.bytes, c.today);
    ASSERT_EQ(dated.status, 0) << c.name;
    EXPECT_EQ(dated.lines, c.lines) << c.name;
    std::uint16_t longest = 0;
    for (const std::string& line : c.lines) longest = std::max<std::uint16_t>(longest, unicode::CellsOf(line));
    EXPECT_EQ(dated.text.MAXLENGTH, longest) << c.name;
    EXPECT_EQ(dated.text.QLINELENGTH, longest) << c.name;
    // Dated entries fill only the quote lines, so no author line may appear.
    EXPECT_EQ(dated.text.ALINENO, 0) << c.name;
    EXPECT_FALSE(dated.text.ISTRIVIA);
  }
}

TEST(ReadDatedLines, EachProgramTakesItsOwnFileAndTitle) {
  const Dated birthday = Read("1222 Someone\r\n", {2026, 12, 22}, kBirthdayProfile);
  EXPECT_EQ(birthday.lines, Strings{"Someone"});
  EXPECT_EQ(birthday.text.HEADER, " Born on this day... ");
  const Dated events = Read("1222 Something\r\n", {2026, 12, 22}, kEventsProfile);
  EXPECT_EQ(events.text.HEADER, " On this day in history... ");
}

TEST(ReadDatedLines, AFileThatCannotBeReadStopsTheRunWithTheRunTimeError) {
  const struct {
    const char* name;
    std::optional<std::string> readable;
    int status;
  } cases[] = {
      {"missing", std::nullopt, 2},
      {"before today's line", "0101 New Year\r\n12", 161},
      {"after today's line", "1222 Someone\r\n1223 Other\r\n", 161},
  };
  for (const auto& c : cases) {
    MemoryMachine machine;
    machine.SetDate({2026, 12, 22});
    // With reads of five bytes, the readable part arrives in several blocks before the fault.
    machine.SetReadChunk(5);
    // The "missing" case adds no file at all, so it ends with status 2 and not with the read
    // fault's 161.
    if (c.readable) machine.AddUnreadableFile("EVENTS.TXT", *c.readable, io_error::kReadFault);
    Console console(machine);
    DailyText text;
    const int status = ExitStatusOf(console, ReadDatedLines(console, kEventsProfile, text));
    EXPECT_EQ(status, c.status) << c.name;
    // Whatever the failure, the run leaves exactly one line of output.
    ASSERT_EQ(machine.OutputLines().size(), 1u) << c.name;
  }
}

}  // namespace
}  // namespace greetpad
