// The command line of greetpad-check.
#pragma once

namespace greetpad {

int CheckCommand(int argc, char** argv);

}  // namespace greetpad
