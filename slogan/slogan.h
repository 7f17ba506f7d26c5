// The technological phrase: a random opening line and a four-word phrase
// under rules against repetition, containment and rhyme.
#pragma once

#include "core/run_state.h"
#include "slogan/vocabulary.h"

namespace greetpad {

// Leaves the opening in TEMPSTRING and the phrase in LINE.
void ComposeSlogan(Vocabulary& vocabulary, RunState& run);

// The last three characters of a word, or the whole of a shorter one.
std::string_view WordEnding(std::string_view word);

}  // namespace greetpad
