// Writing all of a buffer to a file descriptor, through interruptions by
// signals. Only write() and errno: safe inside a signal handler.
#pragma once

#include <string_view>

namespace greetpad {

// False when the descriptor takes no more (a full device, a closed pipe, a
// terminal that hung up): the rest has nowhere to go.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace greetpad
