// Writing a whole block to a blocking descriptor (a terminal, standard
// error), giving up quietly when the descriptor fails: what is written there
// is for a person to read, and nothing is lost when nobody is left.
#pragma once

#include <string_view>

namespace platform {

void WriteAll(int fd, std::string_view bytes);

}  // namespace platform
