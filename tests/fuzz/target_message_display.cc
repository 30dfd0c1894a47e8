// An entry of the message library on the screen: the game's display on a
// caller's session (tokens filled in, colours and positions sent to the
// caller, the abort test when the input's first byte asks for it) and the
// setup program's display straight onto the local screen. The rest of the
// input is the library; every entry of its index is shown, at most 40.
#include <algorithm>

#include "door/message_library.h"
#include "setup/message_display.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string library = fuzz::Bytes(data + 1, size - 1);

  fuzz::CallerSession f;
  f.env.FileText(f.s.FileName(".SLB")) = library;
  f.s.settings.BBSName = "The Ridge";
  f.s.settings.SysopName = "Sam Sysop";
  f.s.settings.BBSType = "Synchronet";
  f.s.settings.Comment = "A comment of the sysop's";
  f.s.clock.AdjustedMinutes = 42;
  if (selector & 1) {
    f.s.term.AbortCheck = true;
    f.s.term.ValidKeys = "Ss";
    f.env.line().Type("xS");
  }
  if (selector & 2) {
    f.s.caller.line.reset();
    f.s.caller.PortOpen = false;
    f.s.caller.LocalMode = true;
  }
  f.s.term.graphics = static_cast<door::GraphicsMode>(selector / 4 % 3);

  int count = 0;
  {
    auto file = f.env.Open(f.s.FileName(".SLB"), platform::OpenMode::kRead,
                           platform::Sharing::kNoLocks);
    count = std::min(formats::IndexCount(*file), 40);
  }
  platform::TextScreen setup_screen;
  for (int n = 0; n <= count + 1; ++n) {
    fuzz::Defined([&] { door::ShowMessage(f.s, n, n % 2 == 0); });
    fuzz::Defined([&] { setup::ShowMessage(f.env, setup_screen, n, n % 2 == 1); });
    FUZZ_CHECK(f.s.screen.row() >= 1 && f.s.screen.row() <= platform::TextScreen::kRows);
    FUZZ_CHECK(f.s.screen.col() >= 1 && f.s.screen.col() <= platform::TextScreen::kCols);
  }
  return 0;
}
