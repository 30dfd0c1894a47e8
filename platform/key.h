// One key of the sysop's keyboard or of the caller's terminal: a character
// (a byte of code page 437), or a key that has none: a function key, a
// cursor or editing key, or a key pressed with Alt (Shift, Ctrl) that the PC
// keyboard tells apart. Keys are compared as values; each has one name, and
// each key without a character the PC's scan code, from the one table of
// keys in key.cc.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace platform {

// The keys that are not characters.
enum class NamedKey : uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
};

class Key {
 public:
  // The modifiers, as bits.
  static constexpr int kShift = 1;
  static constexpr int kAlt = 2;
  static constexpr int kCtrl = 4;

  // No key.
  constexpr Key() = default;
  // A named key, with the one modifier the PC keyboard tells apart for it:
  // Ctrl before Alt before Shift; the cursor and editing keys have no Shift
  // form of their own.
  constexpr Key(NamedKey key, int modifiers = 0)
      : code_(static_cast<uint16_t>(kNamedBase + static_cast<int>(key))),
        modifiers_(PcModifier(key, modifiers)) {}
  // A character; with modifiers (Alt with a letter or a digit, Shift-Tab,
  // Ctrl-@) a key without a character, a letter in capitals and 127 as the
  // backspace, as the PC reads Alt-a and Alt-A, Alt-Del and Alt-Backspace
  // as one key.
  static constexpr Key Char(char c, int modifiers = 0) {
    auto byte = static_cast<unsigned char>(c);
    if (modifiers != 0 && byte >= 'a' && byte <= 'z')
      byte = static_cast<unsigned char>(byte - 'a' + 'A');
    if (modifiers != 0 && byte == 127) byte = 8;
    return Key(byte, static_cast<uint8_t>(modifiers & (kShift | kAlt | kCtrl)));
  }
  // The key whose PC scan code is `scan`, or no key when the PC has none.
  static Key FromScanCode(int scan);

  static const Key kBackspace;
  static const Key kTab;
  static const Key kEnter;
  static const Key kEsc;

  // True unless this is no key.
  constexpr explicit operator bool() const { return code_ != kNoKey; }
  // True for a character typed without modifiers.
  constexpr bool IsChar() const { return code_ < kNamedBase && modifiers_ == 0; }
  // The character (of a key with one).
  constexpr char character() const { return static_cast<char>(code_ & 0xFF); }
  // The key with a letter a to z in capitals; any other key as it is.
  constexpr Key Upper() const {
    return IsChar() && code_ >= 'a' && code_ <= 'z' ? Char(static_cast<char>(code_ - 'a' + 'A'))
                                                    : *this;
  }

  // The PC's scan code of a key without a character; 0 for a character and
  // for no key.
  int ScanCode() const;
  // The key's name: "F1", "Ctrl-F7", "Alt-K", "HOME" ... (the table's); for
  // a character the character when printable, else "Enter", "Esc", "^C",
  // "0x82" ...
  std::string Name() const;

  friend constexpr bool operator==(Key, Key) = default;
  friend constexpr bool operator==(Key key, char c) { return key == Char(c); }

 private:
  static constexpr uint16_t kNamedBase = 0x100;
  static constexpr uint16_t kNoKey = 0xFFFF;

  constexpr Key(uint16_t code, uint8_t modifiers) : code_(code), modifiers_(modifiers) {}
  static constexpr uint8_t PcModifier(NamedKey key, int modifiers) {
    if (modifiers & kCtrl) return kCtrl;
    if (modifiers & kAlt) return kAlt;
    if ((modifiers & kShift) && key <= NamedKey::kF12) return kShift;
    return 0;
  }

  uint16_t code_ = kNoKey;  // the character, or kNamedBase + the named key
  uint8_t modifiers_ = 0;
};

inline constexpr Key Key::kBackspace = Key::Char(8);
inline constexpr Key Key::kTab = Key::Char(9);
inline constexpr Key Key::kEnter = Key::Char(13);
inline constexpr Key Key::kEsc = Key::Char(27);

// Prints the key's name (test reports).
std::ostream& operator<<(std::ostream& out, Key key);

}  // namespace platform
