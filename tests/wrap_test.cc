/*
 * These tests feed quote-like records to a RecordWrapper and compare the rewritten text. A record
 * is some item lines, an author line starting with "- " and a "*" line that ends it. Take may be
 * called with pieces cut anywhere, and Finish must follow the last one to bring out what is still
 * held back. A record is either wrapped as a whole or passed through unchanged, and the wrapper
 * keeps a count of the first kind and a list of records that could not be wrapped.
 */
#include "check/wrap.h"

#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "tests/support.h"

namespace greetpad {
namespace {

using testing::Lines;

// Runs a whole text through a new wrapper. A piece size of 0 means a single Take; using the size
// plus one then ends the loop after one round and keeps the step above zero.
std::string Wrapped(const std::string& bytes, std::size_t limit = 20, bool utf8 = false, std::size_t piece = 0) {
  RecordWrapper wrapper(limit, utf8);
  std::string out;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) wrapper.Take(std::string_view(bytes).substr(at, piece), out);
  wrapper.Finish(out);
  return out;
}

// The limit is 20 cells here.
TEST(Wrap, BreaksOnlyTheItemLinesTheWindowWouldCut) {
  // Breaks fall at the last blank that keeps a line within 20 cells: "one two three four" is 18,
  // and "five" would make it 23. A break that would put "--" or "*ij*" first on a line moves back
  // one word. In the seven-line case the 26 letters take three lines, which with the three other
  // item lines and the author line makes seven; the "*" is not counted.
  const struct {
    const char* name;
    std::string bytes, wrapped;
  } cases[] = {
      {"a long item line", Lines({"one two three four five six", "- A", "*"}),
       Lines({"one two three four", "five six", "- A", "*"})},
      {"a line of exactly the limit stays", Lines({"12345678901234567890", "- " + std::string(30, 'a'), "*"}),
       Lines({"12345678901234567890", "- " + std::string(30, 'a'), "*"})},
      {"the blanks at a break go, the others stay", Lines({"one  two   three four  five", "- A", "*"}),
       Lines({"one  two   three", "four  five", "- A", "*"})},
      {"a continuation keeps the line's indent", Lines({"   one two three four five", "- A", "*"}),
       Lines({"   one two three", "   four five", "- A", "*"})},
      {"a word with - or * does not begin a line", Lines({"one two three four -- five", "a b c d e f g h i *ij*", "- A", "*"}),
       Lines({"one two three", "four -- five", "a b c d e f g h", "i *ij*", "- A", "*"})},
      {"author lines and other records stay", Lines({"short", "- one two three four five six", "*", "x", "- B", "*"}),
       Lines({"short", "- one two three four five six", "*", "x", "- B", "*"})},
      {"a record that would need seven lines stays",
       Lines({"a b c d e f g h i j k l m n o p q r s t u v w x y z", "two", "three", "four", "- A", "*"}),
       Lines({"a b c d e f g h i j k l m n o p q r s t u v w x y z", "two", "three", "four", "- A", "*"})},
      {"a word longer than a line stays", Lines({"a " + std::string(21, 'w'), "- A", "*"}),
       Lines({"a " + std::string(21, 'w'), "- A", "*"})},
      {"a record without a separator stays", Lines({"one two three four five six", "*"}),
       Lines({"one two three four five six", "*"})},
      {"a last record without a terminator stays", Lines({"one two three four five six", "- A"}),
       Lines({"one two three four five six", "- A"})},
      {"past a Ctrl-Z nothing changes", Lines({"ok", "- A", "*", "\x1A", "one two three four five six", "- A", "*"}),
       Lines({"ok", "- A", "*", "\x1A", "one two three four five six", "- A", "*"})},
      {"a last line without its end", "x\r\n- A\r\n*\r\none two three four five six\r\n- A\r\n*",
       "x\r\n- A\r\n*\r\none two three four\r\nfive six\r\n- A\r\n*"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Wrapped(c.bytes), c.wrapped) << c.name;
    // Three-byte pieces split words and line ends across calls, and the result must not depend on
    // where the cuts fall.
    EXPECT_EQ(Wrapped(c.bytes, 20, false, 3), c.wrapped) << c.name << ", in pieces";
  }
}

TEST(Wrap, MeasuresUtf8InCells) {
  // Ten wide characters fill 20 cells; é is one.
  const std::string wide = "\u6F22\u6F22\u6F22\u6F22\u6F22 \u6F22\u6F22\u6F22\u6F22\u6F22";
  EXPECT_EQ(Wrapped(Lines({wide, "- A", "*"}), 20, true),
            Lines({"\u6F22\u6F22\u6F22\u6F22\u6F22", "\u6F22\u6F22\u6F22\u6F22\u6F22", "- A", "*"}));
  // Thirteen letters and two blanks are 15 cells but 28 bytes, so counting bytes would wrap this
  // line wrongly.
  const std::string accents = "\u00E9\u00E9\u00E9\u00E9\u00E9 \u00E9\u00E9\u00E9\u00E9\u00E9 \u00E9\u00E9\u00E9";
  EXPECT_EQ(Wrapped(Lines({accents, "- A", "*"}), 20, true), Lines({accents, "- A", "*"}));
}

TEST(Wrap, TellsEachRecordLeftAsItWas) {
  RecordWrapper wrapper(20, false);
  std::string out;
  wrapper.Take(Lines({"fits", "- A", "*", "a b c d e f g h i j k l m n o p q r s t u v w x y z", "2", "3", "4", "- A",
                      "*", "one two three four five six", "- A", "*", "a " + std::string(25, 'w'), "- A", "*"}),
               out);
  wrapper.Finish(out);
  EXPECT_EQ(wrapper.RecordsWrapped(), 1u);
  ASSERT_EQ(wrapper.KeptUnwrapped().size(), 2u);
  // Lines are numbered from 1 in the input.
  EXPECT_EQ(wrapper.KeptUnwrapped()[0].first_line, 4u);
  EXPECT_EQ(wrapper.KeptUnwrapped()[0].lines, 7u);
  // Still 13 although the record before it grew by a line when wrapped, so output lines do not
  // count.
  EXPECT_EQ(wrapper.KeptUnwrapped()[1].first_line, 13u);
  // Zero lines marks a record with a word too long for any line, where no number of lines would
  // do; the 7 above is the number that would have been needed.
  EXPECT_EQ(wrapper.KeptUnwrapped()[1].lines, 0u);
}

}  // namespace
}  // namespace greetpad
