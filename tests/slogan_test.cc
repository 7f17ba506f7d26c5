/*
 * Checks the word tables that INITIALIZE fills and the slogans that ComposeSlogan builds from
 * them. Table tests look at counts, list ends and affix rows; golden cases pin the exact text and
 * the generator's state afterwards. A seeded sweep then has CheckSlogan take each line apart from
 * left to right, using the word indices left in the Vocabulary. Every composition starts from a
 * newly initialized Vocabulary, so no index carries over.
 */
#include "slogan/slogan.h"

#include <gtest/gtest.h>

#include <string>

#include "slogan/vocabulary.h"

namespace greetpad {
namespace {

template <std::size_t Size>
int Filled(const OneBased<Word, Size>& table) {
  int count = 0;
  for (std::size_t i = 1; i <= Size; ++i) count += table[i].empty() ? 0 : 1;
  return count;
}

template <std::size_t Rows>
int NonZeroCells(const OneBased<AffixRow, Rows>& matrix) {
  int count = 0;
  for (std::size_t row = 1; row <= Rows; ++row) {
    for (std::size_t cell = 1; cell <= 4; ++cell) count += matrix[row][cell] != 0;
  }
  return count;
}

TEST(Vocabulary, InitializeFillsEveryTable) {
  Vocabulary v;
  // A stale index, so the check for 0 below proves that INITIALIZE resets it.
  v.ADVU[1] = 9;
  INITIALIZE(v);
  EXPECT_EQ(Filled(v.INTRO), 8);
  EXPECT_EQ(Filled(v.ADV), 24);
  EXPECT_EQ(Filled(v.ADJ), 50);
  EXPECT_EQ(Filled(v.ADN), 66);
  EXPECT_EQ(Filled(v.NOUN), 43);
  EXPECT_EQ(NonZeroCells(v.ADJPRE), 30);
  EXPECT_EQ(NonZeroCells(v.ADNHYP), 95);
  EXPECT_EQ(v.ADVU[1], 0);
  // The ends of each list, as the word lists give them.
  EXPECT_EQ(v.INTRO[1], "Known for its");
  EXPECT_EQ(v.INTRO[8], "Known for having a");
  EXPECT_EQ(v.ADV[1], "Completely");
  EXPECT_EQ(v.ADV[24], "Visually");
  EXPECT_EQ(v.ADJ[1], "Alternative");
  EXPECT_EQ(v.ADJ[50], "Visual");
  EXPECT_EQ(v.ADN[50], "Protocol");
  EXPECT_EQ(v.ADN[1], "Access");
  EXPECT_EQ(v.NOUN[1], "Application");
  EXPECT_EQ(v.PREFIX[1], "Hyper-");
  EXPECT_EQ(v.PREFIX[4], "Super-");
  EXPECT_EQ(v.HYPHIX[1], "-based");
  EXPECT_EQ(v.ADJ[23], "Joint");
  EXPECT_EQ(v.ADJ[24], "Key");
  EXPECT_EQ(v.ADJ[39], "Rule");
  EXPECT_EQ(v.ADJ[42], "State-of-the-Art");
  EXPECT_EQ(v.ADN[66], "Register");
  EXPECT_EQ(v.NOUN[43], "Vendor");
  EXPECT_EQ(v.INTRO[5], "The only company to have a");
  EXPECT_EQ(v.PREFIX[3], "Turbo-");
  EXPECT_EQ(v.HYPHIX[4], "-oriented");
}

TEST(Vocabulary, MatrixRowsListAffixesFirstInAscendingOrder) {
  Vocabulary v;
  INITIALIZE(v);
  const std::uint8_t operational[] = {1, 2, 3, 4};
  for (std::size_t cell = 1; cell <= 4; ++cell) {
    EXPECT_EQ(v.ADJPRE[33][cell], operational[cell - 1]);
    EXPECT_EQ(v.ADNHYP[45][cell], operational[cell - 1]);
    EXPECT_EQ(v.ADNHYP[46][cell], operational[cell - 1]);
    EXPECT_EQ(v.ADJPRE[1][cell], 0);
  }
  EXPECT_EQ(v.ADJPRE[17][1], 2);
  EXPECT_EQ(v.ADJPRE[17][2], 4);
  EXPECT_EQ(v.ADJPRE[17][3], 0);
  EXPECT_EQ(v.ADNHYP[6][1], 5);  // "Business" carries a number past the suffix table
  EXPECT_EQ(v.ADNHYP[2][1], 2);
  // With 2 in the first cell and 4 in the third, ascending order leaves only 3 for the second.
  EXPECT_EQ(v.ADNHYP[2][3], 4);
}

struct Golden {
  std::uint32_t state;
  std::string opening;
  std::string phrase;
  std::uint32_t state_after;
};

// Worked out from the draw order by a separate implementation.
TEST(ComposeSlogan, KnownStatesGiveKnownSlogans) {
  const Golden cases[] = {
      {0, "Known for having a", "Highly Leveraged Sector Module", 3786803136u},
      {1, "Famous for its", "Mutually Leading Management Solution", 2794553296u},
      {0x12345678u, "Known for having a", "Highly Uncompromising Configuration-oriented Supplier", 4191581759u},
      {0x384E0C22u, "The only company to have a", "Seamlessly Super-Committed Support Provider", 2562256262u},
      {21, "Famous for its", "Comprehensively Keyed Process-compatible Division", 2967760215u},
      {70, "The only company to have an", "Entirely Leveraged Implementation Process", 2498422351u},
      {91, "Known worldwide for its", "Interactively Complete Equipment-based Division", 894566820u},
      {154, "Famous for its", "Jointly Visual Business System", 3075909902u},
      {329, "Rumored to have a", "Uniquely First Integration Service", 1987929415u},
  };
  for (const Golden& c : cases) {
    Vocabulary v;
    INITIALIZE(v);
    RandomState random{c.state};
    const SloganLines slogan = ComposeSlogan(v, random);
    EXPECT_EQ(slogan.TEMPSTRING, c.opening) << c.state;
    EXPECT_EQ(slogan.LINE, c.phrase) << c.state;
    EXPECT_EQ(random.S, c.state_after) << c.state;  // the same number of draws
  }
}

// substr stops at the end of the text, so a text shorter than the start compares unequal.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Every rule of the composition, checked on the words it chose.
void CheckSlogan(const Vocabulary& v, const SloganLines& run) {
  // Slot 2 of each index array names the word used in the finished line; slot 1 must differ from
  // it, as checked below.
  const std::string_view adverb = v.ADV[v.ADVU[2]], adjective = v.ADJ[v.ADJU[2]];
  const std::string_view adjunct = v.ADN[v.ADNU[2]], noun = v.NOUN[v.NOUNU[2]];
  const std::string line(run.LINE.View());
  // A failed ASSERT leaves this function, because each later cut relies on the part before it
  // having matched.
  ASSERT_TRUE(StartsWith(line, std::string(adverb) + " ")) << line;
  std::string rest = line.substr(adverb.size() + 1);
  bool prefixed = false;
  for (std::size_t p = 1; p <= 4; ++p) {
    // An adjective that itself begins with a prefix does not count as prefixed. "Super-Committed"
    // from "Committed" does, and leaves "Committed" to match.
    if (StartsWith(rest, v.PREFIX[p]) && !StartsWith(adjective, v.PREFIX[p])) {
      prefixed = true;
      rest = rest.substr(v.PREFIX[p].size());
    }
  }
  ASSERT_TRUE(StartsWith(rest, adjective)) << line;
  rest = rest.substr(adjective.size());
  const std::uint8_t adjective_index = v.ADJU[2];
  const bool takes_ending = adjective_index == 23 || adjective_index == 24 || adjective_index == 39;
  // Joint, Key and Rule become "Jointed", "Keyed" and "Ruled"; Rule already ends in e and takes
  // only "d". After a prefix they stay bare.
  const std::string ending = !takes_ending || prefixed ? "" : adjective_index == 39 ? "d" : "ed";
  ASSERT_TRUE(StartsWith(rest, ending + " " + std::string(adjunct))) << line;
  rest = rest.substr(ending.size() + 1 + adjunct.size());
  // What follows the adjunct is either a suffix, as in "-oriented Supplier", or the blank before
  // the noun.
  const bool suffixed = rest.front() == '-';
  EXPECT_FALSE(prefixed && suffixed) << line;
  EXPECT_TRUE(rest.ends_with(" " + std::string(noun))) << line;
  // Four words give three blanks; affixes join with hyphens and add none.
  EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 3) << line;
  // Rules out an adjective repeated inside its adverb, such as "Visually Visual".
  EXPECT_EQ(Pos(adjective, adverb), 0u) << line;
  // The adjunct may not share its last three letters with either neighbour: "Implementation
  // Application" would repeat "ion".
  EXPECT_NE(WordEnding(adjunct), WordEnding(adjective)) << line;
  EXPECT_NE(WordEnding(adjunct), WordEnding(noun)) << line;
  EXPECT_NE(adjunct, noun) << line;
  if (adjective == "Operational") {
    EXPECT_TRUE(prefixed) << line;
  }
  // Rows fill from the first cell, so a 0 there means the adjective takes no prefix.
  if (v.ADJPRE[adjective_index][1] == 0) {
    EXPECT_FALSE(prefixed) << line;
  }
  EXPECT_LE(line.size(), 71u);
  EXPECT_LE(run.TEMPSTRING.Length(), 29u);
  EXPECT_NE(v.ADVU[1], v.ADVU[2]);
  EXPECT_NE(v.ADJU[1], v.ADJU[2]);
  EXPECT_NE(v.ADNU[1], v.ADNU[2]);
  EXPECT_NE(v.NOUNU[1], v.NOUNU[2]);
  const std::string_view opening = run.TEMPSTRING;
  // U is left out on purpose: "Uniquely" follows "a". Openings ending in "its" fit either kind of
  // letter.
  const bool vowel = std::string_view("AEOI").find(line.front()) != std::string_view::npos;
  if (opening.ends_with(" an")) {
    EXPECT_TRUE(vowel) << opening << " / " << line;
  }
  if (opening.ends_with(" a")) {
    EXPECT_FALSE(vowel) << opening << " / " << line;
  }
}

TEST(ComposeSlogan, EveryRuleHoldsOverManyStates) {
  RandomState seeds{20261222};
  int articles = 0;
  for (int i = 0; i < 3000; ++i) {
    Vocabulary v;
    INITIALIZE(v);
    // The assignment steps the seed and passes on the new value, so the same states are tested on
    // each run.
    RandomState random{seeds.S = seeds.S * 2654435761u + 12345u};
    const SloganLines run = ComposeSlogan(v, random);
    CheckSlogan(v, run);
    articles += run.TEMPSTRING.View().ends_with(" an");
    // Stops at the first bad slogan instead of repeating its failure for later states.
    if (::testing::Test::HasFailure()) break;
  }
  // Without a single "an" in the sweep, the vowel check would have passed without testing
  // anything.
  EXPECT_GT(articles, 0);
}

TEST(ComposeSlogan, WordEndingIsTheLastThreeCharacters) {
  EXPECT_EQ(WordEnding("Information"), "ion");
  EXPECT_EQ(WordEnding("Key"), "Key");
  EXPECT_EQ(WordEnding("Up"), "Up");
}

}  // namespace
}  // namespace greetpad
