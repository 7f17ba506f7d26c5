/*
 * Builds a phrase of adverb, adjective, noun adjunct and noun by drawing word numbers until one
 * passes the checks against the used-lists and the word before it. The choosers share a
 * Composition, which holds the line, the numbers chosen so far and PRE, the flag that limits a
 * phrase to one affix. The Vocabulary must have been through INITIALIZE, and composing changes its
 * used-lists.
 */
#include "slogan/slogan.h"

namespace greetpad {
namespace {

// The composer's scratch values.
struct Composition {
  explicit Composition(RandomState& r) : random(r) {}

  RandomState& random;
  Text LINE;  // the phrase being built
  std::uint16_t M = 0;
  bool PRE = true;
  std::uint8_t ADV1 = 0, ADJ1 = 0, ADN1 = 0, NOUN1 = 0;
  std::uint16_t I = 0, J = 0;
};

// A drawn count of 1 to 10 draws, keeping the last: 1 to n.
std::uint16_t RepeatedDraw(RandomState& random, std::uint16_t n) {
  const int count = RandomBelow(random, 10) + 1;
  std::uint16_t value = 0;
  for (int k = 0; k < count; ++k) value = RandomBelow(random, n) + 1;
  return value;
}

// Rejects a candidate that an earlier or this phrase already took or tried;
// otherwise records it for this phrase.
template <std::size_t Size>
bool PassesUsedList(OneBased<std::uint8_t, Size>& used, std::uint16_t phrase, std::uint8_t candidate) {
  for (std::uint16_t n = 1; n <= phrase; ++n) {
    if (used[n] == candidate) return false;
  }
  // Recorded before the caller's other checks, so a word that then fails them is refused if drawn
  // again at once; the next candidate to pass here overwrites it. The phrase number is the index,
  // so NOTOSORT must not exceed the shortest list, 24.
  used[phrase] = candidate;
  return true;
}

bool Rhymes(std::string_view a, std::string_view b) { return WordEnding(a) == WordEnding(b); }

void ChooseAdverb(Vocabulary& v, Composition& c) {
  do {
    c.ADV1 = static_cast<std::uint8_t>(RepeatedDraw(c.random, decltype(v.ADV)::kSize));
  } while (!PassesUsedList(v.ADVU, c.M, c.ADV1));
  c.LINE += v.ADV[c.ADV1];
  c.LINE += " ";
}

bool AdjectiveFits(Vocabulary& v, Composition& c) {
  if (!PassesUsedList(v.ADJU, c.M, c.ADJ1)) return false;
  const std::string_view adjective = v.ADJ[c.ADJ1], adverb = v.ADV[c.ADV1];
  // Refuses an adjective contained in the adverb, such as "Digital" after "Digitally".
  return Pos(adjective, adverb) == 0 && adjective != adverb;
}

void ChooseAdjective(Vocabulary& v, Composition& c) {
  do {
    c.I = RepeatedDraw(c.random, decltype(v.ADJ)::kSize);
    c.J = RepeatedDraw(c.random, AffixRow::kSize);
    c.ADJ1 = static_cast<std::uint8_t>(c.I);
  } while (!AdjectiveFits(v, c));
  // J picks one of the row's four cells, and 0 means no prefix. "Intelligent" has 1 and 4, so J of
  // 1 gives "Hyper-", 2 gives "Super-", and 3 or 4 give none.
  if (const std::uint8_t prefix = v.ADJPRE[c.ADJ1][c.J]; prefix != 0) {
    c.LINE += v.PREFIX[prefix];
    c.PRE = false;
  }
  c.LINE += v.ADJ[c.ADJ1];
  if (c.PRE) {
    // Numbers in the adjective list: 39 becomes "Ruled", 23 "Jointed" and 24 "Keyed".
    if (c.ADJ1 == 39) c.LINE += "d";
    if (c.ADJ1 == 23 || c.ADJ1 == 24) c.LINE += "ed";
  }
  c.LINE += " ";
}

bool AdjunctFits(Vocabulary& v, Composition& c) {
  if (!PassesUsedList(v.ADNU, c.M, c.ADN1)) return false;
  return !Rhymes(v.ADN[c.ADN1], v.ADJ[c.ADJ1]);
}

void ChooseAdjunct(Vocabulary& v, Composition& c) {
  do {
    // Only the adjuncts with a row of suffixes are drawn; the rest stay empty.
    c.I = RepeatedDraw(c.random, decltype(v.ADNHYP)::kSize);
    c.J = RepeatedDraw(c.random, AffixRow::kSize);
    c.ADN1 = static_cast<std::uint8_t>(c.I);
  } while (!AdjunctFits(v, c));
  c.LINE += v.ADN[c.ADN1];
  const std::uint8_t suffix = v.ADNHYP[c.ADN1][c.J];
  // No suffix follows a prefixed adjective. The upper bound keeps the 5 of "Business" from
  // indexing past the four suffixes.
  if (c.PRE && suffix >= 1 && suffix <= decltype(v.HYPHIX)::kSize) c.LINE += v.HYPHIX[suffix];
}

bool NounFits(Vocabulary& v, Composition& c) {
  if (!PassesUsedList(v.NOUNU, c.M, c.NOUN1)) return false;
  const std::string_view noun = v.NOUN[c.NOUN1], adjunct = v.ADN[c.ADN1];
  return noun != adjunct && !Rhymes(adjunct, noun);
}

void ChooseNoun(Vocabulary& v, Composition& c) {
  do {
    c.NOUN1 = static_cast<std::uint8_t>(RepeatedDraw(c.random, decltype(v.NOUN)::kSize));
  } while (!NounFits(v, c));
  c.LINE += " ";
  c.LINE += v.NOUN[c.NOUN1];
}

// The order is fixed: each fit check after the first reads the number of the word chosen before
// it.
void ComposePhrase(Vocabulary& v, Composition& c) {
  c.PRE = true;
  c.LINE = "";
  ChooseAdverb(v, c);
  ChooseAdjective(v, c);
  ChooseAdjunct(v, c);
  ChooseNoun(v, c);
}

bool TakesAn(std::string_view phrase, std::string_view opening) {
  if (phrase.empty() || opening.size() < 2) return false;
  const char first = phrase.front();
  // "U" is left out, so "Famous for having a" stays before "Uniquely" but becomes "Famous for
  // having an" before "Entirely".
  const bool vowel = first == 'A' || first == 'E' || first == 'O' || first == 'I';
  return vowel && opening.substr(opening.size() - 2) == " a";
}

}  // namespace

std::string_view WordEnding(std::string_view word) {
  return word.size() <= 3 ? word : word.substr(word.size() - 3);
}

SloganLines ComposeSlogan(Vocabulary& v, RandomState& random) {
  Composition c(random);
  // Each phrase overwrites LINE, yet the first still counts: its words are barred from the second.
  for (c.M = 1; c.M <= NOTOSORT; ++c.M) ComposePhrase(v, c);
  const std::uint16_t NUMBER = RandomBelow(random, 8) + 1;
  const std::string_view opening = v.INTRO[NUMBER];
  SloganLines slogan{opening, c.LINE};
  if (TakesAn(c.LINE, opening)) slogan.TEMPSTRING += "n";
  return slogan;
}

}  // namespace greetpad
