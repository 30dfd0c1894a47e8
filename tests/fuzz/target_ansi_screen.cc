// A screen file drawn by the ANSI interpreter of the local screen, and the
// title screen shown to a caller. The input's first byte sets the size of the
// pieces the interpreter is handed (a sequence may be split between two) and
// the caller's display mode; the rest is the file, drawn by AnsiScreen and
// shown by DisplayAnsAsc as RIDGE-C.ANS (colour) or RIDGE-C.ASC (mono).
#include <algorithm>

#include "door/screen_files.h"
#include "platform/ansi_screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckCursor(const platform::TextScreen& screen) {
  FUZZ_CHECK(screen.row() >= 1 && screen.row() <= platform::TextScreen::kRows);
  FUZZ_CHECK(screen.col() >= 1 && screen.col() <= platform::TextScreen::kCols);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string file = fuzz::Bytes(data + 1, size - 1);

  platform::TextScreen screen;
  if (selector & 0x80) screen.SetWindow(1, 23);
  platform::AnsiScreen ansi(screen);
  const size_t piece = 1 + (selector & 0x3F);
  for (size_t at = 0; at < file.size(); at += piece) {
    ansi.Write(std::string_view(file).substr(at, piece));
    CheckCursor(screen);
  }

  fuzz::CallerSession f;
  f.s.term.graphics = selector & 0x40 ? door::GraphicsMode::kMono : door::GraphicsMode::kColour;
  f.env.FileText(f.s.FileName(".ANS")) = file;
  f.env.FileText(f.s.FileName(".ASC")) = file;
  fuzz::Defined([&] { door::DisplayAnsAsc(f.s); });
  CheckCursor(f.s.screen);
  return 0;
}
