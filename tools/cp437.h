// The message library's source is UTF-8 text, its file holds PC code-page
// bytes: how the source's characters are read into code-page bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace slb {

using platform::AppendUtf8;
using platform::Cp437ToUnicode;

// The code-page byte of a source character, or -1 when the code page has
// none. Besides the glyphs of Cp437ToUnicode, a few look-alikes are taken
// (the outlined card suits, Greek beta and mu, the ohm and n-ary sum signs).
// Control characters (below U+0020, and U+007F) have no byte here.
int UnicodeToCp437(char32_t ch);

// Decodes one UTF-8 character at `text[i]`, advancing i. Returns U+FFFD for
// a malformed sequence (advancing by one byte) and sets *bad.
char32_t DecodeUtf8(std::string_view text, size_t& i, bool* bad);

}  // namespace slb
