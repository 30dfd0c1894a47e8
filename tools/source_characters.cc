#include "tools/source_characters.h"

namespace slb {

namespace {

// Characters an editor may produce for glyphs the code page shows otherwise.
int LookAlike(char32_t ch) {
  switch (ch) {
    case 0x2661: return 3;     // white heart
    case 0x2662: return 4;     // white diamond
    case 0x2667: return 5;     // white club
    case 0x2664: return 6;     // white spade
    case 0x03B2: return 0xE1;  // Greek beta for sharp s
    case 0x03BC: return 0xE6;  // Greek mu for micro
    case 0x2126: return 0xEA;  // ohm sign
    case 0x2211: return 0xE4;  // n-ary sum
    default: return -1;
  }
}

}  // namespace

int SourceCharacterByte(char32_t ch) {
  if (ch < 0x20 || ch == 0x7F) return -1;
  if (auto byte = platform::UnicodeToCp437(ch)) return *byte;
  return LookAlike(ch);
}

}  // namespace slb
