// One pass over a block for the first of two things: where a needle starts,
// or where a stop byte stands. The dated files' search for today's lines
// runs through every block of the file with it, so it is written for speed.
#pragma once

#include <string_view>

namespace greetpad {

// The first place in [begin, end) where all of `needle` (not empty) stands,
// or where `stop` stands, whichever comes first; `end` where neither does.
const char* FindNeedleOrStop(const char* begin, const char* end, std::string_view needle, char stop);

}  // namespace greetpad
