#include "tools/cp437.h"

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

int UnicodeToCp437(char32_t ch) {
  if (ch < 0x20 || ch == 0x7F) return -1;
  if (auto byte = platform::UnicodeToCp437(ch)) return *byte;
  return LookAlike(ch);
}

char32_t DecodeUtf8(std::string_view text, size_t& i, bool* bad) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  auto fail = [&]() -> char32_t {
    if (bad) *bad = true;
    ++i;
    return 0xFFFD;
  };
  unsigned char b = byte(i);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + extra >= text.size()) return fail();
  char32_t ch = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char c = byte(i + k);
    if ((c & 0xC0) != 0x80) return fail();
    ch = (ch << 6) | (c & 0x3F);
  }
  constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (ch < kMin[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return fail();
  i += 1 + extra;
  return ch;
}

}  // namespace slb
