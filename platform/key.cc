#include "platform/key.h"

#include <cstdio>
#include <iterator>
#include <ostream>

namespace platform {

namespace {

// The keys of the PC keyboard that have no character, with their names and
// the scan codes that follow the 0 of their extended key codes.

// The named keys, in the order of NamedKey: the name, and the scan codes of
// the key alone, with Shift, with Ctrl and with Alt (0: the PC has none).
struct NamedRow {
  NamedKey key;
  const char* name;
  uint8_t scan[4];
};
constexpr NamedRow kNamedKeys[] = {
    {NamedKey::kF1, "F1", {0x3B, 0x54, 0x5E, 0x68}},
    {NamedKey::kF2, "F2", {0x3C, 0x55, 0x5F, 0x69}},
    {NamedKey::kF3, "F3", {0x3D, 0x56, 0x60, 0x6A}},
    {NamedKey::kF4, "F4", {0x3E, 0x57, 0x61, 0x6B}},
    {NamedKey::kF5, "F5", {0x3F, 0x58, 0x62, 0x6C}},
    {NamedKey::kF6, "F6", {0x40, 0x59, 0x63, 0x6D}},
    {NamedKey::kF7, "F7", {0x41, 0x5A, 0x64, 0x6E}},
    {NamedKey::kF8, "F8", {0x42, 0x5B, 0x65, 0x6F}},
    {NamedKey::kF9, "F9", {0x43, 0x5C, 0x66, 0x70}},
    {NamedKey::kF10, "F10", {0x44, 0x5D, 0x67, 0x71}},
    {NamedKey::kF11, "F11", {0x85, 0x87, 0x89, 0x8B}},
    {NamedKey::kF12, "F12", {0x86, 0x88, 0x8A, 0x8C}},
    // The cursor and editing keys under the names the door gives them.
    {NamedKey::kUp, "ARROW_UP", {0x48, 0, 0x8D, 0x98}},
    {NamedKey::kDown, "ARROW_DN", {0x50, 0, 0x91, 0xA0}},
    {NamedKey::kLeft, "ARROW_LF", {0x4B, 0, 0x73, 0x9B}},
    {NamedKey::kRight, "ARROW_RT", {0x4D, 0, 0x74, 0x9D}},
    {NamedKey::kHome, "HOME", {0x47, 0, 0x77, 0x97}},
    {NamedKey::kEnd, "END", {0x4F, 0, 0x75, 0x9F}},
    {NamedKey::kPageUp, "PAGE_UP", {0x49, 0, 0x84, 0x99}},
    {NamedKey::kPageDown, "PAGE_DN", {0x51, 0, 0x76, 0xA1}},
    {NamedKey::kInsert, "INSERT", {0x52, 0, 0x92, 0xA2}},
    {NamedKey::kDelete, "DELETE", {0x53, 0, 0x93, 0xA3}},
};

constexpr bool InOrder() {
  for (size_t k = 0; k < std::size(kNamedKeys); ++k)
    if (static_cast<size_t>(kNamedKeys[k].key) != k) return false;
  return true;
}
static_assert(InOrder() && std::size(kNamedKeys) == static_cast<size_t>(NamedKey::kDelete) + 1);

// Alt with a character: runs of characters whose scan codes follow each
// other, from the first one's (the rows of the keyboard, letters in
// capitals).
struct AltRun {
  const char* chars;
  uint8_t first_scan;
};
constexpr AltRun kAltKeys[] = {
    {"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}, {"1234567890", 0x78},
    {"-=", 0x82},         {"[]", 0x1A},        {"\b", 0x0E},      {"\t", 0xA5},
    {"\r", 0x1C},
};

// The other characters with a modifier that the PC reads as keys of their own.
struct OtherRow {
  Key key;
  uint8_t scan;
};
constexpr OtherRow kOtherKeys[] = {
    {Key::Char('\t', Key::kShift), 0x0F},
    {Key::Char('@', Key::kCtrl), 0x03},
};

// The column of kNamedKeys for a modifier.
int Column(int modifier) {
  switch (modifier) {
    case Key::kShift: return 1;
    case Key::kCtrl: return 2;
    case Key::kAlt: return 3;
    default: return 0;
  }
}

const char* ModifierName(int modifier) {
  switch (modifier) {
    case Key::kShift: return "Shift-";
    case Key::kCtrl: return "Ctrl-";
    case Key::kAlt: return "Alt-";
    default: return "";
  }
}

std::string CharName(unsigned char c) {
  switch (c) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 127: return "^?";
    default: break;
  }
  if (c < 32) return std::string{'^', static_cast<char>('@' + c)};
  if (c < 128) return std::string(1, static_cast<char>(c));
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", c);
  return hex;
}

}  // namespace

int Key::ScanCode() const {
  if (!*this || IsChar()) return 0;
  if (code_ >= kNamedBase) return kNamedKeys[code_ - kNamedBase].scan[Column(modifiers_)];
  if (modifiers_ == kAlt) {
    for (const AltRun& run : kAltKeys)
      for (int k = 0; run.chars[k] != '\0'; ++k)
        if (static_cast<unsigned char>(run.chars[k]) == code_) return run.first_scan + k;
  }
  for (const OtherRow& row : kOtherKeys)
    if (row.key == *this) return row.scan;
  return 0;
}

Key Key::FromScanCode(int scan) {
  if (scan <= 0) return Key();
  for (const NamedRow& row : kNamedKeys) {
    for (int modifier : {0, kShift, kCtrl, kAlt})
      if (row.scan[Column(modifier)] == scan) return Key(row.key, modifier);
  }
  for (const AltRun& run : kAltKeys)
    for (int k = 0; run.chars[k] != '\0'; ++k)
      if (run.first_scan + k == scan) return Char(run.chars[k], kAlt);
  for (const OtherRow& row : kOtherKeys)
    if (row.scan == scan) return row.key;
  return Key();
}

std::string Key::Name() const {
  if (!*this) return "";
  std::string name = ModifierName(modifiers_);
  if (code_ >= kNamedBase) return name + kNamedKeys[code_ - kNamedBase].name;
  return name + CharName(static_cast<unsigned char>(code_));
}

std::ostream& operator<<(std::ostream& out, Key key) {
  return out << (key ? key.Name() : "no key");
}

}  // namespace platform
