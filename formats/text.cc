/*
 * Trims, pads, groups and splits text, and reads numbers from it. Most helpers stand alone, but
 * DecimalValue chains LeadingNumber and RoundHalfEven, and clamps before each cast keep the value
 * in range. Letters and digits are tested as plain byte ranges, so the locale has no say and
 * accented letters stay as they are.
 */
#include "formats/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace formats {

std::string Trim(std::string_view text, std::string_view blanks) {
  size_t first = text.find_first_not_of(blanks);
  // A text of blanks alone ends here; below, both searches are sure to find a character.
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Padded(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string RightAligned(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string GroupedThousands(std::string_view digits) {
  size_t first = digits.find_first_not_of(' ');
  digits = first == std::string_view::npos ? std::string_view() : digits.substr(first);
  if (digits.size() <= 3) return std::string(digits);
  // The odd digits go in front: "1234567" gives r = 1, then "1", ",234" and ",567".
  size_t r = digits.size() % 3;
  std::string out(digits.substr(0, r));
  for (size_t i = r; i < digits.size(); i += 3) {
    out += ',';
    out += digits.substr(i, 3);
  }
  // With a length divisible by 3 nothing stands in front, so "123456" has become ",123,456" and
  // loses its first comma.
  if (out.front() == ',') out.erase(0, 1);
  return out;
}

std::string RankLabel(int rank, int lead, int trail) {
  if (rank >= 1 && rank <= 9)
    lead += 2;
  else if (rank >= 10 && rank <= 99)
    lead += 1;
  // A negative count would turn into a huge size, hence the lower bound of 0.
  return std::string(std::max(lead, 0), ' ') + std::to_string(rank) + "." +
         std::string(std::max(trail, 0), ' ');
}

std::vector<std::string> SplitLines(std::string_view text, size_t max_lines) {
  size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size() && lines.size() < max_lines) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one ending, while LF CR counts as two and gives an empty line between. A
    // text that closes with an ending adds no empty last line.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::optional<double> LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // The number is spelled anew for from_chars, which accepts neither a leading "+" nor the
  // exponent letter D.
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number.push_back('-');
    ++i;
  }
  // Copies digits to `number`, moves i past them and returns how many there were.
  auto digits = [&] {
    size_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number.push_back(text[i++]);
      ++n;
    }
    return n;
  };
  size_t whole = digits();
  size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    number.push_back('.');
    ++i;
    fraction = digits();
  }
  // A sign or a point without digits, as in "-.", is no number.
  if (whole + fraction == 0) return std::nullopt;
  // An exponent (E or D, as BASIC writes it) counts only when digits follow.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // The exponent is gathered apart from the number, so that "1E+" still reads as 1.
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
    size_t k = j;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') exponent.push_back(text[k++]);
    if (k > j) number += exponent;
  }
  double value = 0.0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small to tell from 0, or far beyond any value a file can mean.
    if (number.find("e-") != std::string::npos) return 0.0;
    // An overflow keeps its sign: "-1D400" gives -1e300.
    return number[0] == '-' ? -1e300 : 1e300;
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

long RoundHalfEven(double value) {
  // Where long has 64 bits, LONG_MAX as a double rounds up to 2^63, which no long can hold, so
  // equality must be caught here too.
  if (value >= static_cast<double>(LONG_MAX)) return LONG_MAX;
  if (value <= static_cast<double>(LONG_MIN)) return LONG_MIN;
  return static_cast<long>(std::nearbyint(value));  // the default rounding: halves to even
}

int DecimalValue(std::string_view text) {
  const long value = RoundHalfEven(LeadingNumber(text).value_or(0.0));
  if (value >= INT_MAX) return INT_MAX;
  if (value <= INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

long FloorDiv(long a, long b) {
  long q = a / b;
  // C++ division cuts towards 0: -7 / 2 gives -3 with remainder -1, and the step down makes it -4.
  // The divisor must not be 0.
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace formats
