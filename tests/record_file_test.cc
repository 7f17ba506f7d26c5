#include "sources/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_machine.h"
#include "platform/toolkit/text_file.h"
#include "sources/record_format.h"
#include "tests/support.h"

namespace greetpad {
namespace {

using testing::Lines;

// A generator state whose next draws below `n` give the numbers wanted (1-based).
std::uint32_t StateDrawing(std::uint16_t n, std::vector<std::uint16_t> numbers) {
  for (std::uint32_t state = 0;; ++state) {
    RandomState random{state};
    bool all = true;
    for (std::uint16_t number : numbers) all = all && RandomBelow(random, n) + 1 == number;
    if (all) return state;
  }
}

VariantProfile Drawing(std::uint16_t count, const VariantProfile& base = kQuoteProfile) {
  VariantProfile profile = base;
  profile.NOQUOTES = count;
  return profile;
}

struct Drawn : testing::DrawOutcome {
  std::vector<std::string> items, authors;
};

Drawn Draw(const std::string& bytes, const VariantProfile& profile, std::uint32_t state = 0,
           TimeOfDay clock = {12, 0, 0, 0}, long open_milliseconds = 1) {
  Drawn drawn;
  static_cast<testing::DrawOutcome&>(drawn) = testing::DrawFrom(profile, bytes, clock, state, open_milliseconds);
  for (int i = 1; i <= drawn.text.QLINENO && drawn.status == 0; ++i) drawn.items.emplace_back(drawn.text.QUOTELINES[i].View());
  for (int i = 1; i <= drawn.text.ALINENO && drawn.status == 0; ++i) drawn.authors.emplace_back(drawn.text.AUTHORLINES[i].View());
  return drawn;
}

using Strings = std::vector<std::string>;

TEST(DrawRecord, ReadsTheRecordsLinesAsTheRulesSay) {
  struct RecordCase {
    const char* name;
    std::string bytes;
    Strings items, authors;
  };
  const RecordCase cases[] = {
      {"six lines are shown", Lines({"1", "2", "3", "4", "5", "- A", "*"}), {"1", "2", "3", "4", "5"}, {"- A"}},
      {"seven lines are never shown", Lines({"1", "2", "3", "4", "5", "- A", "more", "*", "Good", "- B", "*"}),
       {"Good"}, {"- B"}},
      {"a record may begin with its separator", Lines({"- Only the author", "*"}), {}, {"- Only the author"}},
      {"a dash bullet is the separator", Lines({"Item", "- bullet", "after", "*"}), {"Item"}, {"- bullet", "after"}},
      {"an author line beginning with * ends it", Lines({"Item", "- A", "*end", "x", "- B", "*"}), {"Item"}, {"- A"}},
      {"a terminator with blanks ends the record read", Lines({"Item", "- A", "tail", "* ", "x", "- B", "*"}),
       {"Item"}, {"- A", "tail"}},
      {"a record without separator runs on and is rejected",
       Lines({"Q1", "*", "Q2", "- B", "*", "Good", "- C", "*"}), {"Good"}, {"- C"}},
      {"twenty item lines are read past the stores",
       Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17",
              "18", "19", "20", "- A", "*", "Good", "- B", "*"}),
       {"Good"}, {"- B"}},
      {"empty lines are item lines", Lines({"", "Item", "- A", "*"}), {"", "Item"}, {"- A"}},
  };
  for (const RecordCase& c : cases) {
    const Drawn drawn = Draw(c.bytes, Drawing(1));
    ASSERT_EQ(drawn.status, 0) << c.name;
    EXPECT_EQ(drawn.items, c.items) << c.name;
    EXPECT_EQ(drawn.authors, c.authors) << c.name;
    EXPECT_EQ(drawn.text.HEADER, " Quote of the day... ");
    EXPECT_FALSE(drawn.text.ISTRIVIA);
  }
}

// An attempt gives up after its 10000th line, also where its lines are
// passed unread: the next attempt starts at the 10001st.
TEST(DrawRecord, AnAttemptEndsAtItsTenThousandthLine) {
  std::string bytes;
  for (int line = 0; line < 10005; ++line) bytes += "x\r\n";
  bytes += Lines({"- A", "*"});
  for (const std::uint16_t count : {1, 2}) {  // the item loop, and the skip before it
    const Drawn drawn = Draw(bytes, Drawing(count), StateDrawing(count, {count, 1}));
    ASSERT_EQ(drawn.status, 0) << count;
    EXPECT_EQ(drawn.items, Strings(5, "x")) << count;
    EXPECT_EQ(drawn.authors, Strings{"- A"}) << count;
  }
}

TEST(DrawRecord, SkippingCountsOnlyExactTerminators) {
  const std::string bytes = Lines({"R1", "- A", "* ", "R2", "- B", "*", "R3", "- C", "*"});
  const Drawn drawn = Draw(bytes, Drawing(2), StateDrawing(2, {2}));
  EXPECT_EQ(drawn.items, Strings{"R3"});  // "* " does not count, so R1 and R2 are skipped together
}

TEST(DrawRecord, TheNextDrawCountsFromAfterARejectedRecord) {
  const std::string bytes =
      Lines({"1", "2", "3", "4", "5", "6", "- long", "*", "R2", "- B", "*", "R3", "- C", "*", "R4", "- D", "*"});
  const Drawn drawn = Draw(bytes, Drawing(5), StateDrawing(5, {1, 2}));
  EXPECT_EQ(drawn.items, Strings{"R3"});
}

TEST(DrawRecord, WidthIsAtLeast30WhileTheFirstLineLengthStaysTrue) {
  const Drawn drawn = Draw(Lines({"Hi", "- Me", "*"}), Drawing(1));
  EXPECT_EQ(drawn.text.MAXLENGTH, 30);
  EXPECT_EQ(drawn.text.QLINELENGTH, 4);  // the separator is measured like an item line
}

TEST(DrawRecord, ItemAndSeparatorLinesAreCutAuthorLinesAreNot) {
  const std::string bytes = Lines({std::string(80, 'q'), "-" + std::string(79, 's'), std::string(80, 'a'), "*"});
  for (const VariantProfile* profile : ProfilesOf(DailySource::RecordFile)) {
    const Drawn drawn = Draw(bytes, Drawing(1, *profile));
    const std::size_t cut = profile->ItemLineLimit;
    ASSERT_EQ(drawn.items.size(), 1u);
    EXPECT_EQ(drawn.items[0].size(), cut);
    EXPECT_EQ(drawn.authors[0].size(), cut);
    EXPECT_EQ(drawn.authors[1].size(), 80u);
    EXPECT_EQ(drawn.text.MAXLENGTH, cut);
    EXPECT_EQ(drawn.text.ISTRIVIA, profile->ISTRIVIA);
  }
  EXPECT_EQ(kQuoteProfile.ItemLineLimit, 72);
  EXPECT_EQ(kVerseProfile.ItemLineLimit, 74);
}

TEST(DrawRecord, TheEndOfTheFileHalvesTheCountAndReopens) {
  // greetpad-trivia reseeds at each attempt: find a clock that draws record 3 of 3 first.
  TimeOfDay clock{9, 15, 0, 0};
  for (;; ++clock.hundredths) {
    RandomState random;
    random.S = static_cast<std::uint32_t>((clock.second * 256 + clock.hundredths) << 16 | (9 * 256 + 15));
    if (RandomBelow(random, 3) == 2) break;
  }
  const Drawn drawn = Draw(Lines({"Only", "- A", "*"}), kTriviaProfile, 0, clock);
  ASSERT_EQ(drawn.status, 0);
  EXPECT_EQ(drawn.items, Strings{"Only"});  // with the count halved to 1 the first record is drawn
  EXPECT_EQ(drawn.opens, 3);  // the draw, one look through the file, the reopened draw
}

TEST(DrawRecord, ALastRecordWithoutTerminatorIsOutOfReach) {
  const Drawn drawn = Draw(Lines({"R1", "- A", "*"}) + "R2\r\n- B", Drawing(2), StateDrawing(2, {2}));
  EXPECT_EQ(drawn.items, Strings{"R1"});
}

TEST(DrawRecord, TenThousandLinesInOneAttemptStartANewAttempt) {
  std::string bytes;
  for (int i = 0; i < 10005; ++i) bytes += "x\r\n";
  bytes += Lines({"*", "Reached", "- A", "*"});
  const Drawn drawn = Draw(bytes, Drawing(4), 7);
  ASSERT_EQ(drawn.status, 0);
  EXPECT_EQ(drawn.items, Strings{"Reached"});
}

TEST(DrawRecord, ARecordThatOnlyARareRunOfDrawsReachesIsShownInBoundedTime) {
  // Only three draws of 1 in a row from the beginning reach "- B": about one
  // pass in six million with 182 records in use. After 256 reopenings the
  // draw follows the path the analysis found.
  const std::string bytes =
      Lines({"x", "\x01*", "Q", "- A", "*Qo", "y", "\x01*", "Q", "- A", "*Qo", "- B", "*"});
  const Drawn drawn = Draw(bytes, kVerseProfile, 12345);
  ASSERT_EQ(drawn.status, 0);
  EXPECT_EQ(drawn.items, Strings{});
  EXPECT_EQ(drawn.authors, Strings{"- B"});
  EXPECT_LE(drawn.opens, 2 + 256 + 1);
}

// Where each open takes 10 ms, a second passes after about a hundred
// reopenings, long before the 256th: the draw is steered then, also when
// that second runs past midnight.
TEST(DrawRecord, ADrawIsSteeredOnceASecondHasPassedAlsoOverMidnight) {
  const std::string bytes =
      Lines({"x", "\x01*", "Q", "- A", "*Qo", "y", "\x01*", "Q", "- A", "*Qo", "- B", "*"});
  for (const TimeOfDay clock : {TimeOfDay{12, 0, 0, 0}, TimeOfDay{23, 59, 59, 50}}) {
    const Drawn drawn = Draw(bytes, kVerseProfile, 12345, clock, 10);
    ASSERT_EQ(drawn.status, 0) << clock.hour;
    EXPECT_EQ(drawn.authors, Strings{"- B"}) << clock.hour;
    EXPECT_GE(drawn.opens, 2 + 98) << clock.hour;
    EXPECT_LE(drawn.opens, 2 + 102) << clock.hour;
  }
}

// Files as editors save them: UTF-8 and LF line ends, each line measured in
// cells (a wide character is two) and cut in whole characters.
TEST(DrawRecord, UnicodeAndLineFeedFilesAreDrawnAsWritten) {
  std::string wide_line;
  for (int i = 0; i < 40; ++i) wide_line += "\u4E2D";  // 80 cells
  const struct {
    const char* name;
    std::string bytes;
    Strings items, authors;
    std::uint16_t widest;  // at least the narrowest window's 30
  } cases[] = {
      {"UTF-8 with LF", "\u041A\u0440\u0430\u0441\u043E\u0442\u0430\n- \u0410\u043D\u043D\u0430\n*\n",
       {"\u041A\u0440\u0430\u0441\u043E\u0442\u0430"}, {"- \u0410\u043D\u043D\u0430"}, 30},
      {"wide characters cut whole at 72 cells", wide_line + "\r\n- A\r\n*\r\n",
       {wide_line.substr(0, 36 * 3)}, {"- A"}, 72},
      {"combining marks take no cell", "Cafe\u0301 noir\r\n- A\r\n*\r\n", {"Caf\u00E9 noir"}, {"- A"}, 30},
  };
  for (const auto& c : cases) {
    const Drawn drawn = Draw(c.bytes, kQuoteProfile);
    ASSERT_EQ(drawn.status, 0) << c.name;
    EXPECT_EQ(drawn.items, c.items) << c.name;
    EXPECT_EQ(drawn.authors, c.authors) << c.name;
    EXPECT_EQ(drawn.text.MAXLENGTH, c.widest) << c.name;
  }
}

TEST(DrawRecord, AFileWithNoRecordToShowEndsTheRunWithItsReason) {
  struct NoRecordCase {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const NoRecordCase cases[] = {
      {"empty", "", "the file is empty"},
      {"no separator", Lines({"Q", "*", "R", "*"}), "no line begins with \"-\""},
      {"no terminator", Lines({"Q", "- A", "more"}), "no record ends with a \"*\" line"},
      {"all too long", Lines({"1", "2", "3", "4", "5", "6", "- A", "*", "1", "2", "3", "4", "5", "- B", "c", "*"}),
       "more than six lines"},
  };
  for (const VariantProfile* profile : ProfilesOf(DailySource::RecordFile)) {
    for (const NoRecordCase& c : cases) {
      const Drawn drawn = Draw(c.bytes, *profile, 99);
      EXPECT_EQ(drawn.status, kNoRecordStatus) << c.name;
      // The reason in the system log; the user reads one short line.
      EXPECT_EQ(drawn.output, Strings{std::string(kNothingToShowLine)}) << c.name;
      ASSERT_EQ(drawn.system_log.size(), 1u) << c.name;
      EXPECT_NE(drawn.system_log[0].find(std::string(profile->DataFileName) + " holds no record that can be shown"),
                std::string::npos) << drawn.system_log[0];
      EXPECT_NE(drawn.system_log[0].find(c.reason), std::string::npos) << drawn.system_log[0];
      EXPECT_LE(drawn.opens, 2) << c.name;  // it stops at the first end of the file
    }
  }
}

// A file of records too long to show with one short record at its end: a
// draw reaches the short one only by a rare run of numbers, so it reopens
// the file many times.
std::string ManyLongRecordsThenAShortOne() {
  std::string bytes;
  for (int record = 0; record < 40; ++record) bytes += Lines({"1", "2", "3", "4", "5", "6", "- A", "*"});
  return bytes + Lines({"Short", "- B", "*"});
}

struct Changed {
  int status = 0;
  Strings authors;
  std::vector<std::string> output, system_log;
};

Changed DrawWhileChanging(const std::string& bytes, const std::vector<std::pair<int, std::optional<std::string>>>& changes,
                          std::uint32_t state = 4) {
  MemoryMachine machine;
  machine.AddFile("QUOTES.TXT", bytes);
  for (const auto& [open, after] : changes) machine.ChangeFileAtOpen(open, "QUOTES.TXT", after);
  Console console(machine);
  RunState run;
  run.random.S = state;
  DailyText text;
  Changed changed;
  changed.status = ExitStatusOf(console, DrawRecord(console, kQuoteProfile, run, text));
  if (changed.status == 0) {
    for (int i = 1; i <= text.ALINENO; ++i) changed.authors.emplace_back(text.AUTHORLINES[i].View());
  }
  changed.output = machine.OutputLines();
  changed.system_log = machine.SystemLog();
  return changed;
}

// Each reopening works from what the file holds then, whenever the change
// comes: at the first end of the file (open 2), at the open after the
// analysis (3), or among the later reopenings.
TEST(DrawRecord, AFileChangedBetweenReopeningsIsDrawnFromAsItIsThen) {
  struct ChangeCase {
    const char* name;
    std::optional<std::string> after;
    int status;
    Strings authors;
  };
  const ChangeCase cases[] = {
      {"emptied", std::string(), kNoRecordStatus, {}},
      {"only long records left", Lines({"1", "2", "3", "4", "5", "6", "- A", "*"}), kNoRecordStatus, {}},
      {"deleted", std::nullopt, io_error::kFileNotFound, {}},
      {"replaced by a good file", Lines({"New", "- C", "*"}), 0, {"- C"}},
  };
  for (const ChangeCase& c : cases) {
    for (int open : {2, 3, 5, 40}) {
      const Changed drawn = DrawWhileChanging(ManyLongRecordsThenAShortOne(), {{open, c.after}});
      const std::string what = std::string(c.name) + " at open " + std::to_string(open);
      if (drawn.status == 0 && drawn.authors == Strings{"- B"}) continue;  // shown before the change came
      EXPECT_EQ(drawn.status, c.status) << what;
      EXPECT_EQ(drawn.authors, c.authors) << what;
    }
  }
}

TEST(DrawRecord, AFileThatKeepsChangingEndsTheRun) {
  std::vector<std::pair<int, std::optional<std::string>>> changes;
  for (int open = 2; open < 400; ++open) {
    changes.push_back({open, ManyLongRecordsThenAShortOne() + std::string(static_cast<std::size_t>(open % 2), 'x')});
  }
  const Changed drawn = DrawWhileChanging(ManyLongRecordsThenAShortOne(), changes);
  if (drawn.status == 0) GTEST_SKIP() << "shown before the first end of the file";
  EXPECT_EQ(drawn.status, kFileChangedStatus);
  ASSERT_EQ(drawn.system_log.size(), 1u);
  EXPECT_NE(drawn.system_log[0].find("QUOTES.TXT kept changing"), std::string::npos) << drawn.system_log[0];
}

// Random files changed to other random files at a random reopening: the
// draw always ends, with a record that fits or a documented status.
TEST(DrawRecord, ADrawAlwaysEndsWhateverHappensToTheFile) {
  const char* alphabet[] = {"Q", "*", "* ", "- A", "x", "*x", "-", "1", "2", "3"};
  RandomState random{99};
  const auto random_file = [&] {
    std::string bytes;
    for (int i = RandomBelow(random, 30); i > 0; --i) bytes += std::string(alphabet[RandomBelow(random, 10)]) + "\r\n";
    return bytes;
  };
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<std::pair<int, std::optional<std::string>>> changes;
    for (int i = RandomBelow(random, 4); i > 0; --i) {
      std::optional<std::string> after;
      if (RandomBelow(random, 8) != 0) after = random_file();
      changes.push_back({2 + RandomBelow(random, 30), after});
    }
    const std::string before = random_file();
    const Changed drawn = DrawWhileChanging(before, changes, random.S);
    EXPECT_TRUE(drawn.status == 0 || drawn.status == kNoRecordStatus || drawn.status == kFileChangedStatus ||
                drawn.status == io_error::kFileNotFound)
        << drawn.status;
    if (drawn.status == 0) {
      EXPECT_GE(drawn.authors.size(), 1u);
      EXPECT_LE(drawn.authors.size(), 6u);
    }
  }
}

// A site's count above the program's own: 5000 draws of a 13,000-record
// file with the count at 13,000 reach every tenth of it alike (no tenth
// more than 1.25 times another), on fixed generator states.
TEST(DrawRecord, ASitesCountIsDrawnEvenly) {
  constexpr int kRecords = 13000, kDraws = 5000;
  std::string bytes;
  for (int i = 0; i < kRecords; ++i) bytes += Lines({std::to_string(i), "- A", "*"});
  VariantProfile profile = kQuoteProfile;
  profile.NOQUOTES = kRecords;
  MemoryMachine machine;
  machine.AddFile(std::string(profile.DataFileName), bytes);
  Console console(machine);
  std::vector<int> tenths(10);
  RandomState seeds{1984};
  for (int draw = 0; draw < kDraws; ++draw) {
    RunState run;
    run.random.S = RandomBelow(seeds, 65535) * 65536u + RandomBelow(seeds, 65535);
    DailyText text;
    ASSERT_FALSE(DrawRecord(console, profile, run, text).Ends());
    ++tenths[static_cast<std::size_t>(std::stoi(std::string(text.QUOTELINES[1].View())) * 10 / kRecords)];
  }
  const auto [least, most] = std::minmax_element(tenths.begin(), tenths.end());
  EXPECT_LE(*most, *least * 5 / 4) << ::testing::PrintToString(tenths);
}

// With the program's own counts an attempt keeps its limit of 10000 lines.
TEST(DrawRecord, TheAttemptLimitGrowsOnlyForASitesLargeCount) {
  for (const VariantProfile* profile : kAllProfiles) {
    EXPECT_EQ(record_format::AttemptLineLimit(profile->NOQUOTES), 10000) << profile->ProgramName;
  }
  EXPECT_EQ(record_format::AttemptLineLimit(625), 10000);
  EXPECT_EQ(record_format::AttemptLineLimit(626), 10016);
  EXPECT_EQ(record_format::AttemptLineLimit(13000), 208000);
}

// The draw as its rules say, line by line with the plain reader and nothing
// passed unread: what the real draw must show whenever this one shows a
// record within a few reopenings. Empty when it shows none in that time.
struct PlainDrawn {
  bool shown = false;
  Strings items, authors;
  std::uint16_t MAXLENGTH = 0, QLINELENGTH = 0;
  std::uint32_t state = 0;
};

PlainDrawn DrawLineByLine(const std::string& bytes, const VariantProfile& profile, std::uint32_t state,
                          int most_reopenings) {
  MemoryMachine machine;
  machine.AddFile("F", bytes);
  TextFile file(machine);
  file.Open("F");
  RandomState random{state};
  std::uint16_t count = profile.NOQUOTES;
  Text line;
  for (int reopenings = 0; reopenings <= most_reopenings;) {
    int read = 0;
    const auto next = [&] {  // false at the end of the file or the attempt's limit
      if (file.AtEnd()) return false;
      file.ReadLine(line);
      return ++read < record_format::kAttemptLineLimit;
    };
    const std::uint16_t number = RandomBelow(random, count) + 1;
    std::vector<std::string> items, authors;
    std::uint16_t widest = 0;
    bool ended = false;
    for (int skipped = 0; skipped + 1 < number && !ended;) {
      ended = !next();
      if (!ended && line.View() == "*") ++skipped;
    }
    while (!ended) {
      ended = !next();
      if (ended) break;
      line.Cut(profile.ItemLineLimit);
      widest = std::max<std::uint16_t>(widest, static_cast<std::uint16_t>(line.Length()));
      items.emplace_back(line.View());
      if (!line.View().empty() && line.View().front() == '-') break;
    }
    while (!ended) {
      ended = !next();
      if (ended) break;
      authors.emplace_back(line.View());
      if (!line.View().empty() && line.View().front() == '*') break;
    }
    if (ended) {
      if (file.AtEnd()) {
        count = record_format::HalvedCount(profile.NOQUOTES);
        file.Open("F");
        ++reopenings;
      }
      continue;
    }
    authors.insert(authors.begin(), items.back());
    items.pop_back();
    authors.pop_back();
    bool star_item = false;
    for (const std::string& item : items) star_item = star_item || record_format::IsStarItem(item);
    if (items.size() + authors.size() > 6 || star_item) continue;
    PlainDrawn drawn{true, items, authors, std::max<std::uint16_t>(widest, kLeastWindowWidth), widest, random.S};
    return drawn;
  }
  return {};
}

// Random files of short and long records, runs of one line and attempts
// that reach their line limit: wherever the plain draw shows a record, the
// draw shows the same one, measured alike, with the generator where it left
// it, though it passes many lines unread. Each file begins with `first`.
void ExpectTheDrawShowsWhatTheRulesShow(const std::vector<std::vector<std::string>>& pieces, const std::string& first,
                                        std::uint32_t seed) {
  RandomState random{seed};
  int compared = 0;
  for (int trial = 0; trial < 600; ++trial) {
    std::vector<std::string> lines{first};
    for (int i = RandomBelow(random, 40); i > 0; --i) {
      const auto& piece = pieces[RandomBelow(random, static_cast<std::uint16_t>(pieces.size()))];
      for (int repeat = RandomBelow(random, 5) == 0 ? RandomBelow(random, 3000) : 1; repeat > 0; --repeat) {
        lines.insert(lines.end(), piece.begin(), piece.end());
      }
    }
    if (RandomBelow(random, 4) == 0) lines.insert(lines.end(), 12000, "filler");
    lines.insert(lines.end(), {"Last", "- G", "*"});
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    const VariantProfile& profile = trial % 2 ? kVerseProfile : kQuoteProfile;  // they draw without the clock
    const std::uint32_t state = random.S;
    const PlainDrawn plain = DrawLineByLine(bytes, profile, state, 40);
    if (!plain.shown) continue;
    ++compared;
    MemoryMachine machine;
    machine.AddFile(std::string(profile.DataFileName), bytes);
    machine.SetReadChunk(1 + RandomBelow(random, 60000));
    Console console(machine);
    RunState run;
    run.random.S = state;
    DailyText text;
    ASSERT_FALSE(DrawRecord(console, profile, run, text).Ends()) << trial;
    Strings items, authors;
    for (int i = 1; i <= text.QLINENO; ++i) items.emplace_back(text.QUOTELINES[i].View());
    for (int i = 1; i <= text.ALINENO; ++i) authors.emplace_back(text.AUTHORLINES[i].View());
    ASSERT_EQ(items, plain.items) << trial;
    ASSERT_EQ(authors, plain.authors) << trial;
    ASSERT_EQ(text.MAXLENGTH, plain.MAXLENGTH) << trial;
    ASSERT_EQ(text.QLINELENGTH, plain.QLINELENGTH) << trial;
    ASSERT_EQ(run.random.S, plain.state) << trial;
  }
  EXPECT_GT(compared, 300);
}

const std::vector<std::vector<std::string>> kCodePagePieces = {
    {"Q", "- A", "*"}, {"1", "2", "3", "4", "5", "6", "7", "- B", "*"}, {"*"}, {"- C", "x", "*"},
    {"Q", "*x", "- D", "*"}, {std::string(80, 'w'), "- E", "*"}, {" *", "- F", "*"}, {"-", "-", "-", "*"},
    {"a", "b", "c", "d", "e", "- five and one", "*"}, {"a", "b", "c", "d", "e", "f", "- six and one", "*"},
    {"a", "b", "c", "d", "- four", "and more", "*"}};

TEST(DrawRecord, ShowsWhatTheRulesShowLineByLine) { ExpectTheDrawShowsWhatTheRulesShow(kCodePagePieces, "Q", 5150); }

// The same in UTF-8, where a line's first character may be one that reading
// drops (a byte-order mark of a file pasted in, a zero-width space), and
// the item limit cuts between characters of two cells or before a mark.
TEST(DrawRecord, ShowsWhatTheRulesShowLineByLineInUtf8) {
  std::vector<std::vector<std::string>> pieces = kCodePagePieces;
  const std::vector<std::vector<std::string>> utf8 = {
      {"\xEF\xBB\xBF*"}, {"\xEF\xBB\xBFQ", "\xEF\xBB\xBF- \xD0\x96", "\xEF\xBB\xBF*"},
      {"\xE2\x80\x8B *", "- Z", "*"}, {"\xD0\x96\xD0\xB8", "\xE2\x80\x9C- \xD0\xA2", "- T", "*"},
      {std::string(71, ' ') + "*\xE4\xB8\xAD", "- W", "*"}, {std::string(72, ' ') + "*\xE4\xB8\xAD", "- W", "*"},
      {std::string(73, ' ') + "*\xE4\xB8\xAD", "- W", "*"}, {std::string(71, ' ') + "*\xCC\x81", "- V", "*"},
      {std::string(73, ' ') + "*\xCC\x81", "- V", "*"}, {"\xEF\xBB\xBF", "- U", "*"}};
  pieces.insert(pieces.end(), utf8.begin(), utf8.end());
  ExpectTheDrawShowsWhatTheRulesShow(pieces, "\xD0\x96", 5151);
}

// A file that cannot be opened, or whose reads fail anywhere in a draw
// (the fifth record is drawn): at once, inside a long line, or past the
// records, before the file's first end.
TEST(DrawRecord, AFileThatCannotBeReadStopsTheRunWithTheRunTimeError) {
  const std::string records = "Q\r\n- A\r\n*\r\n" + std::string(3000, 'x') + "\r\n-\r\n*\r\n";
  const struct {
    const char* name;
    std::optional<std::string> readable;
    int status;
    const char* line;
  } cases[] = {
      {"missing", std::nullopt, 2, "Runtime error 002 at 0000:0000."},
      {"at once", "", 161, "Runtime error 161 at 0000:0000."},
      {"in a long line", records.substr(0, 2000), 161, "Runtime error 161 at 0000:0000."},
      {"after the records", records + "tail\r\n", 161, "Runtime error 161 at 0000:0000."},
  };
  for (const auto& c : cases) {
    MemoryMachine machine;
    if (c.readable) machine.AddUnreadableFile("QUOTES.TXT", *c.readable, io_error::kReadFault);
    machine.SetReadChunk(512);
    Console console(machine);
    RunState run;
    run.random.S = StateDrawing(kQuoteProfile.NOQUOTES, {5});
    DailyText text;
    const int status = ExitStatusOf(console, DrawRecord(console, kQuoteProfile, run, text));
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(machine.OutputLines(), std::vector<std::string>{c.line}) << c.name;
  }
}

}  // namespace
}  // namespace greetpad
