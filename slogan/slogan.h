// The technological phrase: a random opening line and a four-word phrase
// under rules against repetition, containment and rhyme.
#pragma once

#include "core/run_state.h"
#include "slogan/vocabulary.h"

namespace greetpad {

// Phrases composed in one run; only the last is kept.
inline constexpr std::uint16_t NOTOSORT = 2;

// The opening line and the phrase line.
SloganLines ComposeSlogan(Vocabulary& vocabulary, RandomState& random);

// The last three characters of a word, or the whole of a shorter one.
std::string_view WordEnding(std::string_view word);

}  // namespace greetpad
