// Draws text with ANSI escape sequences on the local TextScreen, the way the
// console's ANSI driver shows a screen file drawn by an ANSI editor.
//
// Understood: cursor moves (ESC[r;cH and f, A, B, C, D, s, u), colours
// (ESC[...m: 0 reset, 1 bold, 5 blink, 7 reverse, 22, 25, 27, 30-37, 39,
// 40-47, 49), clearing the screen and lines (ESC[J, ESC[K with 0, 1, 2),
// CR, LF, backspace and tab. Other control bytes are shown as their
// code-page glyphs, a bell sounds nothing, and byte 26 (end of file) ends the
// picture: nothing after it is drawn. Everything happens inside the screen's
// text window: rows are clamped to it and a line feed on its last row scrolls
// it. A character written in column 80 leaves the cursor there until the next
// character, which goes to column 1 of the next line.
//
// The interpreter keeps its state between calls, so a sequence may be split
// over several writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_screen.h"

namespace platform {

class AnsiScreen {
 public:
  // Starts at the screen's cursor in light grey on black.
  explicit AnsiScreen(TextScreen& screen);

  void Write(std::string_view bytes);

  uint8_t attr() const;

 private:
  enum class State { kText, kEscape, kIntermediate, kCsi, kEnded };

  void Put(unsigned char ch);
  void LineFeed();
  void Csi(char final);
  void Sgr();
  void Blank(int row, int from_col, int to_col);
  int Param(size_t i, int fallback) const;
  int ClampRow(int row) const;

  TextScreen& screen_;
  State state_ = State::kText;
  std::string params_;     // the bytes between ESC[ and the final byte
  std::vector<int> args_;  // the numbers among them, parsed at the final byte
  int row_ = 1;
  int col_ = 1;
  bool wrap_pending_ = false;
  int saved_row_ = 1;
  int saved_col_ = 1;
  int fg_ = 7;  // 0-7, PC order
  int bg_ = 0;  // 0-7, PC order
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
};

}  // namespace platform
