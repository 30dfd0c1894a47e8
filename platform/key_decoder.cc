#include "platform/key_decoder.h"

#include <cstring>
#include <vector>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr unsigned char kEsc = 27;
// Longest escape sequence worth keeping; a longer one is line noise.
constexpr size_t kMaxSequence = 32;

// Modifier bits as xterm numbers them (the parameter minus 1).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// Function keys F1 to F12: scan codes plain, with Shift, with Ctrl, with Alt.
constexpr int kFunctionScan[12][4] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};

// The editing and cursor keys: scan codes plain, with Ctrl, with Alt.
enum Nav { kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel };
constexpr int kNavScan[10][3] = {
    {0x47, 0x77, 0x97}, {0x48, 0x8D, 0x98}, {0x49, 0x84, 0x99}, {0x4B, 0x73, 0x9B},
    {0x4D, 0x74, 0x9D}, {0x4F, 0x75, 0x9F}, {0x50, 0x91, 0xA0}, {0x51, 0x76, 0xA1},
    {0x52, 0x92, 0xA2}, {0x53, 0x93, 0xA3},
};

int FunctionScan(int fkey, int mods) {
  const int* s = kFunctionScan[fkey - 1];
  if (mods & kCtrl) return s[2];
  if (mods & kAlt) return s[3];
  if (mods & kShift) return s[1];
  return s[0];
}

int NavScan(Nav key, int mods) {
  const int* s = kNavScan[key];
  if (mods & kCtrl) return s[1];
  if (mods & kAlt) return s[2];
  return s[0];
}

// The scan code of Alt with a key, or 0 when the PC has none.
int AltScan(unsigned char c) {
  static const char* const kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", "1234567890"};
  static const int kFirst[] = {0x10, 0x1E, 0x2C, 0x78};
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  for (int r = 0; r < 4; ++r) {
    const char* p = c ? std::strchr(kRows[r], c) : nullptr;
    if (p) return kFirst[r] + static_cast<int>(p - kRows[r]);
  }
  switch (c) {
    case '-': return 0x82;
    case '=': return 0x83;
    case '[': return 0x1A;
    case ']': return 0x1B;
    case 8:
    case 127: return 0x0E;
    case 9: return 0xA5;
    case 13: return 0x1C;
    default: return 0;
  }
}

// Splits "a;b;c" into numbers (an empty field is -1). False when the text
// holds anything but digits and semicolons.
bool ParseParams(std::string_view body, std::vector<int>* out) {
  out->clear();
  int value = -1;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) return false;
    } else if (c == ';') {
      out->push_back(value);
      value = -1;
    } else {
      return false;
    }
  }
  out->push_back(value);
  return true;
}

// The modifier bits of an xterm modifier parameter (2 = Shift ... 8).
int Modifiers(int param) { return param >= 2 ? (param - 1) & 7 : 0; }

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (unsigned char b : bytes) FeedByte(b);
}

std::string KeyDecoder::TakeKey() {
  if (keys_.empty()) return "";
  std::string k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void KeyDecoder::Timeout() {
  if (seq_ == "\x1b") {
    Char(kEsc);
  } else if (seq_ == "\x1bO" || seq_ == "\x1b[") {
    Extended(AltScan(static_cast<unsigned char>(seq_[1])));  // Alt-O, Alt-[
  }
  seq_.clear();
  utf8_.Reset();
}

void KeyDecoder::FeedByte(unsigned char b) {
  const bool after_cr = last_was_cr_;
  last_was_cr_ = false;

  // A character beyond ASCII, outside an escape sequence (a byte of 80h or
  // more breaks one off and comes back here).
  if (utf8_.Pending() || (seq_.empty() && b >= 0x80)) {
    if (!utf8_.Feed(b)) return;
    const char32_t cp = utf8_.code_point();
    if (cp >= 0x80) {
      if (std::optional<uint8_t> pc = TypedCp437(cp)) Char(*pc);
      return;
    }
    // An ASCII byte broke the character off: it is read as itself.
  }

  if (seq_.empty()) {
    if (b == kEsc) {
      seq_.push_back(static_cast<char>(b));
      return;
    }
    if (b == 10 && after_cr) return;  // CR LF from one Enter
    FeedPlain(b);
    return;
  }

  if (seq_.size() == 1) {  // ESC and one more byte
    if (b == '[' || b == 'O') {
      seq_.push_back(static_cast<char>(b));
      return;
    }
    seq_.clear();
    if (b == kEsc) {  // Esc pressed twice: the first one is a key of its own
      Char(kEsc);
      seq_.push_back(static_cast<char>(b));
      return;
    }
    if (int scan = AltScan(b)) Extended(scan);
    return;
  }

  if (seq_ == "\x1b[" && b == '[') {  // the Linux console's F1 to F5
    seq_.push_back(static_cast<char>(b));
    return;
  }
  if (seq_ == "\x1b[[") {
    seq_.clear();
    if (b >= 'A' && b <= 'E') Extended(FunctionScan(b - 'A' + 1, 0));
    return;
  }

  if (b >= 0x20 && b <= 0x3F) {  // parameter and intermediate bytes
    if (seq_.size() < kMaxSequence) {
      seq_.push_back(static_cast<char>(b));
    } else {
      seq_.back() = '\x7f';  // too long: remembered as junk, dropped at its end
    }
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    seq_.push_back(static_cast<char>(b));
    FinishEscape();
    seq_.clear();
    return;
  }
  // A control byte inside a sequence: the sequence was broken off.
  seq_.clear();
  FeedByte(b);
}

void KeyDecoder::FeedPlain(unsigned char b) {
  if (b == 13 || b == 10) {
    last_was_cr_ = b == 13;
    Char(13);
  } else if (b == 127) {
    Char(8);
  } else if (b == 0) {
    Extended(0x03);  // Ctrl-@
  } else {
    Char(b);
  }
}

void KeyDecoder::FinishEscape() {
  const char kind = seq_[1];  // '[' or 'O'
  const char final = seq_.back();
  std::string_view body(seq_.data() + 2, seq_.size() - 3);
  std::vector<int> params;
  if (!ParseParams(body, &params)) return;  // private or unknown: dropped
  const int first = params[0];

  int mods = 0;
  if (kind == 'O') {
    // Old xterm puts the modifier alone between ESC O and the key.
    mods = Modifiers(params.size() > 1 ? params[1] : first);
  } else if (params.size() > 1) {
    mods = Modifiers(params[1]);
  }
  auto plain_first = [&] { return first <= 1 || kind == 'O'; };

  switch (final) {
    case 'A': if (plain_first()) Extended(NavScan(kUp, mods)); return;
    case 'B': if (plain_first()) Extended(NavScan(kDown, mods)); return;
    case 'C': if (plain_first()) Extended(NavScan(kRight, mods)); return;
    case 'D': if (plain_first()) Extended(NavScan(kLeft, mods)); return;
    case 'H': if (plain_first()) Extended(NavScan(kHome, mods)); return;
    case 'F': if (plain_first()) Extended(NavScan(kEnd, mods)); return;
    case 'P': case 'Q': case 'R': case 'S':
      if (plain_first()) Extended(FunctionScan(final - 'P' + 1, mods));
      return;
    case 'M':
      if (kind == 'O') Char(13);  // keypad Enter
      return;
    case 'Z':
      if (kind == '[') Extended(0x0F);  // Shift-Tab
      return;
    default:
      break;
  }
  if (kind != '[') return;

  // ESC [ n ~, and rxvt's forms with ^ (Ctrl), $ (Shift) and @ (both).
  switch (final) {
    case '~': break;
    case '^': mods |= kCtrl; break;
    case '$': mods |= kShift; break;
    case '@': mods |= kCtrl | kShift; break;
    default: return;
  }
  switch (first) {
    case 1: case 7: Extended(NavScan(kHome, mods)); return;
    case 2: Extended(NavScan(kIns, mods)); return;
    case 3: Extended(NavScan(kDel, mods)); return;
    case 4: case 8: Extended(NavScan(kEnd, mods)); return;
    case 5: Extended(NavScan(kPgUp, mods)); return;
    case 6: Extended(NavScan(kPgDn, mods)); return;
    case 11: case 12: case 13: case 14: case 15:
      Extended(FunctionScan(first - 10, mods));
      return;
    case 17: case 18: case 19: case 20: case 21:
      Extended(FunctionScan(first - 11, mods));
      return;
    case 23: case 24:
      Extended(FunctionScan(first - 12, mods));
      return;
    default:
      return;
  }
}

}  // namespace platform
