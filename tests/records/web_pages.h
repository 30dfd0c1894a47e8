// Reading the board's web pages back in the tests.
#pragma once

#include <string>
#include <vector>

namespace records::testing {

// The texts between `open` and the next "<" after it, in order.
inline std::vector<std::string> Between(const std::string& text, const std::string& open) {
  std::vector<std::string> found;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    at += open.size();
    found.push_back(text.substr(at, text.find('<', at) - at));
  }
  return found;
}

}  // namespace records::testing
