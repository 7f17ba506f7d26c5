// The slogan's vocabulary: word tables, affix matrices and used-lists.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/one_based.h"
#include "platform/text.h"

namespace greetpad {

// A word of the constant word lists, which outlive every run.
using Word = std::string_view;
// One matrix row: the affix numbers that suit a word, 0 for none.
using AffixRow = OneBased<std::uint8_t, 4>;

struct Vocabulary {
  OneBased<Word, 8> INTRO;     // openings: the first slogan line
  OneBased<Word, 24> ADV;      // adverbs
  OneBased<Word, 50> ADJ;      // adjectives
  OneBased<Word, 69> ADN;      // noun adjuncts; 67 to 69 stay empty
  OneBased<Word, 43> NOUN;     // nouns
  OneBased<Word, 4> PREFIX;    // written right before the adjective
  OneBased<Word, 4> HYPHIX;    // written right after the noun adjunct
  OneBased<AffixRow, 50> ADJPRE;
  OneBased<AffixRow, 66> ADNHYP;
  // Used-lists, indexed by phrase number: the word index each phrase took.
  OneBased<std::uint8_t, 24> ADVU;
  OneBased<std::uint8_t, 50> ADJU;
  OneBased<std::uint8_t, 69> ADNU;
  OneBased<std::uint8_t, 43> NOUNU;
};

// Fills every table and matrix and zeroes the used-lists.
void INITIALIZE(Vocabulary& vocabulary);

}  // namespace greetpad
