/*
 * Pins the text and number helpers by example: reading a number from the front of a text, rounding
 * and flooring, then trimming, changing case and fitting to a width.
 */
#include "formats/text.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

TEST(Text, LeadingNumberAndRounding) {
  // Reading stops where the number does, so "1e", whose exponent has no digits, gives 1. D works
  // as E, and an underflow gives 0 rather than nullopt.
  struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"45", 45.0},  {"  12abc", 12.0}, {"-3", -3.0}, {"+4", 4.0},     {".5", 0.5},
      {"1e2", 100.0}, {"1D2", 100.0},   {"1e", 1.0},  {"3600.0", 3600.0}, {"abc", std::nullopt},
      {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"1e-999", 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
  // Ties go to the even neighbour: 2.5 goes down, 3.5 up.
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(2.6), 3);
}

TEST(Text, FloorDivRoundsTowardsMinusInfinity) {
  EXPECT_EQ(FloorDiv(7, 60), 0);
  // Plain C++ division would truncate this to 0.
  EXPECT_EQ(FloorDiv(-1, 60), -1);
  EXPECT_EQ(FloorDiv(-60, 60), -1);
  EXPECT_EQ(FloorDiv(-61, 60), -2);
  EXPECT_EQ(FloorDiv(120, 60), 2);
}

// Trimming, case and fitting to a width, as every program of the door
// shares them.
TEST(Text, TrimCaseAndWidth) {
  EXPECT_EQ(Trim("  RIDGE-C.LOG \t"), "RIDGE-C.LOG \t") << "a blank is a space unless told";
  EXPECT_EQ(Trim(" \t fg yellow\t ", " \t"), "fg yellow");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Upper("Sam Sysop 7"), "SAM SYSOP 7");
  EXPECT_EQ(Lower("RC_SETUP \x8e"), "rc_setup \x8e") << "letters A-Z only";

  // Padded gives exactly `width` characters, cutting if it must; RightAligned gives at least that
  // many and never cuts.
  struct Case {
    const char* text;
    size_t width;
    const char *padded, *right_aligned;
  } cases[] = {
      {"DAVE", 6, "DAVE  ", "  DAVE"},
      {"DAVE", 4, "DAVE", "DAVE"},
      {"DAVE SMITH", 4, "DAVE", "DAVE SMITH"},  // cut, or whole when right-aligned
      {"", 3, "   ", "   "},
      {"1,000", 0, "", "1,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Padded(c.text, c.width), c.padded) << c.text << " " << c.width;
    EXPECT_EQ(RightAligned(c.text, c.width), c.right_aligned) << c.text << " " << c.width;
  }
}

}  // namespace
}  // namespace formats
