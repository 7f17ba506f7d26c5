#include "sources/record_reach.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory_machine.h"
#include "sources/record_file.h"
#include "sources/record_format.h"
#include "tests/reach_oracle.h"
#include "tests/support.h"

namespace greetpad {
namespace {

DrawReach ReachOf(const std::vector<std::string>& lines, std::uint16_t count,
                  std::size_t attempt_lines = record_format::kAttemptLineLimit) {
  DrawReach reach(count, attempt_lines);
  for (const std::string& line : lines) reach.AddLine(KindOfLine(line, 72));
  reach.Finish();
  return reach;
}

bool CanShow(const std::vector<std::string>& lines, std::uint16_t count, std::uint16_t halved) {
  return VerdictOf(ReachOf(lines, count), ReachOf(lines, halved)).can_show;
}

TEST(RecordReach, ARecordBehindAStarItemNeedsASkip) {
  // From the start the first record holds an item "*"; only a skip past that
  // "*" reaches the good record behind it.
  const std::vector<std::string> lines{"*", "Q", "- A", "*"};
  EXPECT_TRUE(CanShow(lines, 3, 1));
  EXPECT_TRUE(CanShow(lines, 2, 2));
  EXPECT_FALSE(CanShow(lines, 1, 1));
}

TEST(RecordReach, RejectionsMoveTheStartOn) {
  EXPECT_TRUE(CanShow({"1", "2", "3", "4", "5", "6", "- A", "*", "Q", "- B", "*"}, 1, 1));
}

TEST(RecordReach, TheFirstShownRecordIsTheOneThatEndsFirst) {
  const std::vector<std::string> lines{"*", "Q", "- A", "*", "R", "- B", "*"};
  EXPECT_EQ(ReachOf(lines, 1).FirstShown(), (DrawReach::Route{4, 1}));
  EXPECT_EQ(ReachOf(lines, 2).FirstShown(), (DrawReach::Route{0, 2}));
  EXPECT_FALSE(ReachOf({"*", "Q", "- A", "*"}, 1).FirstShown().has_value());
}

TEST(RecordReach, NothingToShow) {
  EXPECT_FALSE(CanShow({}, 5, 2));
  EXPECT_FALSE(CanShow({"Q", "- A"}, 5, 2));
  EXPECT_FALSE(CanShow({"Q\n- A\n*\n"}, 365, 182));
  EXPECT_FALSE(CanShow({"1", "2", "3", "4", "5", "6", "- A", "*"}, 5, 2));
}

TEST(RecordReach, AnEmptyFileMeetsTheEndAtOnce) {
  EXPECT_TRUE(ReachOf({}, 5).MeetsEnd());
  EXPECT_FALSE(ReachOf({"Q", "- A", "*"}, 1).MeetsEnd());
  EXPECT_TRUE(ReachOf({"Q", "- A", "*"}, 2).MeetsEnd());
}

// Random files over the lines that steer a draw, with line limits short
// enough to be met: the one pass agrees with the plain model on whether a
// record can be shown and whether the end can be met, its route shows a
// record the model reaches, and passing plain lines, or any lines of one
// kind, at once changes nothing.
TEST(RecordReach, OnePassAgreesWithThePlainModel) {
  const char* alphabet[] = {"Q", "*", "* ", "- A", "x", "*x", "-", " *", "", ""};
  RandomState random{2027};
  for (int trial = 0; trial < 20000; ++trial) {
    const std::size_t limit = trial % 5 == 0 ? record_format::kAttemptLineLimit : 2 + RandomBelow(random, 12);
    const std::uint16_t count = static_cast<std::uint16_t>(1 + RandomBelow(random, 6));
    testing::ReachOracle oracle(72, limit);
    DrawReach one_by_one(count, limit), in_runs(count, limit), alike_together(count, limit);
    std::vector<std::string> lines;
    const int length = RandomBelow(random, 40);
    std::size_t plain_run = 0, alike = 0;
    std::uint8_t alike_kind = 0;
    for (int i = 0; i < length;) {
      const std::string line = alphabet[RandomBelow(random, 10)];
      for (int repeat = 1 + (RandomBelow(random, 3) == 0 ? RandomBelow(random, 30) : 0); repeat > 0; --repeat, ++i) {
        lines.push_back(line);
        oracle.AddLine(line);
        const std::uint8_t kind = KindOfLine(line, 72);
        one_by_one.AddLine(kind);
        if (kind != alike_kind) {
          alike_together.AddLines(alike_kind, alike);
          alike = 0;
          alike_kind = kind;
        }
        ++alike;
        if (kind == line_kind::kPlain) {
          ++plain_run;
          continue;
        }
        in_runs.AddPlainLines(plain_run);
        plain_run = 0;
        in_runs.AddLine(kind);
      }
    }
    in_runs.AddPlainLines(plain_run);
    alike_together.AddLines(alike_kind, alike);
    one_by_one.Finish();
    in_runs.Finish();
    alike_together.Finish();
    const testing::ReachOracle::Reach expected = oracle.From(count);
    std::string file;
    for (const std::string& line : lines) file += "[" + line + "]";
    const std::string what = file + " count " + std::to_string(count) + " limit " + std::to_string(limit);
    ASSERT_EQ(one_by_one.FirstShown().has_value(), expected.shown) << what;
    ASSERT_EQ(one_by_one.MeetsEnd(), expected.meets_end) << what;
    ASSERT_EQ(in_runs.FirstShown(), one_by_one.FirstShown()) << what;
    ASSERT_EQ(in_runs.MeetsEnd(), one_by_one.MeetsEnd()) << what;
    ASSERT_EQ(alike_together.FirstShown(), one_by_one.FirstShown()) << what;
    ASSERT_EQ(alike_together.MeetsEnd(), one_by_one.MeetsEnd()) << what;
    if (expected.shown) {
      ASSERT_TRUE(oracle.Reaches(*one_by_one.FirstShown(), count)) << what;
    }
  }
}

// Random small record files: the draw always ends, it stops for want of a
// record only where none can be reached, and never where one can be. Every
// other file is UTF-8, with lines that begin with a character that reading
// drops and lines that the item limit cuts between characters.
TEST(RecordReach, TheDrawAgreesWithTheAnalysis) {
  const std::string long_star = std::string(72, ' ') + "*";  // an item "*" only when not cut
  const std::vector<std::string> code_page = {"Q", "*", "* ", "- A", "x", "*x", "-", long_star};
  std::vector<std::string> utf8 = code_page;
  utf8.insert(utf8.end(), {"\xEF\xBB\xBF*", "\xEF\xBB\xBF- A", "\xE2\x80\x8B *", std::string(70, ' ') + "*\xE4\xB8\xAD",
                           std::string(71, ' ') + "*\xCC\x81"});
  RandomState random{4711};
  for (int trial = 0; trial < 3000; ++trial) {
    const VariantProfile& profile = trial % 4 < 2 ? kQuoteProfile : kTriviaProfile;
    const std::vector<std::string>& alphabet = trial % 2 ? utf8 : code_page;
    std::vector<std::string> lines;
    if (trial % 2) lines.push_back("\xD0\x96");
    for (int i = RandomBelow(random, 16); i > 0; --i) {
      lines.push_back(alphabet[RandomBelow(random, static_cast<std::uint16_t>(alphabet.size()))]);
    }
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    const TimeOfDay clock{10, RandomBelow(random, 60), RandomBelow(random, 60), RandomBelow(random, 100)};
    const testing::DrawOutcome drawn = testing::DrawFrom(profile, bytes, clock, random.S);
    const int status = drawn.status;
    const DailyText& text = drawn.text;
    const std::uint16_t halved = record_format::HalvedCount(profile.NOQUOTES);
    // The lines as read: a dropped character at a line's start is gone.
    for (std::string& line : lines) {
      if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
      if (line.starts_with("\xE2\x80\x8B")) line.erase(0, 3);
    }
    if (status == kNoRecordStatus) {
      EXPECT_FALSE(CanShow(lines, halved, halved)) << bytes;
    } else {
      EXPECT_EQ(status, 0) << bytes;
      EXPECT_LE(text.QLINENO + text.ALINENO, 6) << bytes;
    }
    if (!CanShow(lines, profile.NOQUOTES, halved)) {
      EXPECT_EQ(status, kNoRecordStatus) << bytes;
    }
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace greetpad
