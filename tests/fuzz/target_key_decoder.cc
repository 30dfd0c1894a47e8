// The sysop's keyboard: the bytes a terminal sends, fed to the key decoder in
// pieces. Each byte below 8 is no key byte but a pause: the decoder's time
// out (with 0-3) or the end of a piece (4-7). Every key decoded is a
// character or a 0 and a scan code.
#include "platform/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void TakeKeys(platform::KeyDecoder& decoder) {
  while (decoder.HasKey()) {
    const std::string key = decoder.TakeKey();
    FUZZ_CHECK(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
  }
  FUZZ_CHECK(decoder.TakeKey().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::KeyDecoder decoder;
  std::string piece;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] >= 8) {
      piece.push_back(static_cast<char>(data[i]));
      continue;
    }
    decoder.Feed(piece);
    piece.clear();
    if (data[i] < 4) {
      decoder.Timeout();
      FUZZ_CHECK(!decoder.Pending());
    }
    TakeKeys(decoder);
  }
  decoder.Feed(piece);
  decoder.Timeout();
  FUZZ_CHECK(!decoder.Pending());
  TakeKeys(decoder);
  return 0;
}
