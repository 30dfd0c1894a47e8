// The PC code page 437 and UTF-8: the message library holds code-page bytes,
// its source is UTF-8 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace slb {

// The character a code-page byte shows on the PC screen (bytes 1-31 and 127
// as their glyphs: the card suits are 3-6). Byte 0 is U+0000.
char32_t Cp437ToUnicode(uint8_t byte);

// The code-page byte of a character, or -1 when the code page has none.
// Besides the glyphs of Cp437ToUnicode, a few look-alikes are taken (the
// outlined card suits, Greek beta and mu, the ohm and n-ary sum signs).
// Control characters (below U+0020, and U+007F) have no byte here.
int UnicodeToCp437(char32_t ch);

// Appends the UTF-8 form of `ch`.
void AppendUtf8(std::string& out, char32_t ch);

// Decodes one UTF-8 character at `text[i]`, advancing i. Returns U+FFFD for
// a malformed sequence (advancing by one byte) and sets *bad.
char32_t DecodeUtf8(std::string_view text, size_t& i, bool* bad);

}  // namespace slb
