// Small text and number helpers that every program of the door shares: the
// trimming, capitals, line splitting and number reading of BASIC's LTRIM$,
// UCASE$, LINE INPUT and VAL, with its rounding, and text fitted to a width.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Blanks removed at both ends; `blanks` are the characters that count as
// blanks.
std::string Trim(std::string_view text, std::string_view blanks = " ");
// Letters a-z turned to capitals.
std::string Upper(std::string_view text);
// Letters A-Z turned to small letters.
std::string Lower(std::string_view text);

// `text` filled with blanks on the right, or cut, to exactly `width`
// characters: a field of a record or a column of a list.
std::string Padded(std::string_view text, size_t width);
// `text` right-aligned in `width` characters, blanks before it; a longer
// text as it is.
std::string RightAligned(std::string_view text, size_t width);

// A text of digits grouped in threes with ",", leading blanks removed:
// "1234567" is "1,234,567".
std::string GroupedThousands(std::string_view digits);
// Blanks, the rank, "." and `trail` blanks; `lead` grows by 2 for a one-digit
// and by 1 for a two-digit rank, so the stops of ranks 1-999 line up.
std::string RankLabel(int rank, int lead, int trail);

// The lines of a text file: each ended by CR LF, LF or a lone CR (the last
// one may lack its ending); a Ctrl-Z ends the text, as DOS editors leave it.
// At most `max_lines` lines are taken.
std::vector<std::string> SplitLines(std::string_view text,
                                    size_t max_lines = static_cast<size_t>(-1));

// The number a text starts with after leading blanks and tabs (a sign, digits
// with an optional point, an exponent with E or D), or no value when it starts
// with none. Far beyond any value in range it is +-1e300.
std::optional<double> LeadingNumber(std::string_view text);

// To the nearest whole number, halves to the even neighbour (BASIC's CINT
// and CLNG); clamped to the range of long.
long RoundHalfEven(double value);

// The number a line starts with, to the nearest integer with halves going to
// the even neighbour, clamped to the range of int; 0 when it starts with no
// number.
int DecimalValue(std::string_view text);

// Division rounding towards minus infinity (BASIC's INT of a quotient).
long FloorDiv(long a, long b);

// Seconds in a day: the PC clock wraps at midnight.
inline constexpr long kDaySeconds = 86400;

}  // namespace formats
