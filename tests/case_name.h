// The names of the cases of a parameterised suite, as gtest and ctest list
// them: made from a case's label, never from its bytes, so that a name stays
// the same from one build to the next and `ctest -R` finds it again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testing_support {

// A label as a test name may hold it (letters, digits and '_'): every run of
// other characters is one '_', none at either end ("F1 SS3" is F1_SS3,
// "Home 1~" Home_1).
inline std::string CaseName(std::string_view label) {
  std::string name;
  bool gap = false;
  for (char c : label) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      if (gap && !name.empty()) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for a table whose cases
// carry their label in `what` (or `name`).
struct NameOfCase {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    if constexpr (requires { info.param.what; }) {
      return CaseName(info.param.what);
    } else {
      return CaseName(info.param.name);
    }
  }
};

}  // namespace testing_support
