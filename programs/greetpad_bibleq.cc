// greetpad-bibleq: the run sequence bound to its profile. Arguments are ignored.
#include "programs/entry.h"

int main() { return greetpad::RunOnTerminal(greetpad::kBibleQuestionProfile); }
