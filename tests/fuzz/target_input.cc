// The caller's input: the bytes of the line (the cursor keys' ESC [ A-D and
// ESC O A-D among them) read by the questions of the door. The input's first
// four bytes are the questions asked in turn (a key of a character set, a
// field of a width, or the next character of the line); the fifth byte's
// lowest bit says whether the caller's terminal speaks UTF-8; the rest is
// what the caller types (and, read once as a whole, the terminal's answer to
// the RIP probe). The line drops a minute after the start, which ends the
// questions that are still waiting. An answer holds only what its question
// takes.
#include <algorithm>

#include "door/startup.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using platform::Key;
using platform::NamedKey;

// The keys of the caller's terminal that are not characters: the arrows.
bool IsArrow(Key key) {
  return key == NamedKey::kUp || key == NamedKey::kDown || key == NamedKey::kRight ||
         key == NamedKey::kLeft;
}

// A field's answer that is the name of an arrow.
bool IsArrowName(const std::string& answer) {
  for (NamedKey arrow : {NamedKey::kUp, NamedKey::kDown, NamedKey::kRight, NamedKey::kLeft})
    if (answer == Key(arrow).Name()) return true;
  return false;
}

// True when a question of `chars` takes the typed character `c`.
bool Takes(door::CharSet chars, char c) {
  const bool digit = c >= '0' && c <= '9';
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ';
  switch (chars) {
    case door::CharSet::kLettersDigits: return digit || letter;
    case door::CharSet::kLetters: return letter;
    case door::CharSet::kDigits: return digit;
    case door::CharSet::kAny: break;
  }
  return true;
}

// The typed part of a field's answer (what follows the part of the default
// that was kept) holds only characters the field takes.
bool TypedWithin(const door::Field& field, const std::string& answer) {
  size_t kept = 0;
  while (kept < answer.size() && kept < field.text.size() && answer[kept] == field.text[kept])
    ++kept;
  return std::all_of(answer.begin() + static_cast<long>(kept), answer.end(),
                     [&](char c) { return Takes(field.chars, c); });
}

void Ask(door::Session& s, uint8_t question) {
  const door::CharSet chars = static_cast<door::CharSet>(question % 4);
  switch (question / 4 % 3) {
    case 0: {
      const Key key = door::GetKey(s, chars);
      FUZZ_CHECK(key == Key::kEnter || (key.IsChar() && Takes(chars, key.character())) ||
                 IsArrow(key));
      break;
    }
    case 1: {
      door::Field field;
      field.row = 5;
      field.col = 70;
      field.width = 2 + question / 12 % 16;
      field.chars = chars;
      field.text = question & 0x80 ? "JOHN" : "";  // a default is given back whole
      field.position_echo = question & 0x40;
      const std::string answer = door::GetInput(s, field);
      const size_t longest = std::max(static_cast<size_t>(field.width), field.text.size());
      if (!IsArrowName(answer)) {
        FUZZ_CHECK(answer.size() <= longest);
        FUZZ_CHECK(TypedWithin(field, answer));
      }
      break;
    }
    default: {
      const Key c = door::SerialPort(s);
      FUZZ_CHECK(!c || c.IsChar() || IsArrow(c));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const bool utf8 = data[4] & 1;
  const std::string typed = fuzz::Bytes(data + 5, size - 5);
  // The same bytes as a terminal's answer to the RIP probe.
  if (std::optional<std::string> version = door::RipVersionText(typed))
    FUZZ_CHECK(version->empty() || (version->size() == 9 && (*version)[0] == 'v'));

  fuzz::CallerSession f;
  f.s.caller.utf8_mode = utf8;
  f.env.line().Type(typed);
  fuzz::Defined([&] {
    for (int round = 0; round < 64; ++round) Ask(f.s, data[round % 4]);
  });
  return 0;
}
