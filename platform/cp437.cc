/*
 * Converts between the PC's code page 437, Unicode code points and UTF-8. One glyph table serves
 * both directions: it is indexed directly by PC code, and a sorted copy built from it on first use
 * answers the way back. Utf8Decoder takes a stream byte by byte, and DecodeUtf8 runs a fresh
 * decoder over a string for one character at a time.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <vector>

namespace platform {

namespace {

// The glyph of every PC character, in code order.
constexpr std::array<char16_t, 256> kGlyphs = {
    // 0-31: the picture characters of the control codes.
    u' ', u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
    // 32-127: ASCII, with the house at 127.
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.',
    u'/', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=',
    u'>', u'?', u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L',
    u'M', u'N', u'O', u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[',
    u'\\', u']', u'^', u'_', u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j',
    u'k', u'l', u'm', u'n', u'o', u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y',
    u'z', u'{', u'|', u'}', u'~', u'\u2302',
    // 128-175: accented letters, currency, punctuation.
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    // 176-223: shades, box drawing, blocks.
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    // 224-255: Greek letters and mathematics.
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

}  // namespace

// The table has an entry for each value a uint8_t can hold, so no range check is needed.
char32_t Cp437ToUnicode(uint8_t ch) { return kGlyphs[ch]; }

// The lead byte tells the length and each later byte carries six bits: the full block U+2588
// becomes E2 96 88. The code point is not checked, so a valid one is the caller's part.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// True means a whole code point is ready. False means either that more bytes are needed or that
// the input was dropped; DecodeUtf8 asks Pending to tell the two apart.
bool Utf8Decoder::Feed(uint8_t b) {
  if (left_ > 0) {
    if ((b & 0xC0) == 0x80) {
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--left_ > 0) return false;
      // min_ refuses a character written longer than it need be, such as E0 80 80, which comes to
      // 0. The other tests refuse surrogates (ED A0 80 is U+D800) and values past the end of
      // Unicode (F4 90 80 80 is 0x110000).
      return cp_ >= min_ && cp_ <= 0x10FFFF && !(cp_ >= 0xD800 && cp_ <= 0xDFFF);
    }
    left_ = 0;  // broken off: this byte starts afresh
  }
  if (b < 0x80) {
    cp_ = b;
    return true;
  }
  // C3 A9 shows the steps: the lead leaves 3, and the next byte makes it 3 * 64 + 0x29 = 0xE9. C0
  // and C1 are left out because they could only begin overlong forms.
  if (b >= 0xC2 && b <= 0xDF) {
    cp_ = b & 0x1F;
    left_ = 1;
    min_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    cp_ = b & 0x0F;
    left_ = 2;
    min_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    cp_ = b & 0x07;
    left_ = 3;
    min_ = 0x10000;
  }
  // Any other byte (a continuation byte alone, C0, C1, F5-FF) is dropped.
  return false;
}

// Reads the character at `at` and moves `at` past it, or by one byte when there is none, so a loop
// over the text always gets on. A cut-off E2 96 at the end thus gives two empty results, one for
// each byte. Callers check `at` against the size first, since it moves even at the end.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& at) {
  Utf8Decoder decoder;
  for (size_t k = at; k < text.size(); ++k) {
    const auto b = static_cast<uint8_t>(text[k]);
    // Without this the decoder would start afresh on the new byte: E2 followed by A would return
    // the A and hide the broken byte before it.
    if (k > at && (b & 0xC0) != 0x80) break;  // broken off before its end
    if (decoder.Feed(b)) {
      at = k + 1;
      return decoder.code_point();
    }
    if (!decoder.Pending()) break;  // no character begins here, or a bad one ended
  }
  ++at;
  return std::nullopt;
}

// Code 255 is a no-break space in the table; a plain space is given instead.
std::string Cp437GlyphUtf8(uint8_t ch) {
  if (ch == 0 || ch == 255) return " ";
  std::string s;
  AppendUtf8(s, kGlyphs[ch]);
  return s;
}

// Code points below 0x80 keep their value, control codes included, so 127 stays 127, and the house
// glyph U+2302 gives 127 as well.
std::optional<uint8_t> UnicodeToCp437(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  // The glyphs of 1-31 and 127-255 in code point order, the lowest PC code
  // first where two codes show the same glyph: found in a few steps, as a
  // caller's every typed character is.
  struct Entry {
    char32_t glyph;
    uint8_t code;
  };
  static const std::vector<Entry> kByGlyph = [] {
    std::vector<Entry> t;
    // Codes 32 to 126 are answered before the search, and 0 is left out because its glyph is the
    // ordinary space.
    for (int i = 1; i < 256; ++i)
      if (i < 32 || i >= 127) t.push_back({kGlyphs[i], static_cast<uint8_t>(i)});
    std::stable_sort(t.begin(), t.end(),
                     [](const Entry& a, const Entry& b) { return a.glyph < b.glyph; });
    return t;
  }();
  auto it = std::lower_bound(kByGlyph.begin(), kByGlyph.end(), cp,
                             [](const Entry& e, char32_t v) { return e.glyph < v; });
  // The search stops at the first glyph not below cp, which may be a different one, so equality is
  // still tested: U+00E9 is found with code 0x82, while a character outside the code page gives
  // nothing.
  if (it != kByGlyph.end() && it->glyph == cp) return it->code;
  return std::nullopt;
}

// Refuses characters whose PC code is also a control code: a heart, U+2665, has code 3 and would
// otherwise arrive as Ctrl-C. Control codes that come as themselves still pass.
std::optional<uint8_t> TypedCp437(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  std::optional<uint8_t> pc = UnicodeToCp437(cp);
  if (pc && *pc >= 0x80) return pc;
  return std::nullopt;
}

}  // namespace platform
