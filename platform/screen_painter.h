// Draws a TextScreen on an ANSI terminal: code page 437 glyphs as UTF-8, PC
// attributes as SGR colours, and after the first picture only the cells that
// changed since the last one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/text_screen.h"

namespace platform {

// The SGR sequence that shows PC attribute `attr`: foreground in the low four
// bits (8-15 the bright colours), background in bits 4-6, blink in bit 7.
std::string AttrToSgr(uint8_t attr);

class ScreenPainter {
 public:
  // The bytes that bring the terminal from the last picture to `screen`
  // (empty when nothing changed), ending with the cursor in place.
  std::string Paint(const TextScreen& screen);
  // Forgets what the terminal shows: the next Paint draws every cell.
  // The terminal is taken anew with its own cursor shape.
  void Invalidate() {
    drawn_ = false;
    cursor_shape_ = CursorShape::kDefault;
  }

 private:
  std::array<std::array<Cell, TextScreen::kCols>, TextScreen::kRows> shadow_{};
  bool drawn_ = false;
  bool cursor_visible_ = false;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  CursorShape cursor_shape_ = CursorShape::kDefault;
};

}  // namespace platform
