// The message library's source is UTF-8 text, its file holds PC code-page
// bytes: how the source's characters are read into code-page bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace slb {

using platform::AppendUtf8;
using platform::Cp437ToUnicode;

// The code-page byte of a source character, or -1 when the code page has
// none. Besides the glyphs of platform::UnicodeToCp437, a few look-alikes are
// taken (the outlined card suits, Greek beta and mu, the ohm and n-ary sum
// signs). Control characters (below U+0020, and U+007F) have no byte here.
int SourceCharacterByte(char32_t ch);

}  // namespace slb
