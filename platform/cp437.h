// The PC character set (code page 437) and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
