// The PC character set (code page 437) and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of the glyph the PC shows for `ch`. Codes 0 and 32
// show as a blank; 1-31 and 127 are the PC's picture characters (the card
// suits 3-6, arrows, ...); 255 is a no-break space.
char32_t Cp437ToUnicode(uint8_t ch);

// The same glyph in UTF-8. Codes 0, 32 and 255 give a plain blank, so that a
// terminal never receives a control character from the screen.
std::string Cp437GlyphUtf8(uint8_t ch);

// The PC character for a Unicode code point, when code page 437 has one.
// Plain ASCII maps to itself; the picture characters of 1-31 and 127 are
// found only by their glyphs.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// The PC character that a character typed on a UTF-8 terminal gives: ASCII
// as it is, anything else only when code page 437 has it at 128-255 (the
// pictures of 1-31 and 127 would be control keys: a typed note, code 13,
// would be Enter).
std::optional<uint8_t> TypedCp437(char32_t cp);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// The character that the UTF-8 text holds at `at`, by Utf8Decoder's rules,
// with `at` moved past it; no value when no whole character starts there
// (`at` then moves one byte on).
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& at);

// Reads UTF-8 a byte at a time, as a terminal sends it, so that a character
// whose bytes come in separate reads is still one. Only the shortest form of
// a code point up to U+10FFFF that is no surrogate counts: a malformed,
// overlong or broken-off sequence is dropped, and so is a byte that cannot
// begin a character. A byte that breaks a sequence off starts afresh.
class Utf8Decoder {
 public:
  // Takes the next byte; true when it completes a character (an ASCII byte
  // is one of its own), which code_point() then holds.
  bool Feed(uint8_t b);
  char32_t code_point() const { return cp_; }
  // True while a character has begun and is not complete.
  bool Pending() const { return left_ > 0; }
  // Forgets a character begun.
  void Reset() { left_ = 0; }

 private:
  char32_t cp_ = 0;
  char32_t min_ = 0;  // the least code point the sequence's length may hold
  int left_ = 0;      // continuation bytes still to come
};

}  // namespace platform
