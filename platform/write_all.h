// Writing to a descriptor a person reads (the sysop's terminal, standard
// error) without ever being held up by it: a terminal stopped with Ctrl-S, or
// one whose reader has hung, takes nothing, and the program goes on. What is
// written there is for a person to read, and nothing is lost when nobody is
// left.
#pragma once

#include <string_view>

namespace platform {

// How long WriteAll waits for a descriptor that takes nothing more.
inline constexpr double kWritePatience = 1.0;

// Writes what `fd` takes of `bytes` at once, never waiting, also on a
// descriptor opened blocking (it is non-blocking for the moment of the
// write). Returns how many bytes were taken (0 when the descriptor is full
// or stopped), or -1 when it has failed.
long WriteNow(int fd, std::string_view bytes);

// Writes the whole block, waiting for room at most `patience` seconds at a
// time without progress; gives up quietly when the descriptor fails or takes
// nothing for that long. True when all was written.
bool WriteAll(int fd, std::string_view bytes, double patience = kWritePatience);

}  // namespace platform
