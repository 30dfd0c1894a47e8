// The caller's input: the bytes of the line (the cursor keys' ESC [ A-D and
// ESC O A-D among them) read by the questions of the door. The input's first
// four bytes are the questions asked in turn (a key of a character set, a
// field of a width, or the next character of the line); the rest is what
// the caller types. The line drops a minute after the start, which ends the
// questions that are still waiting.
#include <algorithm>

#include "tests/fuzz/fuzz_support.h"

namespace {

bool IsKeyName(const std::string& key) {
  return key == "ARROW_UP" || key == "ARROW_DN" || key == "ARROW_RT" || key == "ARROW_LF";
}

void Ask(door::Session& s, uint8_t question) {
  const door::CharSet chars = static_cast<door::CharSet>(question % 4);
  switch (question / 4 % 3) {
    case 0: {
      const std::string key = door::GetKey(s, chars);
      FUZZ_CHECK(key.size() == 1 || IsKeyName(key));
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
      FUZZ_CHECK(answer.size() <= longest || IsKeyName(answer));
      break;
    }
    default: {
      const std::string c = door::SerialPort(s);
      FUZZ_CHECK(c.size() <= 1 || IsKeyName(c));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  fuzz::CallerSession f;
  f.env.line().Type(fuzz::Bytes(data + 4, size - 4));
  fuzz::Defined([&] {
    for (int round = 0; round < 64; ++round) Ask(f.s, data[round % 4]);
  });
  return 0;
}
