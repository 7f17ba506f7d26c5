#include "check/record_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "tests/reach_oracle.h"

namespace greetpad {
namespace {

RecordOutcome::Kind KindOf(testing::RecordFileShape::RecordRead::Kind kind) {
  using Read = testing::RecordFileShape::RecordRead;
  switch (kind) {
    case Read::kFits: return RecordOutcome::kFits;
    case Read::kTooLong: return RecordOutcome::kTooLong;
    case Read::kStarItem: return RecordOutcome::kStarItem;
    case Read::kNoSeparator: return RecordOutcome::kNoSeparator;
    case Read::kNoTerminator: return RecordOutcome::kNoTerminator;
  }
  return RecordOutcome::kFits;
}

// Random files, some with long runs of records that have no separator of
// their own: each record the walk hands over reads as the model with every
// line kept reads it, in order; the middle of a long run comes as one
// outcome that stands for all of it, each of them of its kind. Lines of one
// kind handed over together give the same outcomes. Lines after the last
// exact "*" that read as a record ("*x" after a separator) are the last one.
TEST(RecordWalk, EachRecordReadsAsTheModelWithEveryLineReadsIt) {
  const char* alphabet[] = {"Q", "*", "* ", "- A", "x", "*x", "-", " *", ""};
  RandomState random{1789};
  int runs_kept_in_part = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<std::string> lines;
    const bool long_run = trial % 10 == 0;
    for (int i = RandomBelow(random, long_run ? 600 : 40); i > 0; --i) {
      lines.push_back(long_run && RandomBelow(random, 50) != 0 ? "*" : alphabet[RandomBelow(random, 9)]);
    }
    testing::RecordFileShape model(72);
    std::vector<RecordOutcome> outcomes, alike_outcomes;
    RecordWalk walk([&](const RecordOutcome& outcome) { outcomes.push_back(outcome); });
    RecordWalk alike_together([&](const RecordOutcome& outcome) { alike_outcomes.push_back(outcome); });
    std::uint8_t alike_kind = 0;
    std::size_t alike = 0;
    for (const std::string& line : lines) {
      model.AddLine(line);
      const std::uint8_t kind = KindOfLine(line, 72);
      walk.AddLine(kind);
      if (kind != alike_kind) {
        alike_together.AddLines(alike_kind, alike);
        alike_kind = kind, alike = 0;
      }
      ++alike;
    }
    walk.Finish();
    alike_together.AddLines(alike_kind, alike);
    alike_together.Finish();
    ASSERT_EQ(alike_outcomes.size(), outcomes.size()) << trial;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      const RecordOutcome &one = outcomes[i], &other = alike_outcomes[i];
      ASSERT_TRUE(one.number == other.number && one.start == other.start && one.end == other.end &&
                  one.kind == other.kind && one.separator == other.separator && one.terminator == other.terminator &&
                  one.lines == other.lines && one.records == other.records)
          << trial << " outcome " << i;
    }
    ASSERT_EQ(alike_together.TailStart(), walk.TailStart());
    std::vector<std::size_t> ends = model.ExactStars();
    const std::size_t tail = ends.empty() ? 0 : ends.back() + 1;
    using Read = testing::RecordFileShape::RecordRead;
    const Read tail_read = model.ReadRecordAt(tail);
    const bool tail_is_a_record =
        tail < lines.size() && tail_read.kind != Read::kNoSeparator && tail_read.kind != Read::kNoTerminator;
    if (tail_is_a_record) ends.push_back(tail_read.terminator);
    ASSERT_EQ(walk.Records(), ends.size());
    std::size_t number = 0;
    for (const RecordOutcome& outcome : outcomes) {
      ASSERT_EQ(outcome.number, number + outcome.records) << trial;
      for (; number < outcome.number; ++number) {
        const std::size_t start = number == 0 ? 0 : ends[number - 1] + 1;
        const testing::RecordFileShape::RecordRead read = model.ReadRecordAt(start);
        if (number + 1 < outcome.number) {
          ASSERT_EQ(KindOf(read.kind), outcome.kind) << trial << " record " << number + 1;
          continue;
        }
        ASSERT_EQ(outcome.start, start) << trial;
        ASSERT_EQ(outcome.end, ends[number]) << trial;
        ASSERT_EQ(outcome.kind, KindOf(read.kind)) << trial << " record " << outcome.number;
        if (read.kind != testing::RecordFileShape::RecordRead::kNoSeparator) {
          ASSERT_EQ(outcome.separator, read.separator) << trial;
        }
        if (read.terminator != testing::RecordFileShape::kNoLine) {
          ASSERT_EQ(outcome.terminator, read.terminator) << trial;
          ASSERT_EQ(outcome.lines, read.lines) << trial;
        }
      }
      if (outcome.records > 1) {
        EXPECT_NE(outcome.kind, RecordOutcome::kFits);
        ++runs_kept_in_part;
      }
    }
    ASSERT_EQ(number, ends.size()) << trial;
    ASSERT_EQ(walk.TailStart(), tail_is_a_record ? lines.size() : tail);
  }
  EXPECT_GT(runs_kept_in_part, 0);
}

}  // namespace
}  // namespace greetpad
