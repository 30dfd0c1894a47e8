// The sysop's keyboard: the bytes a terminal sends, fed to the key decoder in
// pieces. Each byte below 8 is no key byte but a pause: the decoder's time
// out (with 0-3) or the end of a piece (4-7). Every key decoded is a
// character or a key of the PC keyboard that has a scan code.
#include "platform/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void TakeKeys(platform::KeyDecoder& decoder) {
  while (decoder.HasKey()) {
    const platform::Key key = decoder.TakeKey();
    FUZZ_CHECK(key.IsChar() || platform::Key::FromScanCode(key.ScanCode()) == key);
  }
  FUZZ_CHECK(!decoder.TakeKey());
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
