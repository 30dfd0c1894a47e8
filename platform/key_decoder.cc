#include "platform/key_decoder.h"

#include <vector>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr unsigned char kEsc = 27;
// Longest escape sequence worth keeping; a longer one is line noise.
constexpr size_t kMaxSequence = 32;

// The function key Fn.
Key Function(int n, int modifiers) {
  return Key(static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + n - 1), modifiers);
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

// The modifiers of an xterm modifier parameter (2 = Shift ... 8): its bits,
// Shift 1, Alt 2 and Ctrl 4, are those of Key.
static_assert(Key::kShift == 1 && Key::kAlt == 2 && Key::kCtrl == 4);
int Modifiers(int param) { return param >= 2 ? (param - 1) & 7 : 0; }

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (unsigned char b : bytes) FeedByte(b);
}

Key KeyDecoder::TakeKey() {
  if (keys_.empty()) return Key();
  const Key k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::Alt(unsigned char c) {
  const Key key = Key::Char(static_cast<char>(c), Key::kAlt);
  if (key.ScanCode() != 0) Push(key);
}

void KeyDecoder::Timeout() {
  if (seq_ == "\x1b") {
    Char(kEsc);
  } else if (seq_ == "\x1bO" || seq_ == "\x1b[") {
    Alt(static_cast<unsigned char>(seq_[1]));  // Alt-O, Alt-[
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
    Alt(b);
    return;
  }

  if (seq_ == "\x1b[" && b == '[') {  // the Linux console's F1 to F5
    seq_.push_back(static_cast<char>(b));
    return;
  }
  if (seq_ == "\x1b[[") {
    seq_.clear();
    if (b >= 'A' && b <= 'E') Push(Function(b - 'A' + 1, 0));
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
    Push(Key::Char('@', Key::kCtrl));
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
    case 'A': if (plain_first()) Push(Key(NamedKey::kUp, mods)); return;
    case 'B': if (plain_first()) Push(Key(NamedKey::kDown, mods)); return;
    case 'C': if (plain_first()) Push(Key(NamedKey::kRight, mods)); return;
    case 'D': if (plain_first()) Push(Key(NamedKey::kLeft, mods)); return;
    case 'H': if (plain_first()) Push(Key(NamedKey::kHome, mods)); return;
    case 'F': if (plain_first()) Push(Key(NamedKey::kEnd, mods)); return;
    case 'P': case 'Q': case 'R': case 'S':
      if (plain_first()) Push(Function(final - 'P' + 1, mods));
      return;
    case 'M':
      if (kind == 'O') Char(13);  // keypad Enter
      return;
    case 'Z':
      if (kind == '[') Push(Key::Char('\t', Key::kShift));
      return;
    default:
      break;
  }
  if (kind != '[') return;

  // ESC [ n ~, and rxvt's forms with ^ (Ctrl), $ (Shift) and @ (both).
  switch (final) {
    case '~': break;
    case '^': mods |= Key::kCtrl; break;
    case '$': mods |= Key::kShift; break;
    case '@': mods |= Key::kCtrl | Key::kShift; break;
    default: return;
  }
  switch (first) {
    case 1: case 7: Push(Key(NamedKey::kHome, mods)); return;
    case 2: Push(Key(NamedKey::kInsert, mods)); return;
    case 3: Push(Key(NamedKey::kDelete, mods)); return;
    case 4: case 8: Push(Key(NamedKey::kEnd, mods)); return;
    case 5: Push(Key(NamedKey::kPageUp, mods)); return;
    case 6: Push(Key(NamedKey::kPageDown, mods)); return;
    case 11: case 12: case 13: case 14: case 15:
      Push(Function(first - 10, mods));
      return;
    case 17: case 18: case 19: case 20: case 21:
      Push(Function(first - 11, mods));
      return;
    case 23: case 24:
      Push(Function(first - 12, mods));
      return;
    default:
      return;
  }
}

}  // namespace platform
