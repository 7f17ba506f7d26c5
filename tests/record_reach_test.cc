#include "sources/record_reach.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory_machine.h"
#include "sources/record_file.h"
#include "sources/record_format.h"
#include "tests/support.h"

namespace greetpad {
namespace {

RecordFileShape Shape(std::initializer_list<const char*> lines) {
  RecordFileShape shape(72);
  for (const char* line : lines) shape.AddLine(line);
  return shape;
}

TEST(RecordReach, ARecordBehindAStarItemNeedsASkip) {
  // From the start the first record holds an item "*"; only a skip past that
  // "*" reaches the good record behind it.
  const RecordFileShape shape = Shape({"*", "Q", "- A", "*"});
  EXPECT_TRUE(shape.CanShowRecord(3, 1));
  EXPECT_TRUE(shape.CanShowRecord(2, 2));
  EXPECT_FALSE(shape.CanShowRecord(1, 1));
}

TEST(RecordReach, RejectionsMoveTheStartOn) {
  const RecordFileShape shape = Shape({"1", "2", "3", "4", "5", "6", "- A", "*", "Q", "- B", "*"});
  EXPECT_TRUE(shape.CanShowRecord(1, 1));
}

TEST(RecordReach, ThePathIsTheShortestRunOfNumbers) {
  const RecordFileShape shape = Shape({"*", "Q", "- A", "*", "R", "- B", "*"});
  EXPECT_EQ(shape.PathToShownRecord(1), (std::vector<std::uint16_t>{1, 1}));
  EXPECT_EQ(shape.PathToShownRecord(2), (std::vector<std::uint16_t>{2}));
  EXPECT_FALSE(Shape({"*", "Q", "- A", "*"}).PathToShownRecord(1).has_value());
}

TEST(RecordReach, NothingToShow) {
  EXPECT_FALSE(Shape({}).CanShowRecord(5, 2));
  EXPECT_FALSE(Shape({"Q", "- A"}).CanShowRecord(5, 2));
  EXPECT_FALSE(Shape({"Q\n- A\n*\n"}).CanShowRecord(365, 182));
  EXPECT_FALSE(Shape({"1", "2", "3", "4", "5", "6", "- A", "*"}).CanShowRecord(5, 2));
}

// Random small record files: the draw always ends, it stops for want of a
// record only where none can be reached, and never where one can be.
TEST(RecordReach, TheDrawAgreesWithTheAnalysis) {
  const std::string long_star = std::string(72, ' ') + "*";  // an item "*" only when not cut
  const char* alphabet[] = {"Q", "*", "* ", "- A", "x", "*x", "-", long_star.c_str()};
  RandomState random{4711};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string bytes;
    const VariantProfile& profile = trial % 2 ? kQuoteProfile : kTriviaProfile;
    RecordFileShape shape(profile.ItemLineLimit);
    const int count = RandomBelow(random, 16);
    for (int i = 0; i < count; ++i) {
      const char* line = alphabet[RandomBelow(random, 8)];
      bytes += std::string(line) + "\r\n";
      shape.AddLine(line);
    }
    const TimeOfDay clock{10, RandomBelow(random, 60), RandomBelow(random, 60), RandomBelow(random, 100)};
    const testing::DrawOutcome drawn = testing::DrawFrom(profile, bytes, clock, random.S);
    const int status = drawn.status;
    const DailyText& text = drawn.text;
    const std::uint16_t halved = record_format::HalvedCount(profile.NOQUOTES);
    if (status == kNoRecordStatus) {
      EXPECT_FALSE(shape.CanShowRecord(halved, halved)) << bytes;
    } else {
      EXPECT_EQ(status, 0) << bytes;
      EXPECT_LE(text.QLINENO + text.ALINENO, 6) << bytes;
    }
    if (!shape.CanShowRecord(profile.NOQUOTES, halved)) {
      EXPECT_EQ(status, kNoRecordStatus) << bytes;
    }
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace greetpad
