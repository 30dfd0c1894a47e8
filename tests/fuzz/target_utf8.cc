// The door's output to a caller whose terminal speaks UTF-8: any bytes (PC
// characters, controls, ANSI sequences), handed to the line in pieces whose
// lengths the input's first byte gives, reach the caller as valid UTF-8, one
// character for each byte: the controls as they are, every other byte as
// the glyph the PC shows for it.
#include <string>
#include <vector>

#include "door/output.h"
#include "platform/cp437.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The characters of `bytes`, none when they are not all valid UTF-8.
std::optional<std::vector<char32_t>> StrictDecode(const std::string& bytes) {
  platform::Utf8Decoder decoder;
  std::vector<char32_t> characters;
  for (char c : bytes) {
    if (decoder.Feed(static_cast<uint8_t>(c)))
      characters.push_back(decoder.code_point());
    else if (!decoder.Pending())
      return std::nullopt;  // a byte dropped: malformed
  }
  if (decoder.Pending()) return std::nullopt;
  return characters;
}

bool IsControlCode(char32_t cp) { return cp < 0x20 || cp == 0x7f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 64;
  const std::string text = fuzz::Bytes(data + 1, size - 1);

  fuzz::CallerSession f;
  f.s.caller.utf8_mode = true;
  for (size_t at = 0; at < text.size(); at += piece) door::SendToCaller(f.s, text.substr(at, piece));
  door::FlushOutput(f.s);

  const std::optional<std::vector<char32_t>> sent = StrictDecode(f.env.line().TakeSent());
  FUZZ_CHECK(sent.has_value());
  FUZZ_CHECK(sent->size() == text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    const char32_t cp = (*sent)[i];
    if (door::IsControl(b)) {
      FUZZ_CHECK(cp == b);
    } else {
      // A glyph: never a control, and the PC character it stands for (the
      // no-break space 255 goes as a plain blank).
      FUZZ_CHECK(!IsControlCode(cp));
      FUZZ_CHECK(platform::UnicodeToCp437(cp) == (b == 255 ? uint8_t{' '} : b));
    }
  }
  return 0;
}
