// The values of one run that pass from step to step.
#pragma once

#include "core/random.h"
#include "platform/text.h"

namespace greetpad {

// The two slogan lines as the slogan step leaves them for the banner: the
// opening in TEMPSTRING, the phrase (or the second fixed line) in LINE.
struct SloganLines {
  Text TEMPSTRING;
  Text LINE;
};

// The run's own scalars: the random generator, reseeded from the clock at
// the run's seeding points.
struct RunState {
  RandomState random;
};

}  // namespace greetpad
