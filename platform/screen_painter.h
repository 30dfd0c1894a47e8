// Draws a picture of PC text cells on an ANSI terminal, sending only what
// differs from what the terminal shows already: the sysop's console (code
// page 437 glyphs as UTF-8, PC attributes as SGR colours) and the caller's
// terminal (in the PC's own ANSI dialect, with the fewest bytes).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/text_screen.h"

namespace platform {

// The SGR sequence that shows PC attribute `attr` whatever the terminal's
// colour was: foreground in the low four bits (8-15 the bright colours, as
// 90-97), background in bits 4-6, blink in bit 7.
std::string AttrToSgr(uint8_t attr);

// What a terminal shows, as far as it is known: its cells, where its cursor
// is and the colour its next character takes.
struct TerminalPicture {
  static constexpr int kRows = TextScreen::kRows;
  static constexpr int kCols = TextScreen::kCols;
  // A column past the last: a character went into column 80 and the line
  // has not wrapped yet. Terminals differ on where the cursor is then.
  static constexpr int kPastLastColumn = kCols + 1;

  TextScreen::Cells cells{};
  bool cells_known = false;
  int row = 0;  // the cursor, 1-based; row 0: not known
  int col = 0;
  int attr = -1;  // the PC attribute of the colour codes in force; -1: not known

  const Cell& At(int r, int c) const { return cells[r - 1][c - 1]; }
  Cell& At(int r, int c) { return cells[r - 1][c - 1]; }
  // The cells, the cursor and the colour all known.
  bool known() const {
    return cells_known && row != 0 && col != kPastLastColumn && attr >= 0;
  }
};

// How a terminal is drawn on.
struct PaintDialect {
  // The rows drawn, from the top.
  int rows = TextScreen::kRows;
  // Glyphs as UTF-8; otherwise as the code page's own bytes.
  bool utf8 = true;
  // kWhole: every run of changed cells is placed with a cursor position and
  // coloured in full, and the cursor placed again at the end, for a terminal
  // whose glyph widths and colours after a clear are its own (the sysop's;
  // bright colours as 90-97). kFewestBytes: the PC's ANSI dialect (bright as
  // bold, only the ANSI.SYS sequences) with the fewest bytes, for a terminal
  // that shows every glyph in one column and clears in the colour set (the
  // caller's): colour codes name only what changes, the cursor takes the
  // shortest way, short stretches already right are written over rather
  // than skipped, and a line's end or the whole screen is erased where that
  // is shorter.
  enum class Style { kWhole, kFewestBytes } style = Style::kWhole;
};

// Appends to `out` what brings a terminal that shows `shown` to `target`,
// whose cells and cursor are known (its colour counts only with
// `with_colour`: then the terminal is left in it), and makes `shown` say
// what the terminal shows then. Only the cells of the dialect's rows are
// drawn. A blank cell shows only its background: one in another foreground
// needs no drawing under kFewestBytes.
void PaintDifference(TerminalPicture& shown, const TerminalPicture& target,
                     const PaintDialect& dialect, bool with_colour, std::string& out);

// Whether two cells look the same: the same character in the same colours,
// a blank in the same background.
bool LooksAlike(const Cell& a, const Cell& b);

// The sysop's console: draws a TextScreen, after the first picture only the
// cells that changed since the last one, with the cursor's visibility and
// shape.
class ScreenPainter {
 public:
  // The bytes that bring the terminal from the last picture to `screen`
  // (empty when nothing changed), ending with the cursor in place.
  std::string Paint(const TextScreen& screen);
  // Forgets what the terminal shows: the next Paint draws every cell.
  // The terminal is taken anew with its own cursor shape.
  void Invalidate() {
    shown_ = TerminalPicture{};
    cursor_shape_ = CursorShape::kDefault;
  }

 private:
  TerminalPicture shown_;
  bool cursor_visible_ = false;
  CursorShape cursor_shape_ = CursorShape::kDefault;
};

}  // namespace platform
