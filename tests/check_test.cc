/*
 * Tests the data file checker and fixer at three levels. The in-process tests put bytes into a
 * MemoryMachine, run CheckFile and compare findings or the formatted report, or call FixDataFile
 * directly. The random tests use fixed seeds and hold the checker's verdicts against the programs'
 * own draw, or one way of reading against another. The last group runs the built program through a
 * shell on files in a Scratch directory, and compares exit status, printed text and the bytes left
 * on disk. There the order is: write the files, set modes or links, run, then read back.
 */
#include "check/check.h"
#include "check/encoding.h"
#include "check/fix.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/random.h"
#include "platform/cp437.h"
#include "platform/memory/memory_machine.h"
#include "sources/record_file.h"
#include "tests/scratch_directory.h"
#include "tests/support.h"

namespace greetpad {
namespace {

using testing::Lines;

// Puts the bytes into a new machine under the fixed name FILE, so nothing carries over between
// calls and report lines can be matched by their "FILE:" start. No greetpad.conf is added, so the
// profile's own counts apply: 5 records for kQuoteProfile.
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
    const std::string column = finding.column != 1 ? ":" + std::to_string(finding.column) : "";
    brief.push_back(std::to_string(finding.line) + column + " " + severity + " " + finding.message);
  }
  return brief;
}

// One input with its full list of findings. An expected entry needs to match the start of a Brief
// string, so long messages can be cut short, but a finding left out of the list fails the case.
struct CheckCase {
  const char* name;
  const VariantProfile* profile;
  std::string bytes;
  std::vector<std::string> expected;  // "LINE severity" and a part of the message
};

// Runs each row of the table through Check and compares the outcome with Brief. A new kind of
// finding that also fires on these inputs changes the number of entries and so shows up here, even
// if the older messages are untouched.
TEST(Check, EachFaultIsReportedWhereItStands) {
  // Numbers to follow in the rows: 42 two-byte letters are 84 bytes but 42 cells and pass, while
  // 40 wide characters fill 80 cells and are cut to 72. "0704 " and 80 letters end at column 85,
  // so after a blank the tab stands at 87. Days are counted out of 366: entries for two dates
  // leave 364 empty. The UTF-16 text has an explicit length of 24, since its NUL bytes would
  // otherwise end the string after the first letter.
  const CheckCase cases[] = {
      {"a clean file", &kTriviaProfile, Lines({"Q1", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*"}), {}},
      // Read as written: UTF-8 and LF line ends are the programs' forms too.
      {"LF line ends only", &kQuoteProfile, "Q\n- A\n*\n", {"0 note the file holds fewer records"}},
      {"written in UTF-8", &kQuoteProfile, Lines({"Caf\xC3\xA9 au lait, always.", "- Ren\xC3\xA9", "*"}),
       {"0 note the file holds fewer records"}},
      {"a byte-order mark", &kQuoteProfile, "\xEF\xBB\xBF" + Lines({"Quote", "- A", "*"}),
       {"0 note the file holds fewer records"}},
      {"UTF-16", &kQuoteProfile, std::string("\xFF\xFEQ\0\r\0\n\0-\0 \0A\0\r\0\n\0*\0\r\0\n\0", 24),
       {"0 error no record can ever be shown",
        "1 error written in UTF-16, which the programs do not read: greetpad-check --fix --from=UTF-16",
        "1 error the last record has no terminator", "2 warning 3 LFs without a CR"}},
      {"lengths in cells", &kQuoteProfile,
       Lines({[] { std::string r; for (int i = 0; i < 42; ++i) r += "\u0436"; return r; }(), "- A", "*",
              [] { std::string w; for (int i = 0; i < 40; ++i) w += "\u4E2D"; return w; }(), "- B", "*"}),
       {"0 note the file holds fewer records", "4 warning line of 80 characters is cut to 72"}},
      {"UTF-8 only after the first block", &kQuoteProfile,
       Lines({std::string(70000, 'x'), "- A", "*", "Caf\xC3\xA9", "- B", "*"}),
       {"0 note the file holds fewer records", "1 warning line of 70000 characters", "1 warning line of 255 characters is cut",
        "4:4 error UTF-8 from here, but the first 64 KiB of the file hold no UTF-8 character"}},
      {"code page 437 that is no UTF-8", &kQuoteProfile, Lines({"Caf\x82 au lait", "- Ren\x82", "*"}),
       {"0 note the file holds fewer records"}},
      {"a LF inside a line", &kQuoteProfile, Lines({"Q\nR", "- A", "*"}) + Lines({"Q", "- B", "*", "Q", "- C", "*", "Q", "- D", "*", "Q", "- E", "*"}),
       {"1 warning 1 LF without a CR"}},
      {"Ctrl-Z before the end", &kTriviaProfile, Lines({"Q1", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*"}) + "\x1Arest",
       {"10 warning Ctrl-Z ends the file here: the 4 bytes"}},
      {"a record of seven lines", &kTriviaProfile,
       Lines({"1", "2", "3", "4", "5", "6", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*"}),
       {"1 error record 1 (lines 1-8) has 7 lines"}},
      {"an item line that trims to a star", &kTriviaProfile,
       Lines({"Q1", " * ", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*"}),
       {"1 error record 1 (lines 1-4) has an item line \"*\"", "2:3 warning blanks or tabs after the text"}},
      {"no separator", &kTriviaProfile, Lines({"Q1", "*", "Q2", "- B", "*", "Q3", "- C", "*"}),
       {"1 error record 1 (lines 1-2) has an item line \"*\""}},
      {"a terminator with a blank", &kTriviaProfile,
       Lines({"Q1", "- A", "* ", "Q2", "- B", "*", "Q3", "- C", "*", "Q4", "- D", "*"}),
       {"3 warning this line begins with \"*\" and ends record 1 (lines 1-6)",
        "3:2 warning blanks or tabs after the text: the window counts them as text (an author line is pushed left); "
        "greetpad-check --fix drops them"}},
      {"tabs, and blanks after the text", &kQuoteProfile, Lines({"Well\tdone \t", "- A\tB ", "*"}),
       {"0 note the file holds fewer records", "1:5 warning a tab shows as \"\u25CB\"", "1:11 warning a tab shows",
        "1:11 warning blanks or tabs after the text", "2:4 warning a tab shows", "2:6 warning blanks or tabs"}},
      {"no terminator at the end", &kTriviaProfile, Lines({"Q1", "- A", "*", "Q2", "- B", "*", "Q3", "- C", "*", "Q4", "- D"}),
       {"10 error the last record has no terminator"}},
      {"more records than the count", &kQuoteProfile,
       Lines({"1", "- a", "*", "2", "- b", "*", "3", "- c", "*", "4", "- d", "*", "5", "- e", "*", "6", "- f", "*"}),
       {"0 warning record 6 is never shown: a draw reaches the first 5; set QUOTE_COUNT = 6 in greetpad.conf"}},
      {"more records than the count, one in reach unshowable", &kQuoteProfile,
       Lines({"1", "- a", "*", "2", "x", "x", "x", "x", "x", "- b", "*", "3", "- c", "*", "4", "- d", "*", "5", "- e", "*",
              "6", "- f", "*"}),
       {"0 note a first draw reaches records 1 to 5; record 6 comes within reach only after",
        "4 error record 2 (lines 4-11) has 7 lines"}},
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
      {"dated: dates that can never be shown", &kEventsProfile,
       Lines({"7/04 x", "1301 x", "0230 x", "0431 x", "ab12 x", "0704 fine", "0229 leap"}),
       {"0 note no entries for 364 days", "1 error \"7/04\" is not a month and day as four digits: this line never shows",
        "2 error \"1301\"", "3 error \"0230\"", "4 error \"0431\"", "5 error \"ab12\"", "7 note shown only on the 29th"}},
      {"dated: a NUL in the date", &kBirthdayProfile, std::string("12\0", 3) + Lines({"23 x", "1301 y"}),
       {"0 error no line carries a month and day", "1 error \"12\\x002\" is not a month", "1:3 warning a NUL (\\x00)",
        "2 error \"1301\""}},
      {"dated: escape sequences in the data", &kEventsProfile, Lines({"\x1b[2Jx", "\x1b" "c r", "\x1b]0;T"}),
       {"0 error no line carries a month and day", "1 warning an escape (\\x1B)", "1 error \"\\x1B[2J\"",
        "2 warning an escape", "2 error \"\\x1Bc r\"", "3 warning an escape", "3 error \"\\x1B]0;\""}},
      {"stray controls, in a line read whole and in lines passed", &kQuoteProfile,
       Lines({"B\bBold, _\bu_\bn, \x1b[1mred\x1b[0m\fnext", "- A", "*", "\x07", "\x01\x03\x0e\x10\x13\x7f glyphs", "- B\v",
              "*"}),
       {"0 note the file holds fewer records", "1:2 warning a backspace (\\x08), from a letter struck over for bold or "
        "underline, shows as \"\u25D8\"; greetpad-check --fix drops it and keeps one letter of each overstrike",
        "1:10 warning a backspace", "1:13 warning a backspace", "1:17 warning an escape", "1:24 warning an escape",
        "1:28 warning a form feed (\\x0C)", "4 warning a bell (\\x07)", "6:4 warning a vertical tab (\\x0B)"}},
      {"a C1 control in UTF-8", &kVerseProfile, Lines({"Caf\u00E9 \u0085", "- A", "*"}),
       {"0 note the file holds fewer records", "1:6 warning a C1 control (U+0085)"}},
      {"the same byte in code page 437 is a letter", &kVerseProfile, Lines({"Caf\x82 \x85", "- A", "*"}),
       {"0 note the file holds fewer records"}},
      {"dated: seven entries for a day", &kBirthdayProfile,
       Lines({"1225 1", "1225 2", "1225 3", "0101 x", "1225 4", "1225 5", "1225 6", "1225 7", "1225 8"}),
       {"0 note no entries for 364 days", "8 warning a seventh entry for 12-25: only the first six of a day are shown (lines 1 to 7)",
        "9 warning entry 8 for 12-25 is never shown"}},
      {"dated: a cut text, a leap day", &kEventsProfile, Lines({"0704 " + std::string(80, 'y') + " \t", "0229 leap"}),
       {"0 note no entries for 364 days (the window is shown empty): 01-01 to 02-28, 03-01 to 07-03, 07-05 to 12-31",
        "1 warning text of 80 characters is cut to 72", "1:87 warning a tab shows",
        "2 note shown only on the 29th of February"}},
      {"dated: letters where the date goes, as the file's characters", &kEventsProfile,
       Lines({"Caf\x82 au lait", "0101 ok"}),
       {"0 note no entries for 365 days", "1 error \"Caf\u00E9\" is not a month and day"}},
      {"dated: UTF-8 letters where the date goes", &kEventsProfile, Lines({"\u041A\u0430\u0444\u0435 x", "0101 ok"}),
       {"0 note no entries for 365 days", "1 error \"\u041A\u0430\u0444\u0435\" is not a month and day"}},
      {"dated: nothing dated", &kEventsProfile, Lines({"hello"}),
       {"0 error no line carries a month and day", "1 error \"hell\" is not a month and day"}},
  };
  // All rows share this one loop, and the name of the row is printed with a failure because the
  // line number is the same for each of them.
  for (const CheckCase& c : cases) {
    const std::vector<std::string> brief = Brief(Check(c.bytes, *c.profile));
    // This must be an ASSERT: the loop below indexes expected with the position in brief, and a
    // longer brief would read past its end. A mismatch leaves the whole test, so the rows after it
    // are not run.
    ASSERT_EQ(brief.size(), c.expected.size()) << c.name << ": " << ::testing::PrintToString(brief);
    for (std::size_t i = 0; i < brief.size(); ++i) {
      // rfind with start position 0 can match at position 0 alone, which makes it a test for
      // "starts with". A text found further inside the message gives npos and fails.
      EXPECT_EQ(brief[i].rfind(c.expected[i], 0), 0u) << c.name << ": " << brief[i];
    }
  }
}

// Holds the sample files to what the checker demands of a site's own files. The samples are read
// from the examples directory and handed over under the name FILE, so the profile is chosen by the
// loop and not by the file name.
TEST(Check, TheShippedSamplesHaveNoErrorsOrWarnings) {
  for (const VariantProfile* profile : kAllProfiles) {
    // Profiles whose source is no data file are passed over, as there is nothing on disk to open
    // for them.
    if (!ReadsDataFile(profile->SourceKind)) continue;
    MemoryMachine machine;
    std::FILE* file = std::fopen((std::string(GREETPAD_EXAMPLES_DIR) + "/" + std::string(profile->DataFileName)).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string bytes;
    // The character is kept in an int, so that a byte 0xFF in the file stays different from EOF.
    // In a char the two could not be told apart and the file might seem to end early.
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

// A file that cannot be read says why in plain words, and with the number
// the programs would stop with.
TEST(Check, AnUnreadableFileIsReportedWithItsReason) {
  // The first value is the error the machine gives on opening, and also the number printed in
  // brackets. The row with 0 is the exception: it adds no file at all, which ends as error 2.
  // Three rows share number 5 and differ by their reason, so the reason must reach the report and
  // not just the number.
  const struct {
    int error;
    const char* reason;
    const char* line;
  } cases[] = {
      {0, "", "NONE.TXT: error: no such file [run-time error 2]\n"},
      {5, "permission denied", "NONE.TXT: error: permission denied [run-time error 5]\n"},
      {5, "is a directory", "NONE.TXT: error: is a directory [run-time error 5]\n"},
      {5, "not a regular file", "NONE.TXT: error: not a regular file [run-time error 5]\n"},
      {8, "", "NONE.TXT: error: larger than 1 GiB, which the programs refuse [run-time error 8]\n"},
  };
  for (const auto& c : cases) {
    MemoryMachine machine;
    // With 0 the machine stays empty, so that CheckFile meets a name that does not exist instead
    // of one that refuses to open.
    if (c.error != 0) machine.AddUnopenableFile("NONE.TXT", c.error, c.reason);
    const FileReport report = CheckFile(machine, "NONE.TXT", kQuoteProfile);
    EXPECT_EQ(FormatReport(report), c.line);
  }
  // Here the file opens and then fails while it is read. The content lacks a terminator, yet the
  // report must be the read error alone: findings drawn from a partly read file would say
  // something about data the checker has not seen.
  MemoryMachine machine;
  machine.AddUnreadableFile("BAD.TXT", "Q\r\n- A\r\n", io_error::kReadFault);
  EXPECT_EQ(FormatReport(CheckFile(machine, "BAD.TXT", kQuoteProfile)),
            "BAD.TXT: error: a read of the file failed [run-time error 161]\n");
}

// Whatever the data, the report is whole and safe on a terminal: valid
// UTF-8, no control character but the line ends, one summary line last.
TEST(Check, TheReportOfAnyBytesIsWholeAndSafeOnATerminal) {
  // The seed is fixed, so a trial that fails does so again on the next run with the same bytes.
  RandomState random{2024};
  for (int trial = 0; trial < 300; ++trial) {
    std::string bytes;
    const int size = RandomBelow(random, 400);
    // About one byte in eight is made a CR. With evenly spread bytes line ends would be rare, and
    // the trials would test a few long lines instead of many short ones, with few findings in
    // each.
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(RandomBelow(random, 8) == 0 ? '\r' : RandomBelow(random, 256));
    // Odd trials are read as a dated file and even ones as a record file, so both kinds of report
    // are covered by the same 300 trials.
    const std::string report = FormatReport(Check(bytes, trial % 2 ? kEventsProfile : kQuoteProfile));
    // Walks the report one decoded character at a time; the step is the length the decoder
    // returns. A length of 0 means invalid UTF-8, and it has to end the test there, because the
    // position would not move on and the loop would not finish.
    for (std::size_t at = 0; at < report.size();) {
      const Utf8Character character = DecodeUtf8(std::string_view(report).substr(at));
      ASSERT_GT(character.length, 0u) << "invalid UTF-8 at " << at << ": " << report;
      // Allowed are the line feed, 0x20 to 0x7E, and 0xA0 upward. The range 0x80 to 0x9F is left
      // out because those are C1 controls, which some terminals act on even when they arrive as
      // well-formed UTF-8.
      ASSERT_TRUE(character.code == '\n' || (character.code >= 0x20 && character.code != 0x7F &&
                                             (character.code < 0x80 || character.code >= 0xA0)))
          << "control " << int(character.code) << " in " << report;
      at += character.length;
    }
    // The report ends in a line feed, so the search begins one character before it to find the end
    // of the line before the last. For "a\nFILE: x\n", 10 characters long, it starts at 8, finds
    // 1, and the summary is cut from 2. A report of one line gives npos and is taken from its
    // beginning.
    const std::size_t last_line = report.rfind('\n', report.size() - 2);
    const std::string summary = report.substr(last_line == std::string::npos ? 0 : last_line + 1);
    EXPECT_EQ(summary.rfind("FILE: ", 0), 0u) << report;
    EXPECT_NE(summary.find(" file of greetpad-"), std::string::npos) << report;
  }
}

// A character that would not show as itself is escaped, so a key that
// holds one cannot look like the key it is not.
TEST(Check, SettingsTextShowsWhatIsThere) {
  // Whether a character is escaped depends on its neighbour: the accent U+0301 stays after the "e"
  // of "Cafe", but is escaped after a quote mark or at the start, where it has no letter to sit
  // on. A backslash in the text is doubled, so an escape in the output cannot be mistaken for the
  // same characters typed in the file. Literals such as "a\xE2\x80\xAE" "b" are split because the
  // b would otherwise be read as one more hex digit.
  const struct {
    std::string text, shown;
  } cases[] = {
      {"COMPANY_NAME\xEF\xBB\xBF", "COMPANY_NAME\\u{FEFF}"},
      {"\xE2\x80\x8BQUOTE", "\\u{200B}QUOTE"},
      {"a\xE2\x80\xAE" "b", "a\\u{202E}b"},
      {"\"\xCC\x81KEY\"", "\"\\u{0301}KEY\""},
      {"\xCC\x81", "\\u{0301}"},
      {"line\xE2\x80\xA8next", "line\\u{2028}next"},
      {"\xE3\x85\xA4", "\\u{3164}"},  // a Hangul filler
      {"Cafe\xCC\x81 \xE4\xB8\xAD \xF0\x9F\x98\x80", "Cafe\xCC\x81 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
      {"a\\b\x1B", "a\\\\b\\x1B"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ForTerminal(c.text), c.shown) << c.text;
}

// The directory part and the letter case of a file name do not matter, and a program is found by
// its short or its full name. The results are compared as pointers: a caller gets the address of
// the one profile object, or nullptr when nothing fits.
TEST(Check, FileNamesAndProgramNames) {
  EXPECT_EQ(ProfileForFileName("/srv/data/quotes.txt"), &kQuoteProfile);
  EXPECT_EQ(ProfileForFileName("Birthday.Txt"), &kBirthdayProfile);
  EXPECT_EQ(ProfileForFileName("NOTES.TXT"), nullptr);
  EXPECT_EQ(ProfileNamed("verse"), &kVerseProfile);
  EXPECT_EQ(ProfileNamed("greetpad-events"), &kEventsProfile);
  EXPECT_EQ(ProfileNamed("notice"), nullptr);  // reads no file
}

// A file with one record and one finding shows the singular forms "1 note" and "1 record" beside
// the plural "0 errors". The configured count is printed even though the file holds fewer records
// than that.
TEST(Check, TheSummaryLineCountsAndNamesTheProgram) {
  const FileReport report = Check(Lines({"Q", "- A", "*"}), kQuoteProfile);
  const std::string text = FormatReport(report);
  EXPECT_NE(text.find("FILE: note: the file holds fewer records"), std::string::npos) << text;
  EXPECT_NE(text.find("FILE: 0 errors, 0 warnings, 1 note (record file of greetpad-quote: 1 record, configured count 5)\n"),
            std::string::npos) << text;
}

// Random small record files, each item line its own: a record the checker
// calls never shown (or a last record without its terminator) is never shown
// by any of 200 draws, and a last record ended by "*x" or "* " that it
// takes as shown is shown by some.
TEST(Check, ItsRecordVerdictsAgreeWithTheDraw) {
  // The pieces sit close to the edge of what ends a record: a star alone, a star with something
  // after it, a separator and plain text. Drawing from so few makes odd neighbours, such as two
  // terminators in a row, frequent in files of at most 11 lines.
  const std::string alphabet[] = {"Q", "*", "*x", "* ", "- A", "x"};
  RandomState random{404};
  // Counts how often the last check of the loop was really made. That check has many conditions,
  // and without the count a change that made one of them false for good would leave the test
  // passing while it checks nothing.
  int tails_shown = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<std::string> lines;
    for (int i = RandomBelow(random, 12); i > 0; --i) {
      const std::string piece = alphabet[RandomBelow(random, 6)];
      // Plain text gets its line number, so "Q" as the third line becomes "Q3". This makes the
      // text unique, and a shown record can be traced back to the line it came from.
      lines.push_back(piece == "Q" || piece == "x" ? piece + std::to_string(lines.size() + 1) : piece);
    }
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    std::set<std::size_t> shown_lines;  // the first item line of each record a draw shows, from 1
    // The clock stays the same for the 200 draws and just the random state differs. Multiplying by
    // the large odd constant spreads the small numbers over the 32-bit range; the product wraps
    // around, which is well defined for unsigned values, and different counters give different
    // states.
    for (std::uint32_t state = 0; state < 200; ++state) {
      const testing::DrawOutcome drawn = testing::DrawFrom(kQuoteProfile, bytes, {12, 0, 0, 0}, state * 2654435761u);
      // A draw that stopped, or that ended with QLINENO at 0, has no first item line to look up,
      // so it must not add to the set.
      if (drawn.status != 0 || drawn.text.QLINENO == 0) continue;
      const std::string first(drawn.text.QUOTELINES[1].View());
      const auto at = std::find(lines.begin(), lines.end(), first);
      // The position in the vector counts from 0 and lines in findings count from 1; adding 1 here
      // lets the checks below compare the two directly.
      if (at != lines.end()) shown_lines.insert(static_cast<std::size_t>(at - lines.begin()) + 1);
    }
    const FileReport report = Check(bytes, kQuoteProfile);
    std::size_t exact_stars = 0, last_exact = 0;
    // Afterwards last_exact is the number, from 1, of the last line that is exactly "*", or 0 if
    // there is none. Lines such as "* " or "*x" are not counted: these are the doubtful
    // terminators that the tail check further down is about.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "*") ++exact_stars, last_exact = i + 1;
    }
    for (const Finding& finding : report.findings) {
      if (finding.message.find("is never shown") != std::string::npos && finding.message.rfind("record", 0) == 0) {
        EXPECT_EQ(shown_lines.count(finding.line), 0u) << bytes << finding.message;
      }
      if (finding.message.find("the last record has no terminator") != std::string::npos) {
        // The finding stands where the unfinished record begins. Records drawn from the file must
        // start above that line; one that starts on it or below would be the record the checker
        // ruled out.
        for (std::size_t line : shown_lines) EXPECT_LT(line, finding.line) << bytes;
      }
    }
    // A last record after the exact "*" lines that the checker counts and
    // does not call never shown: some draw shows it when the count reaches it.
    const bool tail_counted = report.facts.find(Plural(exact_stars + 1, "record", "records") + ",") == 0;
    bool tail_never = false;
    // Line last_exact + 1 is where the tail begins. Any finding there, whatever it says, takes the
    // file out of the check below, which is made on tails the checker had nothing to say about.
    for (const Finding& finding : report.findings) tail_never = tail_never || finding.line == last_exact + 1;
    if (tail_counted && !tail_never && exact_stars + 1 <= kQuoteProfile.NOQUOTES && last_exact < lines.size() &&
        (lines[last_exact] == "Q" + std::to_string(last_exact + 1) || lines[last_exact] == "x" + std::to_string(last_exact + 1))) {
      EXPECT_EQ(shown_lines.count(last_exact + 1), 1u) << bytes;
      ++tails_shown;
    }
  }
  // The seed is fixed, so this number does not vary from run to run; it changes when the alphabet,
  // the order of random calls or the checker's verdicts change.
  EXPECT_GT(tails_shown, 5);
}

// Random small record files: where the checker says no record can ever be
// shown the program's draw stops for want of one; where the draw stops, the
// checker said so, for every run or for some.
TEST(Check, SaysNothingCanBeShownExactlyWhenTheDrawStops) {
  // The star is character 73. kQuoteProfile keeps 72 characters of a line, so what is left after
  // the cut is blank, although the line as stored does hold a star.
  const std::string long_star = std::string(72, ' ') + "*";
  const std::string alphabet[] = {"Q", "*", "* ", "- A", "x", "*x", "-", long_star, "1", "2"};
  const std::vector<const VariantProfile*> profiles = ProfilesOf(DailySource::RecordFile);
  RandomState random{99};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string bytes;
    const int count = RandomBelow(random, 18);
    for (int i = 0; i < count; ++i) bytes += alphabet[RandomBelow(random, 10)] + "\r\n";
    // The trials take the record file profiles in turn, so differences in count or line width
    // between them are covered too.
    const VariantProfile& profile = *profiles[static_cast<std::size_t>(trial) % profiles.size()];
    const FileReport report = Check(bytes, profile);
    bool says_none = false, says_may_stop = false;
    for (const Finding& finding : report.findings) {
      // The two phrases are different strengths of the same verdict: the first speaks of every
      // run, the second of some runs. Both are looked for at the start of a message and gathered
      // over all findings, as their place in the report is not what is tested.
      says_none |= finding.message.rfind("no record can ever be shown", 0) == 0;
      says_may_stop |= finding.message.rfind("a draw can meet the end of the file before it shows a record", 0) == 0;
    }
    // The clock and the random state both go into the draw. The hour is fixed and the smaller
    // units vary, so that repeated trials do not start their draw from the same time.
    const TimeOfDay clock{7, RandomBelow(random, 60), RandomBelow(random, 60), RandomBelow(random, 100)};
    const int status = testing::DrawFrom(profile, bytes, clock, random.S).status;
    // The strong verdict is checked in one direction here: if nothing can be shown, this draw must
    // stop. The weak verdict cannot be refuted by one draw that succeeds, so it is not checked
    // this way round.
    if (says_none) {
      EXPECT_EQ(status, kNoRecordStatus) << bytes;
    }
    // A draw that stops was foretold: always, or on some runs.
    if (status == kNoRecordStatus) {
      // This is the other direction. A draw that stopped needs one of the two verdicts in the
      // report; without it the checker would have passed a file that can leave a login with no
      // text.
      EXPECT_TRUE(says_none || says_may_stop) << bytes << FormatReport(report);
    }
    // EXPECT lets the loop go on, so it is left by hand after the first failure; otherwise one
    // fault could print its message for thousands of trials.
    if (::testing::Test::HasFailure()) break;
  }
}

// Past the first hundred findings of a kind the report says how many more
// there are and where the last stands, in one line; every one is counted.
TEST(Check, TheReportKeepsAHundredOfAKindAndCountsTheRest) {
  // All 250 lines have the same fault, so they fall into one kind and pass the limit of a hundred
  // by 150.
  std::string bytes;
  for (int line = 0; line < 250; ++line) bytes += "no date here\r\n";
  const FileReport report = Check(bytes, kEventsProfile);
  EXPECT_EQ(report.Count(Severity::kError), 251u);  // and "no line carries a month and day"
  const std::string text = FormatReport(report);
  // 103 lines in all: one for the error about the whole file, 100 findings printed in full, one
  // that stands for the other 150, and the summary. The summary still counts 251, so the limit
  // applies to what is printed and not to what is counted.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 100 + 1 + 1);
  EXPECT_NE(text.find("FILE:250:1: error: 150 more like the one on line 1 (the first 100 of that kind are above); "
                      "the last is on this line\n"),
            std::string::npos)
      << text.substr(text.size() - 400);
  EXPECT_NE(text.find("FILE: 251 errors, 0 warnings, 0 notes"), std::string::npos);
}

// Lines passed through the blocks unread, or as repeats of the line before,
// leave the report as it is when every line is read whole: random files of
// every kind of line, line end and byte, read in pieces of any size.
// The report of a file read with lines passed unread, and read whole line by line.
void ExpectTheSameReportPassingLines(const std::string& bytes, const VariantProfile& profile, std::size_t read_chunk) {
  // Both checks use the same machine and the same chunk size, so the way of passing lines is the
  // one thing that differs between the two reports.
  MemoryMachine machine;
  // A small chunk makes line ends, multi-byte characters and runs of equal lines fall across the
  // border between two reads, where a scan that looks ahead would most easily go wrong.
  machine.SetReadChunk(read_chunk);
  machine.AddFile("FILE", bytes);
  const std::string passing = FormatReport(CheckFile(machine, "FILE", profile));
  // The last argument asks for the slow way, in which each line is read whole. It serves as the
  // reference for the quick way, so a change to the quick one is checked without writing down what
  // the report should be.
  const std::string whole = FormatReport(CheckFile(machine, "FILE", profile, true));
  ASSERT_EQ(passing, whole) << ::testing::PrintToString(bytes);
}

TEST(Check, PassingLinesUnreadChangesNothingInTheReport) {
  // A blank at the end of a line of every length, so that it falls at every
  // place of the steps that pass sixteen bytes at a time.
  for (std::size_t length = 0; length < 40; ++length) {
    ExpectTheSameReportPassingLines("- A\r\n" + std::string(length, 'x') + " \r\nxy\r\n*\r\n", kQuoteProfile, 4096);
  }
  const std::string long_line(300, 'L');
  // The pieces mix what changes how a line is handled: the three line ends, valid UTF-8 and bytes
  // that are not, a byte-order mark, dates, Ctrl-Z, controls, and lines over the 72 and the 255
  // character limits. Since they are joined at random, a byte-order mark also turns up in the
  // middle of a file, and Ctrl-Z with much data still to come.
  const std::string pieces[] = {"Q",    "*",  "- A", "\r\n", "\r", "\n", "\xC3\xA9", "\x82", "\xEF\xBB\xBF",
                                "0101 ", "1231 x", "ab", " ", "\t*", long_line, std::string(80, 'w'), "\x1A", "9",
                                "Z\xFCrich", "\x93", "_\bx", "\x1b[0m", "\x03\f", "\xC2\x85"};
  RandomState random{31};
  for (int trial = 0; trial < 1500; ++trial) {
    std::string bytes;
    for (int i = RandomBelow(random, 200); i > 0; --i) {
      // The bound comes from the array itself, so a piece added to the list is drawn as well
      // without another change.
      const std::string& piece = pieces[RandomBelow(random, static_cast<std::uint16_t>(std::size(pieces)))];
      if (RandomBelow(random, 8) != 0) {
        bytes += piece;
        continue;
      }
      // In about one case in eight the piece becomes a whole line that is repeated up to 299
      // times. Such runs are what the checker passes as repeats of the line before; single random
      // pieces would hardly ever make two equal lines in a row.
      const std::string line = piece + (RandomBelow(random, 2) ? "\r\n" : "\r");
      for (int repeat = RandomBelow(random, 300); repeat > 0; --repeat) bytes += line;
    }
    // These 150 lines carry no date, so in a trial with the dated profile they take one kind of
    // finding past its hundred. The line that stands for the rest, with its count and last
    // position, is then compared too.
    if (trial % 7 == 0) {
      for (int i = 0; i < 150; ++i) bytes += "no date\r\n";
    }
    // Adding 1 keeps the chunk between 1 and 64 bytes; a chunk of 0 would ask for reads that bring
    // nothing.
    ExpectTheSameReportPassingLines(bytes, trial % 2 ? kQuoteProfile : kEventsProfile, 1 + RandomBelow(random, 64));
  }
}

// Latin-1 and Windows-1252 letters inside words are told from code page
// 437's own; German and French code page 437 text is not flagged.
// Files in the 8-bit encodings of other scripts are named for what they
// are, with the command that converts them.
TEST(Check, TheEncodingsOfOtherScriptsAreNamed) {
  // The encoding name does three jobs: it picks the fixture file, it is the value expected after
  // --from, and it selects the wording expected in the report. A new script therefore needs a
  // fixture named exactly as its --from value.
  const struct {
    const char* encoding;
    const char* named;
  } cases[] = {
      {"koi8-r", "Russian (KOI8-R)"},
      {"windows-1251", "Cyrillic (WINDOWS-1251)"},
      {"iso-8859-2", "Central European (ISO-8859-2)"},
      {"iso-8859-7", "Greek (ISO-8859-7)"},
  };
  for (const auto& c : cases) {
    std::ifstream file(std::string(GREETPAD_FIXTURES_DIR) + "/encodings/" + c.encoding + ".txt", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string report = FormatReport(Check(bytes.str(), kQuoteProfile));
    EXPECT_NE(report.find(std::string("look like ") + c.named + " letters"), std::string::npos) << report;
    // The blank after the name makes it match as a whole, so a report that named a longer encoding
    // beginning with the same letters would not pass.
    EXPECT_NE(report.find(std::string("greetpad-check --fix --from=") + c.encoding + " "), std::string::npos) << report;
  }
}

TEST(Check, OtherEightBitEncodingsAreToldFromCodePage437) {
  const struct {
    const char* name;
    std::string text;
    std::string_view encoding;
    std::size_t line, column;
  } cases[] = {
      {"Latin-1", "Caf\xE9 in Z\xFCrich, na\xEF" "ve", "latin1", 1, 10},
      {"Windows-1252", "\x93Qualit\xE4t\x94 \x96 5 \x80", "windows-1252", 1, 8},
      {"ISO-8859-15 is Latin-1 here", "Gr\xFC\xDF" "e", "latin1", 1, 3},
      {"code page 437 German", "Stra\xE1" "e, M\x84" "dchen und M\x81" "ller", "", 0, 0},
      {"code page 437 French", "Caf\x82, \x82t\x82, na\x8B" "ve", "", 0, 0},
      {"code page 437 frames and signs", "\xC9\xCD\xBB 5\xF8 \xF1 2 \xE3r\xFD", "", 0, 0},
      {"ASCII", "plain", "", 0, 0},
  };
  for (const auto& c : cases) {
    // A new detector is made for each row because it gathers evidence over all lines it is given.
    // The calls keep the order a file would give: start the line, take its bytes, end it, and then
    // ask for the finding.
    Utf8Detector detector;
    detector.StartLine(1);
    detector.Take(c.text);
    detector.EndLine();
    const EightBitGuess guess = detector.Finding().eight_bit;
    EXPECT_EQ(guess.encoding, c.encoding) << c.name;
    EXPECT_EQ(guess.line, c.line) << c.name;
    EXPECT_EQ(guess.column, c.column) << c.name;
  }
  const FileReport report = Check(Lines({"Caf\xE9 in Z\xFCrich", "- A", "*"}), kQuoteProfile);
  // Entry 0 is the note that the file holds fewer records than the count, so the encoding warning
  // is entry 1. Using at() turns a missing warning into an exception that the test reports, where
  // plain indexing would read past the end.
  EXPECT_EQ(Brief(report).at(1).rfind("1:10 warning the bytes above 127 look like Latin-1 (ISO-8859-1) letters", 0), 0u)
      << Brief(report).at(1);
  EXPECT_NE(report.findings.at(1).message.find("greetpad-check --fix --from=latin1 FILE converts it"), std::string::npos);
}

TEST(Fix, RewritesIntoTheProgramsFormatAndNothingElse) {
  // Traces for the harder rows: "abc", three backspaces and "XYZ " leave the cursor at column 5;
  // two more take it to column 3, where Q replaces Z, and the blank in column 4 goes as a trailing
  // one, giving "XYQ". The tab after é adds 7 blanks, from column 2 to 8; counting the two bytes
  // of é would give 6. The row of stray controls has the explicit length 12 for the NUL inside it,
  // which also takes in the NUL that closes the literal, and that one is dropped as well.
  const struct {
    const char* name;
    std::string bytes, fixed;
    bool changed;
    bool to_cp437 = false;
  } cases[] = {
      {"UTF-8 with LF stays UTF-8", "Caf\xC3\xA9 au lait\n- Ren\xC3\xA9\n*\n", "Caf\xC3\xA9 au lait\r\n- Ren\xC3\xA9\r\n*\r\n", true},
      {"UTF-8 composed", "Cafe\xCC\x81\r\n", "Caf\xC3\xA9\r\n", true},
      {"UTF-8 already right", "\xD0\x9C\xD0\xB8\xD1\x80\r\n", "\xD0\x9C\xD0\xB8\xD1\x80\r\n", false},
      {"UTF-8 to code page 437", "Caf\xC3\xA9 au lait\n- Ren\xC3\xA9\n*\n", "Caf\x82 au lait\r\n- Ren\x82\r\n*\r\n", true, true},
      {"decomposed to code page 437", "Cafe\xCC\x81\r\n", "Caf\x82\r\n", true, true},
      {"a byte-order mark", "\xEF\xBB\xBFQ\r\n- A\r\n*\r\n", "Q\r\n- A\r\n*\r\n", true},
      {"lone CRs and mixed ends", "a\rb\r\nc\nd", "a\r\nb\r\nc\r\nd", true},
      {"code page 437 keeps its bytes", "Ren\x82\n\x1A\xFF", "Ren\x82\r\n\x1A\xFF", true},
      {"already right", "Q\r\n- A\r\n*\r\n", "Q\r\n- A\r\n*\r\n", false},
      {"box drawing and a smiley", "\xE2\x95\x90\xE2\x98\xBA\r\n", "\xCD\x01\r\n", true, true},
      {"overstruck bold and underline are one letter", "B\bBold _\bu_\bn x\b_\r\n", "Bold un x\r\n", true},
      {"backspaces step back a column each", "abc\b\b\bXYZ \b\bQ\r\n\bat the start\r\n", "XYQ\r\nat the start\r\n", true},
      {"a blank strikes nothing over a letter", "ab\b\b  \r\n", "ab\r\n", true},
      {"an escape goes with its sequence", "\x1B[1;31mred\x1B[0m \x1B(B\x1B\r\n", "red (B\r\n", true},
      {"the other stray controls", std::string("a\0b\ac\vd\fe\r\n", 12), "abcde\r\n", true},
      {"glyphs of code page 437 stay", "\x01\x03\x0E\x10\x13\x7F\x85\r\n", "\x01\x03\x0E\x10\x13\x7F\x85\r\n", false},
      {"a C1 control in UTF-8 goes", "Caf\xC3\xA9\xC2\x85!\r\n", "Caf\xC3\xA9!\r\n", true},
      {"an overstrike in UTF-8", "\xC3\x89\b_t\xC3\xA9\r\n", "\xC3\x89t\xC3\xA9\r\n", true},
      {"tab stops count characters in UTF-8", "\xC3\xA9\tx\r\n", "\xC3\xA9       x\r\n", true},
  };
  for (const auto& c : cases) {
    const FixedFile fixed = FixDataFile(c.bytes, c.to_cp437);
    EXPECT_EQ(fixed.bytes, c.fixed) << c.name;
    // The flag is compared on its own because the command decides by it whether to touch the file:
    // a file already in the right form has to come back with the same bytes and with changed
    // false.
    EXPECT_EQ(fixed.changed, c.changed) << c.name;
    EXPECT_TRUE(fixed.unmappable.empty()) << c.name;
  }
}

// A line of any length is held in memory of its own size: the columns far
// behind its end are no longer within a backspace's reach.
TEST(Fix, ABackspaceReachesBackAsFarAsItsLimit) {
  // The limit is taken from StruckLine itself, so the test follows it when it is altered. The line
  // is twice as long as the reach and is followed by just as many backspaces, so half of them have
  // nowhere to go.
  const std::size_t reach = StruckLine::kReach;
  const std::string line(2 * reach, 'a');
  const FixedFile fixed = FixDataFile(line + std::string(2 * reach, '\b') + "b\r\n");
  // The cursor stops kReach columns back from the end, and b replaces the letter there. That
  // leaves kReach letters before it and kReach - 1 after it, and the line keeps its length of 2 *
  // kReach.
  EXPECT_EQ(fixed.bytes, std::string(reach, 'a') + "b" + std::string(reach - 1, 'a') + "\r\n");
}

// Written in code page 437, no character may become a byte that ends a line
// or the file or starts a control: ♪ would be CR, ◙ LF, → Ctrl-Z, ← ESC.
TEST(Fix, NoCharacterBecomesAByteThatEndsALineOrStartsAControl) {
  // The fifth character, ○, would become a tab, which is no glyph in a file either but a control
  // that --fix expands. With blanks between them the characters stand at columns 1, 3, 5, 7 and 9,
  // and all five must be reported, not just the first.
  const FixedFile fixed = FixDataFile("\u266A \u25D9 \u2192 \u2190 \u25CB\r\n- A\r\n*\r\n", true);
  ASSERT_EQ(fixed.unmappable.size(), 5u);
  EXPECT_EQ(fixed.unmappable[0].character, "\u266A");
  EXPECT_EQ(fixed.unmappable[4].column, 9u);
}

TEST(Fix, ReportsEveryCharacterWithoutACodePage437Form) {
  const FixedFile fixed = FixDataFile("Price: 5 \xE2\x82\xAC\r\nok\r\n\xF0\x9F\x98\x80 and \xE2\x82\xAC\r\n", true);
  ASSERT_EQ(fixed.unmappable.size(), 3u);
  EXPECT_EQ(fixed.unmappable[0].line, 1u);
  EXPECT_EQ(fixed.unmappable[0].column, 10u);
  EXPECT_EQ(fixed.unmappable[0].character, "\xE2\x82\xAC");
  EXPECT_EQ(fixed.unmappable[1].line, 3u);
  EXPECT_EQ(fixed.unmappable[1].column, 1u);
  EXPECT_EQ(fixed.unmappable[2].column, 7u);
}

using testing::Scratch;

// Runs the checker and returns its exit status, with standard output and standard error joined in
// output. The arguments go to a shell without quotes, so callers can pass a pattern such as *.TXT,
// and program may be a whole command with its own options. The time limit turns a checker that
// hangs into a failed status instead of a test run that does not end.
int RunChecker(const std::string& arguments, std::string& output, const std::string& program = "") {
  const std::string checker = program.empty() ? std::string(GREETPAD_BIN_DIR) + "/greetpad-check" : program;
  const std::string command = "timeout 10 " + checker + " " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  output.clear();
  // The pipe is read to its end before pclose waits for the process. The other way round, a report
  // larger than the pipe's buffer would leave the checker blocked on its write while the test
  // waits for it to exit.
  for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
  return WEXITSTATUS(pclose(pipe));
}

// The setup a login meets, from the defaults file: its choice, greetpad.conf
// and the data files with the counts that greetpad.conf sets.
TEST(CheckCommand, WithNoFileChecksTheSetupTheDefaultsFileNames) {
  Scratch scratch;
  const std::string data = scratch.path + "/data";
  ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
  std::string records;
  for (int i = 1; i <= 8; ++i) records += testing::Lines({"Quote " + std::to_string(i), "- A", "*"});
  scratch.Write("data/QUOTES.TXT", records);
  scratch.Write("data/greetpad.conf", "COMPANY_NAME = ACME\nQUOTE_COUNT = 6\nCOMPANY = x\n");
  // The statuses form a scale: 0 when there are at most warnings, 1 when something read is wrong,
  // 2 when a needed file could not be read. The second case also writes its values in single and
  // double quotes, as a shell would accept them in a defaults file.
  const struct {
    const char* name;
    std::string defaults;
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {"quote, its file past the count (warnings only)", "GREETPAD=quote\nGREETPAD_DATA=" + data + "\n", 0,
       {"greetpad.conf:3:1: warning: unknown key \"COMPANY\"; the nearest known one is COMPANY_NAME",
        "QUOTES.TXT: warning: records 7 to 8 are never shown: a draw reaches the first 6; set QUOTE_COUNT = 8",
        "setup: 3 files checked, 0 errors, 2 warnings (GREETPAD=quote, data in " + data + ")"}},
      {"trivia without its file", "GREETPAD='trivia'\nGREETPAD_DATA=\"" + data + "\"\n", 2,
       {"TRIVIA.TXT: error: no such file [run-time error 2]", "setup: 4 files checked, 1 error"}},
      {"an unknown choice", "# comment\nGREETPAD=quotes\nGREETPAD_DATA=" + data + "\n", 1,
       {"defaults:2:1: error: GREETPAD=quotes names no program, so no login runs one; the choices are none, weekday,"}},
      {"no data directory", "GREETPAD=none\nGREETPAD_DATA=" + data + "/none\n", 1,
       {"defaults:2:1: error: GREETPAD_DATA=" + data + "/none is not a directory", "setup: 1 file checked, 1 error"}},
  };
  for (const auto& c : cases) {
    // The defaults file alone is rewritten for each case. The data directory stays as it is, so
    // the differences in status come from the choice and the path named here.
    scratch.Write("defaults", c.defaults);
    std::string output;
    EXPECT_EQ(RunChecker("--defaults " + scratch.path + "/defaults", output), c.status) << c.name << "\n" << output;
    for (const std::string& line : c.said) EXPECT_NE(output.find(line), std::string::npos) << c.name << "\n" << output;
  }
}

// Whoever else can write the defaults file, the data directory, greetpad.conf,
// a data file or a directory above them chooses what every login shows:
// each is an error that names the path, its owner and mode, and the mend.
TEST(CheckCommand, WhatSomeoneElseCouldWriteIsAnError) {
  const bool root = geteuid() == 0;
  // An empty path means the scratch directory itself, which is above the data directory. A case
  // whose said is nullptr must pass without an error: with the sticky bit set, other users can add
  // files to the directory but cannot replace or remove those of root.
  struct {
    const char* name;
    const char* path;  // in the scratch directory
    mode_t mode;
    bool to_nobody;
    const char* said;  // after the path
  } cases[] = {
      {"a data directory anyone can write", "data", 0777, false,
       " is writable by group and others (owner root, mode 0777): whoever else can write it changes what every login "
       "shows; mend: chmod go-w "},
      {"a sticky data directory", "data", 01777, false, nullptr},
      {"a directory above it the group can write", "", 0775, false,
       " is writable by group (owner root, mode 0775): whoever else can write it changes what every login shows; mend: chmod go-w "},
      {"greetpad.conf anyone can write", "data/greetpad.conf", 0666, false,
       ": error: the programs take none of its settings: it is writable by group and others (mode 0666); mend: chmod "
       "go-w "},
      {"a data file others can write", "data/QUOTES.TXT", 0646, false,
       " is writable by others (owner root, mode 0646): whoever else can write it changes what every login shows; mend: chmod go-w "},
      {"the defaults file the group can write", "defaults", 0664, false,
       " is writable by group (owner root, mode 0664): whoever else can write it changes what every login shows; mend: chmod go-w "},
      {"a data file of another user", "data/QUOTES.TXT", 0644, true,
       " is owned by nobody (uid 65534), neither root nor you (owner nobody, mode 0644): whoever else can write it "
       "changes what every login shows; mend: chown root "},
      {"greetpad.conf of another user", "data/greetpad.conf", 0644, true,
       ": error: the programs take none of its settings: it is owned by user 65534, neither root nor the user 0; mend: "
       "chown root "},
  };
  // Besides the owner named in the messages, the cases that give a file to another user need root,
  // since an ordinary user may not change a file's owner.
  if (!root) GTEST_SKIP() << "the messages name root as the owner";
  for (const auto& c : cases) {
    Scratch scratch;
    const std::string data = scratch.path + "/data";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    // The mode given to mkdir is reduced by the umask of whoever runs the tests. Setting it again
    // makes the start the same everywhere, so the one change made below is the only thing out of
    // order.
    ASSERT_EQ(chmod(data.c_str(), 0755), 0);
    scratch.Write("data/QUOTES.TXT", testing::Lines({"Q", "- A", "*"}));
    scratch.Write("data/greetpad.conf", "QUOTE_COUNT = 1\n");
    scratch.Write("defaults", "GREETPAD=quote\nGREETPAD_DATA=" + data + "\n");
    const std::string path = c.path[0] == '\0' ? scratch.path : scratch.path + "/" + c.path;
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    if (c.to_nobody) {
      // The group argument of -1 leaves the group alone, so the owner is the one thing that
      // differs from a file that passes.
      ASSERT_EQ(chown(path.c_str(), 65534, static_cast<gid_t>(-1)), 0);
    }
    std::string output;
    const int status = RunChecker("--defaults " + scratch.path + "/defaults", output);
    if (c.said == nullptr) {
      EXPECT_EQ(status, 0) << c.name << "\n" << output;
      continue;
    }
    EXPECT_EQ(status, 1) << c.name << "\n" << output;
    // The path is expected twice: at the start as the place of the error, and at the end as the
    // argument of the command that mends it. The line feed after it makes sure that nothing
    // follows, so the command can be copied as it stands.
    EXPECT_NE(output.find(path + c.said + path + "\n"), std::string::npos) << c.name << "\n" << output;
    // Checking the file alone finds the same.
    if (std::string(c.path).starts_with("data/")) {
      EXPECT_EQ(RunChecker(path, output), 1) << c.name << "\n" << output;
      EXPECT_NE(output.find(path + c.said + path + "\n"), std::string::npos) << c.name << "\n" << output;
    }
  }
}

// After an upgrade that kept a site's edited conffile, the package's version
// waits beside it: the setup check notes it.
TEST(CheckCommand, TheSetupCheckNotesAPendingVersionOfAConffile) {
  Scratch scratch;
  ASSERT_EQ(mkdir((scratch.path + "/data").c_str(), 0755), 0);
  scratch.Write("data/QUOTES.TXT", testing::Lines({"Q", "- A", "*"}));
  scratch.Write("data/QUOTES.TXT.dpkg-new", testing::Lines({"R", "- B", "*"}));
  scratch.Write("data/greetpad.conf", "QUOTE_COUNT = 1\n");
  scratch.Write("data/greetpad.conf.dpkg-dist", "# as shipped\n");
  scratch.Write("defaults", "GREETPAD=quote\nGREETPAD_DATA=" + scratch.path + "/data\n");
  std::string output;
  // With --strict a warning would give status 1. Status 0 therefore proves that a waiting version
  // is a note and no more: a site that has chosen to keep its own file is not told that its setup
  // is wrong.
  EXPECT_EQ(RunChecker("--strict --defaults " + scratch.path + "/defaults", output), 0) << output;
  for (const char* pending : {"/data/greetpad.conf.dpkg-dist\"", "/data/QUOTES.TXT.dpkg-new\""}) {
    EXPECT_NE(output.find(": note: the package's newer version waits in \"" + scratch.path + pending), std::string::npos)
        << output;
  }
}

// One data file's name in several letter cases: the programs read one, and
// each other is a warning, in the setup check and checking a file alone.
TEST(CheckCommand, ADataFileNameInOtherLetterCasesIsNeverRead) {
  Scratch scratch;
  // The two names differ in case alone, so the directory must be on a file system that keeps them
  // apart. QUOTES.TXT itself is missing at first, to see which of the others is taken.
  for (const char* name : {"Quotes.Txt", "quotes.txt"}) scratch.Write(name, testing::Lines({"Q", "- A", "*"}));
  std::string output;
  EXPECT_EQ(RunChecker("--strict " + scratch.path, output), 1) << output;
  EXPECT_NE(output.find("/Quotes.Txt: warning: \"quotes.txt\" in the same directory is never read: the programs read "
                        "\"Quotes.Txt\""),
            std::string::npos)
      << output;
  scratch.Write("QUOTES.TXT", testing::Lines({"Q", "- A", "*"}));
  // Now the exact name exists and is preferred, so both others are unread. The file named on the
  // command line is one of these: it is still checked, and without --strict the warning leaves the
  // status at 0.
  EXPECT_EQ(RunChecker(scratch.path + "/quotes.txt", output), 0) << output;
  for (const char* unread : {"\"Quotes.Txt\"", "\"quotes.txt\""}) {
    EXPECT_NE(output.find(std::string(unread) + " in the same directory is never read: the programs read \"QUOTES.TXT\""),
              std::string::npos)
        << output;
  }
}

// What configuration management calls on a file under a temporary name:
// --program=conf for greetpad.conf, --program with --conf for a data file.
TEST(CheckCommand, ChecksFilesUnderTemporaryNames) {
  Scratch scratch;
  std::string records;
  for (int i = 1; i <= 8; ++i) records += testing::Lines({"Quote " + std::to_string(i), "- A", "*"});
  const std::string data = scratch.Write("tmpXYZ", records);
  const std::string conf = scratch.Write("site.conf", "QUOTE_COUNT = 8\n");
  const std::string bad_conf = scratch.Write("tmpab12cd", "QUOTE_COUNT = 0\n");
  // The two quote cases use the same eight records. With QUOTE_COUNT = 8 from --conf the file
  // passes --strict; without --conf the count is 5, so records 6 to 8 are out of reach and the
  // status is 1. Errors in how the program was called give 2, and not_said makes sure that they
  // print the short usage and not the full list of options.
  const struct {
    std::string arguments;
    int status;
    std::string said, not_said;
  } cases[] = {
      {"--program=conf " + conf, 0, conf + ": 0 errors, 0 warnings, 0 notes (settings of every program: 1 setting taken)", ""},
      {"--program=conf " + bad_conf, 1, bad_conf + ":1:1: error: QUOTE_COUNT: a count is a number", ""},
      {"--strict --program=quote --conf=" + conf + " " + data, 0, "(record file of greetpad-quote: 8 records, configured count 8)", ""},
      {"--strict --program=quote " + data, 1, "records 6 to 8 are never shown", ""},
      {"--program=quote --conf=" + scratch.path + "/none " + data, 2, "/none: error: no such file (given by --conf)", ""},
      {data, 2, "cannot tell which program reads this file; name it with --program", ""},
      {"--program=nope " + data, 2, "greetpad-check: no program named 'nope' reads a file\nusage: greetpad-check", "Options:"},
      {"--conf=" + conf, 2, "--fix, --program and --conf need a file to check", "Options:"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(RunChecker(c.arguments, output), c.status) << c.arguments << "\n" << output;
    EXPECT_NE(output.find(c.said), std::string::npos) << c.arguments << "\n" << output;
    if (!c.not_said.empty()) {
      EXPECT_EQ(output.find(c.not_said), std::string::npos) << c.arguments << "\n" << output;
    }
  }
}

// A greetpad.conf that is no regular file is an error of the setup check,
// as it is of checking the file alone; one with CR line ends is read.
TEST(CheckCommand, TheSetupCheckSeesGreetpadConfAsTheProgramsDo) {
  const struct {
    const char* name;
    std::function<void(const std::string& conf)> make;
    int status;
    const char* said;
  } cases[] = {
      {"a FIFO", [](const std::string& conf) { ASSERT_EQ(mkfifo(conf.c_str(), 0644), 0); }, 2, "not a regular file"},
      {"a directory", [](const std::string& conf) { ASSERT_EQ(mkdir(conf.c_str(), 0755), 0); }, 2, "greetpad.conf: error"},
      {"a link to /dev/zero", [](const std::string& conf) { ASSERT_EQ(symlink("/dev/zero", conf.c_str()), 0); }, 2, "not a regular file"},
      {"a dangling link", [](const std::string& conf) { ASSERT_EQ(symlink("nowhere", conf.c_str()), 0); }, 2, "greetpad.conf: error"},
      {"a link loop", [](const std::string& conf) { ASSERT_EQ(symlink("greetpad.conf", conf.c_str()), 0); }, 2, "greetpad.conf: error"},
      {"CR line ends", [](const std::string& conf) { std::ofstream(conf) << "# site\rQUOTE_COUNT = 0\r"; }, 1,
       "greetpad.conf:2:1: error: QUOTE_COUNT: a count is a number"},
  };
  for (const auto& c : cases) {
    Scratch scratch;
    const std::string data = scratch.path + "/data";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    scratch.Write("data/QUOTES.TXT", testing::Lines({"Q", "- A", "*"}));
    // Made before the defaults file and the run, but after the data directory, which has to exist
    // for the link or FIFO to be put into it.
    c.make(data + "/greetpad.conf");
    scratch.Write("defaults", "GREETPAD=quote\nGREETPAD_DATA=" + data + "\n");
    std::string output;
    EXPECT_EQ(RunChecker("--defaults " + scratch.path + "/defaults", output), c.status) << c.name << "\n" << output;
    EXPECT_NE(output.find(c.said), std::string::npos) << c.name << "\n" << output;
  }
}

TEST(CheckCommand, ARecordFileIsCheckedWithTheCountsOfTheConfBesideIt) {
  Scratch scratch;
  std::string records;
  for (int i = 1; i <= 7; ++i) records += testing::Lines({"Quote " + std::to_string(i), "- A", "*"});
  scratch.Write("QUOTES.TXT", records);
  std::string output;
  EXPECT_EQ(RunChecker("--strict " + scratch.path + "/QUOTES.TXT", output), 1);
  EXPECT_NE(output.find("records 6 to 7 are never shown: a draw reaches the first 5; set QUOTE_COUNT = 7 in greetpad.conf"),
            std::string::npos) << output;
  // The record file is not touched between the two runs. Writing greetpad.conf beside it raises
  // the count from 5 to 7, and that alone turns the strict status from 1 to 0.
  scratch.Write("greetpad.conf", "QUOTE_COUNT = 7\n");
  EXPECT_EQ(RunChecker("--strict " + scratch.path + "/QUOTES.TXT", output), 0) << output;
  EXPECT_NE(output.find("configured count 7"), std::string::npos) << output;
}

TEST(CheckCommand, TheSampleConfIsWhatTheProgramsHaveWithoutOne) {
  std::string output;
  EXPECT_EQ(RunChecker("--sample-conf", output), 0);
  // The printed text must equal the library's own byte for byte, so the command may not add a
  // heading or drop the last line end.
  EXPECT_EQ(output, SampleSiteConf());
  // Goes through the text by its line feeds and measures the bytes between them, so that the file
  // fits a screen of 80 columns. A character of several bytes would count as more than one.
  for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << output.substr(start, end - start);
  }
}

// --fix with --from and --transliterate, and the tabs and blanks that --fix
// tidies: each file as the programs read it afterwards, or left as it was.
TEST(CheckCommand, FixConvertsOtherEncodingsAndWritesPlainForms) {
  const struct {
    const char* name;
    std::string options, bytes;
    int status;
    std::string fixed;  // empty: the file is left as it was
    std::vector<std::string> said;
  } cases[] = {
      {"Latin-1 into UTF-8", "--from=latin1", "Caf\xE9 in Z\xFCrich\r\n- Ren\xE9\r\n*\r\n", 0,
       "Caf\u00E9 in Z\u00FCrich\r\n- Ren\u00E9\r\n*\r\n", {"rewritten in UTF-8 with CR LF line ends"}},
      {"Latin-1 into code page 437", "--from=latin1 --to=cp437", "Caf\xE9 in Z\xFCrich\r\n- Ren\xE9\r\n*\r\n", 0,
       "Caf\x82 in Z\x81rich\r\n- Ren\x82\r\n*\r\n", {"rewritten in code page 437 with CR LF line ends"}},
      {"KOI8-R into UTF-8", "--from=koi8-r", "\xED\xC9\xD2\r\n- A\r\n*\r\n", 0, "\u041C\u0438\u0440\r\n- A\r\n*\r\n",
       {"rewritten in UTF-8"}},
      {"UTF-16 into UTF-8", "--from=UTF-16", std::string("\xFF\xFEQ\0\r\0\n\0-\0 \0A\0\r\0\n\0*\0\r\0\n\0", 24), 0,
       "Q\r\n- A\r\n*\r\n", {"rewritten in UTF-8"}},
      {"UTF-16 is left alone without --from", "", std::string("\xFF\xFEQ\0\r\0\n\0", 8), 1, "",
       {"error: written in UTF-16: greetpad-check --fix --from=UTF-16"}},
      {"Windows-1252 marks need --transliterate in code page 437", "--from=windows-1252 --to=cp437",
       "\x93Qualit\xE4t\x94 \x96 5 \x80\r\n- A\r\n*\r\n", 1,
       "", {":1:1: error: U+201C \"\u201C\" has no code page 437 form; the file is left as it was (--transliterate "
            "writes it as \"\"\")"}},
      {"Windows-1252 in plain forms", "--from=windows-1252 --transliterate",
       "\x93Qualit\xE4t\x94 \x96 5 \x80\r\n- A\r\n*\r\n", 0, "\"Qualit\x84t\" - 5 EUR\r\n- A\r\n*\r\n",
       {":1:16: note: U+20AC \"\u20AC\" is written as \"EUR\"", "4 characters in their plain forms"}},
      {"UTF-8 typography", "--transliterate", "\xE2\x80\x9CWell\xE2\x80\x9D \xE2\x80\x94 done\xE2\x80\xA6\n- A\n*\n", 0,
       "\"Well\" - done...\r\n- A\r\n*\r\n", {"rewritten in code page 437 with CR LF line ends"}},
      {"no plain form", "--transliterate", "ok \xF0\x9F\x98\x80\r\n- A\r\n*\r\n", 1, "",
       {":1:4: error: U+1F600 \"\xF0\x9F\x98\x80\" has no code page 437 form and no plain form"}},
      {"tabs and blanks", "", "Well\tdone \r\n- A \t\r\n*  \r\nNext\r\n- B\r\n*\r\n", 0,
       "Well    done\r\n- A\r\n*\r\nNext\r\n- B\r\n*\r\n",
       {"rewritten with CR LF line ends, 2 tabs expanded to blanks, the blanks at the ends of 3 lines dropped"}},
      {"no final line end", "", "Q\n- A\n*\nLast one\n- B", 1, "Q\r\n- A\r\n*\r\nLast one\r\n- B",
       {"rewritten with CR LF line ends", ":4:1: error: the last record has no terminator line"}},
      {"not the encoding named", "--from=utf-8", "ok\xFF\r\n- A\r\n*\r\n", 1, "",
       {":1:3: error: the bytes here are no text in utf-8"}},
      {"an encoding iconv does not know", "--from=klingon", "x\r\n", 2, "", {"iconv knows no encoding klingon"}},
      {"stray controls from old text", "", "B\bBold and _\bu_\bn\x1B[1m!\x1B[0m\f\r\n- A\r\n*\r\n", 0,
       "Bold and un!\r\n- A\r\n*\r\n", {"rewritten with CR LF line ends, 6 stray controls dropped\n", "0 warnings"}},
      {"records rewrapped to the window", "--wrap",
       Lines({std::string(60, 'a') + " " + std::string(20, 'b') + " c", "- A", "*", "short", "- B", "*",
              std::string(70, 'x') + " " + std::string(80, 'y'), "- C", "*"}),
       0,
       Lines({std::string(60, 'a'), std::string(20, 'b') + " c", "- A", "*", "short", "- B", "*",
              std::string(70, 'x') + " " + std::string(80, 'y'), "- C", "*"}),
       {":7:1: warning: the record here is not rewrapped: it holds a word longer than a line of 72",
        "rewritten with CR LF line ends, the item lines of 1 record rewrapped\n", ":8:1: warning: line of 151 characters"}},
      {"--wrap with nothing to rewrap", "--wrap", Lines({"short", "- A", "*"}), 0, "", {"0 warnings"}},
  };
  for (const auto& c : cases) {
    Scratch scratch;
    const std::string path = scratch.Write("QUOTES.TXT", c.bytes);
    std::string output;
    EXPECT_EQ(RunChecker("--fix " + c.options + " " + path, output), c.status) << c.name << "\n" << output;
    // Where no result is given, the bytes must be those written at the start. This covers files
    // that were refused as well as those with nothing to fix, so a conversion that fails halfway
    // may not leave part of its work behind.
    EXPECT_EQ(scratch.Read("QUOTES.TXT"), c.fixed.empty() ? c.bytes : c.fixed) << c.name;
    for (const std::string& line : c.said) EXPECT_NE(output.find(line), std::string::npos) << c.name << "\n" << output;
  }
}

// What a day shows: a dated file's first six entries of that day, cut as
// the window cuts them, in UTF-8; a record file's records in a first draw's
// reach, with greetpad.conf's count.
TEST(CheckCommand, TheDatePreviewsWhatTheProgramsShow) {
  Scratch scratch;
  std::string events;
  for (int i = 1; i <= 7; ++i) events += "0704 Entry " + std::to_string(i) + "\r\n";
  events += "0705 Tomorrow\r\n0704 " + std::string(80, 'x') + "\r\n";
  // The entry put in front is stored in code page 437 and has a blank at its end; it must come out
  // in UTF-8 and without the blank. It takes the first of the six places, so Entry 5 is the last
  // one shown, and Entry 6, Entry 7 and the long line fall outside.
  scratch.Write("EVENTS.TXT", "0704 Caf\x82 \r\n" + events);
  // The first line has 84 characters and is cut to 72, that is "One " and 68 letters. The second
  // record has seven lines, so it is listed as one that is not shown. The fourth is sound, but
  // lies past the count of 3.
  scratch.Write("QUOTES.TXT", testing::Lines({"One " + std::string(80, 'o'), "- A", "*", "1", "2", "3", "4", "5", "6", "- B",
                                              "*", "Three", "- C", "*", "Four", "- D", "*"}));
  scratch.Write("greetpad.conf", "QUOTE_COUNT = 3\n");
  std::string output;
  EXPECT_EQ(RunChecker("--date=0704 " + scratch.path, output), 0) << output;
  EXPECT_NE(output.find("EVENTS.TXT on 07-04, as greetpad-events shows it:\n  Caf\u00e9\n  Entry 1\n  Entry 2\n"
                        "  Entry 3\n  Entry 4\n  Entry 5\n"),
            std::string::npos) << output;
  EXPECT_EQ(output.find("Entry 6"), std::string::npos) << output;
  EXPECT_NE(output.find("QUOTES.TXT: a first draw of greetpad-quote (count 3) shows one of these records:\n"
                        "  record 1 (line 1): One " + std::string(68, 'o') +  // cut where the window cuts it
                        "\n  record 2 (line 4) is never shown\n  record 3 (line 12): Three\n"),
            std::string::npos) << output;
  EXPECT_EQ(output.find("Four"), std::string::npos) << output;
  // With a single file named, the output is compared whole: the preview stands alone, with no
  // report of findings and no summary after it.
  EXPECT_EQ(RunChecker("--date=0705 " + scratch.path + "/EVENTS.TXT", output), 0);
  EXPECT_EQ(output, "" + scratch.path + "/EVENTS.TXT on 07-05, as greetpad-events shows it:\n  Tomorrow\n");
  // The two last runs give 2 for different reasons: 30 February is a day no calendar has, and
  // NONE.TXT is a file that does not exist.
  EXPECT_EQ(RunChecker("--date=0230 " + scratch.path, output), 2);  // no such day
  EXPECT_EQ(RunChecker("--date=1225 " + scratch.path + "/NONE.TXT", output), 2);
}

// Walks through the exit statuses: 0 for help, version and sound files, 1 for errors found in the
// data, and 2 for a wrong call or a file that cannot be read.
TEST(CheckCommand, ExitStatusesAndOptions) {
  const std::string examples = GREETPAD_EXAMPLES_DIR, faulty = std::string(GREETPAD_FIXTURES_DIR) + "/faulty";
  std::string output;
  EXPECT_EQ(RunChecker("--help", output), 0);
  EXPECT_NE(output.find("usage: greetpad-check"), std::string::npos);
  EXPECT_EQ(RunChecker("--version", output), 0);
  EXPECT_EQ(output, "greetpad-check 1.0.0\n");
  EXPECT_EQ(RunChecker("--defaults " + faulty + "/missing/greetpad", output), 2);
  EXPECT_EQ(RunChecker("--fix", output), 2);  // --fix needs a file
  EXPECT_EQ(RunChecker("--frobnicate " + examples + "/QUOTES.TXT", output), 2);
  // The shell expands the pattern, so this is one run over several files whose profiles are told
  // from their names.
  EXPECT_EQ(RunChecker(examples + "/*.TXT", output), 0);
  EXPECT_EQ(RunChecker(faulty + "/QUOTES.TXT", output), 1);
  EXPECT_NE(output.find("QUOTES.TXT:7:1: error: record 2 (lines 7-14) has 7 lines"), std::string::npos) << output;
  EXPECT_EQ(RunChecker(faulty + "/EVENTS.TXT", output), 1);  // dates that can never be shown
  EXPECT_EQ(RunChecker("--program quote " + faulty + "/EVENTS.TXT", output), 1);
  // One file is missing and the other has errors. The higher status wins, while the report still
  // covers both.
  EXPECT_EQ(RunChecker(faulty + "/missing/QUOTES.TXT " + faulty + "/QUOTES.TXT", output), 2);
  EXPECT_NE(output.find("missing/QUOTES.TXT: error: no such file [run-time error 2]\n"), std::string::npos) << output;
  EXPECT_NE(output.find("QUOTES.TXT: 2 errors"), std::string::npos) << output;  // the other file is still checked
  EXPECT_EQ(RunChecker(faulty, output), 1);  // a directory: the data files in it
  EXPECT_NE(output.find("faulty/QUOTES.TXT: 2 errors"), std::string::npos) << output;
  EXPECT_NE(output.find("faulty/EVENTS.TXT: 2 errors"), std::string::npos) << output;
  EXPECT_EQ(RunChecker(faulty + "/..", output), 2);
  EXPECT_NE(output.find("is a directory that holds no file the programs read"), std::string::npos) << output;
  // These names carry the endings of packaged and backup copies. As neither file exists, the
  // answer must be that it is missing; a complaint that the program cannot be told from the name
  // would send the user after the wrong fault.
  EXPECT_EQ(RunChecker(examples + "/QUOTES.TXT.dpkg-dist " + examples + "/BIBLE.TXT~", output), 2);  // missing
  EXPECT_NE(output.find("QUOTES.TXT.dpkg-dist: error: no such file"), std::string::npos) << output;
  EXPECT_EQ(output.find("cannot tell which program"), std::string::npos) << output;
}

// Only regular files are read: a FIFO or a device is reported at once.
TEST(CheckCommand, AnythingButARegularFileIsReportedAtOnce) {
  Scratch scratch;
  ASSERT_EQ(mkfifo((scratch.path + "/QUOTES.TXT").c_str(), 0644), 0);
  // Opening for reading and writing does not wait for a partner on Linux, and the handle keeps a
  // writer on the FIFO. A checker that opened it for reading would then get through and wait for
  // data that does not come, so the file must be refused by its type.
  const int writer = open((scratch.path + "/QUOTES.TXT").c_str(), O_RDWR | O_NONBLOCK);  // a writer that stalls
  ASSERT_EQ(symlink("/dev/zero", (scratch.path + "/EVENTS.TXT").c_str()), 0);
  ASSERT_EQ(symlink("/dev/urandom", (scratch.path + "/BIRTHDAY.TXT").c_str()), 0);
  mkdir((scratch.path + "/VERSES.TXT").c_str(), 0755);
  std::string output;
  // All four go into one run under the time limit of RunChecker. A checker that tried to read any
  // of the endless ones would be stopped there and give another status than 2.
  EXPECT_EQ(RunChecker(scratch.path + "/QUOTES.TXT " + scratch.path + "/EVENTS.TXT " + scratch.path +
                           "/BIRTHDAY.TXT " + scratch.path + "/VERSES.TXT",
                       output),
            2);
  close(writer);
  for (const char* name : {"QUOTES.TXT", "EVENTS.TXT", "BIRTHDAY.TXT"}) {
    EXPECT_NE(output.find(std::string(name) + ": error: not a regular file [run-time error 5]\n"), std::string::npos)
        << output;
  }
  EXPECT_NE(output.find("VERSES.TXT: error: is a directory [run-time error 5]\n"), std::string::npos) << output;
}

TEST(CheckCommand, StrictCountsWarningsAsErrors) {
  Scratch scratch;
  // The line "* " ends its record but draws a warning, and nothing in the file is an error. That
  // makes it a file on which --strict alone decides the status.
  const std::string file =
      scratch.Write("TRIVIA.TXT", Lines({"Q1", "- A", "* ", "Q2", "- B", "*", "Q3", "- C", "*", "Q4", "- D", "*"}));
  std::string output;
  EXPECT_EQ(RunChecker(file, output), 0) << output;
  EXPECT_EQ(RunChecker("--strict " + file, output), 1) << output;
  EXPECT_EQ(RunChecker("--strict " + std::string(GREETPAD_EXAMPLES_DIR) + "/*.TXT", output), 0) << output;
}

TEST(CheckCommand, FixRewritesUtf8WithLfAndKeepsTheFilesMode) {
  Scratch scratch;
  const std::string file = scratch.Write("QUOTES.TXT", "Caf\xC3\xA9 au lait, always.\n- Ren\xC3\xA9\n*\n");
  // 0640 is not what a new file would usually get, so a rewrite that failed to copy the mode would
  // be noticed.
  chmod(file.c_str(), 0640);
  std::string output;
  EXPECT_EQ(RunChecker(file, output), 0) << output;  // the programs read UTF-8 and LF as written
  EXPECT_EQ(RunChecker("--fix " + file, output), 0) << output;
  EXPECT_NE(output.find("QUOTES.TXT: rewritten with CR LF line ends\n"), std::string::npos) << output;
  EXPECT_NE(output.find("QUOTES.TXT: 0 errors, 0 warnings"), std::string::npos) << output;
  EXPECT_EQ(scratch.Read("QUOTES.TXT"), "Caf\xC3\xA9 au lait, always.\r\n- Ren\xC3\xA9\r\n*\r\n");
  struct stat status {};
  stat(file.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // One entry means that the working copy was moved into place or removed, and that no backup is
  // left beside the file.
  EXPECT_EQ(scratch.Entries(), 1u);  // no temporary file left
  EXPECT_EQ(RunChecker("--fix " + file, output), 0);
  // The second run must find nothing to do. If --fix did not accept its own output, a site that
  // calls it regularly would rewrite its files each time.
  EXPECT_EQ(output.find("rewritten"), std::string::npos) << output;  // already right: not rewritten
}

TEST(CheckCommand, FixLeavesAFileWithAnUnmappableCharacterAsItWas) {
  Scratch scratch;
  // The text has two things to change, the line ends and the euro sign, the 9th character. Just
  // the second is impossible, but the line ends must then stay LF too: the file is fixed as a
  // whole or not at all.
  const std::string bytes = "Price 5 \xE2\x82\xAC\n- Shop\n*\n";
  const std::string file = scratch.Write("QUOTES.TXT", bytes);
  std::string output;
  EXPECT_EQ(RunChecker("--fix --to=cp437 " + file, output), 1);
  EXPECT_NE(output.find("QUOTES.TXT:1:9: error: U+20AC \"\xE2\x82\xAC\" has no code page 437 form; the file is left as it was "
                        "(--transliterate writes it as \"EUR\")\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(scratch.Read("QUOTES.TXT"), bytes);
  EXPECT_EQ(scratch.Entries(), 1u);
}

// In a directory the user may not write, the rewrite fails cleanly. Root
// writes everywhere: the check runs as nobody, from a copy of the program.
TEST(CheckCommand, FixInAReadOnlyDirectoryFailsCleanly) {
  Scratch scratch;
  const std::string bytes = "Q\n- A\n*\n";
  const std::string file = scratch.Write("QUOTES.TXT", bytes);
  // Anyone may write the file itself, so the directory is what stands in the way. This also proves
  // that the fixer does not fall back on writing over the file in place, which could lose data if
  // it were cut short.
  chmod(file.c_str(), 0666);
  std::string program;
  if (geteuid() == 0) {
    // The program greetpad acts as the checker when it is called by that name, so the copy is
    // given it. It lies in the scratch directory because the user nobody may have no access to the
    // place where the tests were built.
    std::filesystem::copy_file(std::string(GREETPAD_BIN_DIR) + "/greetpad", scratch.path + "/greetpad-check");
    chmod((scratch.path + "/greetpad-check").c_str(), 0755);
    program = "setpriv --reuid=65534 --regid=65534 --clear-groups " + scratch.path + "/greetpad-check";
  }
  // Closing the directory comes last: the data file and the copy of the program have to be in it
  // by then, and a user other than root could not add them afterwards.
  chmod(scratch.path.c_str(), 0555);
  std::string output;
  EXPECT_EQ(RunChecker("--fix " + file, output, program), 2);
  EXPECT_NE(output.find("QUOTES.TXT: error: cannot be rewritten: cannot make a temporary file beside it"), std::string::npos)
      << output;
  EXPECT_EQ(scratch.Read("QUOTES.TXT"), bytes);
}

// --fix loses nothing: a file with other hard links and a read-only file
// are left as they were, unless --force names the read-only one; the
// set-user-ID bit is not carried to the rewritten file.
TEST(CheckCommand, FixRefusesWhatARewriteWouldHarm) {
  Scratch scratch;
  const std::string bytes = "Q\n- A\n*\n";
  const std::string linked = scratch.Write("QUOTES.TXT", bytes);
  // A rewrite that puts a new file in place of the old one would leave other-name with the old
  // content, and the two names would silently part. So both names are read back to see that
  // neither has changed.
  ASSERT_EQ(link(linked.c_str(), (scratch.path + "/other-name").c_str()), 0);
  std::string output;
  EXPECT_EQ(RunChecker("--fix " + linked, output), 2);
  EXPECT_NE(output.find("QUOTES.TXT: error: not rewritten: it has 2 hard links"), std::string::npos) << output;
  EXPECT_EQ(scratch.Read("QUOTES.TXT"), bytes);
  EXPECT_EQ(scratch.Read("other-name"), bytes);

  const std::string read_only = scratch.Write("VERSES.TXT", bytes);
  chmod(read_only.c_str(), 0444);
  EXPECT_EQ(RunChecker("--fix " + read_only, output), 2);
  EXPECT_NE(output.find("VERSES.TXT: error: not rewritten: it is read-only; --force rewrites it"), std::string::npos)
      << output;
  EXPECT_EQ(scratch.Read("VERSES.TXT"), bytes);
  EXPECT_EQ(RunChecker("--fix --force " + read_only, output), 0) << output;
  EXPECT_EQ(scratch.Read("VERSES.TXT"), "Q\r\n- A\r\n*\r\n");

  // The first record is already in the right form and the second has bare LFs, so there is
  // something to rewrite. A file with nothing to fix would keep its mode bits without any test of
  // them.
  const std::string special = scratch.Write("TRIVIA.TXT", Lines({"Q", "- A", "*"}) + "Q\n- B\n*\n");
  chmod(special.c_str(), 04755);
  EXPECT_EQ(RunChecker("--fix " + special, output), 0) << output;
  EXPECT_NE(output.find("its set-user-ID and set-group-ID bits are not carried over"), std::string::npos) << output;
  struct stat status {};
  stat(special.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  // The four are QUOTES.TXT, its second name other-name, VERSES.TXT and TRIVIA.TXT. The count is
  // taken after refused and completed rewrites alike, so neither may leave a file behind.
  EXPECT_EQ(scratch.Entries(), 4u);  // no temporary file left
}

// A file that begins with a UTF-8 byte-order mark is read as UTF-8; a byte
// that is no UTF-8 after it shows as its code page 437 glyph, and the
// check says so.
TEST(CheckCommand, AByteOrderMarkMakesAFileUtf8) {
  Scratch scratch;
  // After the mark come bytes from code page 437 that are no UTF-8. By themselves they would make
  // the file be read in that code page; the mark decides otherwise, and the result is a warning,
  // so the status stays 0.
  const std::string file = scratch.Write("QUOTES.TXT", "\xEF\xBB\xBF Gr\x81\xE1 Gott\n- \x84\x94\x81\n*\n");
  std::string output;
  EXPECT_EQ(RunChecker(file, output), 0) << output;
  EXPECT_NE(output.find("QUOTES.TXT:1:1: warning: read as UTF-8 (it begins with a byte-order mark"),
            std::string::npos)
      << output;
}

// A path longer than the system's limit for one path is followed a
// directory at a time, for the check and the fix alike.
TEST(CheckCommand, PathsOfAnyLengthAreCheckedAndFixed) {
  Scratch scratch;
  std::string path = scratch.path;
  const std::string part(200, 'd');
  int directory = open(scratch.path.c_str(), O_RDONLY | O_DIRECTORY);
  // Each level adds 201 characters, so 25 of them make more than 5000, past the 4096 bytes Linux
  // accepts in one path. The full path could not be used to create the tree, so each directory is
  // made and opened relative to the one above. The handle of the parent is closed at each step,
  // and the last one stays open for the file.
  for (int depth = 0; depth < 25; ++depth) {
    ASSERT_EQ(mkdirat(directory, part.c_str(), 0755), 0);
    const int next = openat(directory, part.c_str(), O_RDONLY | O_DIRECTORY);
    close(directory);
    directory = next;
    path += "/" + part;
  }
  const int fd = openat(directory, "QUOTES.TXT", O_WRONLY | O_CREAT, 0644);
  const std::string bytes = "Q\n- A\n*\n";
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  ASSERT_GT(path.size(), 4096u);
  std::string output;
  EXPECT_EQ(RunChecker(path + "/QUOTES.TXT", output), 0) << output.substr(output.size() - 300);
  EXPECT_EQ(RunChecker("--fix " + path + "/QUOTES.TXT", output), 0) << output.substr(output.size() - 300);
  char fixed[32] = {};
  // Opened anew by name, since the fixer may have put a different file in its place, and an older
  // handle would still show the old content.
  const int reread = openat(directory, "QUOTES.TXT", O_RDONLY);
  // The 8 bytes written have three LFs, and each gains a CR, which makes 11. The buffer was filled
  // with zeros and is longer, so it can be compared as a string in the next line.
  EXPECT_EQ(read(reread, fixed, sizeof fixed), 11);
  EXPECT_EQ(std::string(fixed), "Q\r\n- A\r\n*\r\n");
  close(reread);
  close(directory);
}

// A report that cannot be written is an error of its own.
TEST(CheckCommand, AReportThatCannotBeWrittenFails) {
  const std::string checker = std::string(GREETPAD_BIN_DIR) + "/greetpad-check";
  const std::string file = std::string(GREETPAD_EXAMPLES_DIR) + "/QUOTES.TXT";
  std::string output;
  // The first makes writes to standard output fail for want of space, the second closes it
  // altogether. Both come after 2>&1, so standard error still goes to the pipe and the message can
  // be read. RunChecker cannot be used here, as it puts 2>&1 at the end, which would send the
  // message to the same broken output.
  for (const char* redirection : {" > /dev/full", " >&-"}) {
    std::FILE* pipe = popen(("timeout 10 " + checker + " " + file + " 2>&1" + redirection).c_str(), "r");
    output.clear();
    for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 2) << redirection;
    EXPECT_NE(output.find("greetpad-check: the report could not be written"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace greetpad
