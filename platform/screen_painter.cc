#include "platform/screen_painter.h"

#include "platform/cp437.h"

namespace platform {

namespace {

// ANSI numbers the colours red-green-blue, the PC blue-green-red.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendCursor(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

std::string AttrToSgr(uint8_t attr) {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  std::string s = "\x1b[0;";
  s += std::to_string(fg < 8 ? 30 + kAnsiColour[fg] : 90 + kAnsiColour[fg - 8]);
  s += ";" + std::to_string(40 + kAnsiColour[bg]);
  if (attr & 128) s += ";5";
  s += "m";
  return s;
}

std::string ScreenPainter::Paint(const TextScreen& screen) {
  std::string out;
  const bool full = !drawn_;
  if (full) out += "\x1b[0m\x1b[2J";
  int attr = -1;         // the terminal's current attribute, -1 unknown
  int at_row = 0;        // where the terminal's cursor is, 0 unknown
  int at_col = 0;
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      const Cell& cell = screen.At(r, c);
      Cell& old = shadow_[r - 1][c - 1];
      if (!full && cell == old) continue;
      old = cell;
      if (at_row != r || at_col != c) AppendCursor(out, r, c);
      if (cell.attr != attr) {
        out += AttrToSgr(cell.attr);
        attr = cell.attr;
      }
      out += Cp437GlyphUtf8(cell.ch);
      at_row = r;
      at_col = c + 1;  // after column 80 the terminal's cursor stays put: unknown
      if (at_col > TextScreen::kCols) at_row = 0;
    }
  }
  drawn_ = true;

  const bool visible = screen.cursor_visible();
  const bool moved = screen.row() != cursor_row_ || screen.col() != cursor_col_;
  if (!out.empty() || moved) AppendCursor(out, screen.row(), screen.col());
  if (visible != cursor_visible_ || full) out += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursor_row_ = screen.row();
  cursor_col_ = screen.col();
  cursor_visible_ = visible;
  // The cursor style sequence (DECSCUSR) of xterm and its relatives; the
  // Linux console ignores it.
  if (screen.cursor_shape() != cursor_shape_) {
    switch (screen.cursor_shape()) {
      case CursorShape::kDefault: out += "\x1b[0 q"; break;
      case CursorShape::kUnderline: out += "\x1b[4 q"; break;
      case CursorShape::kBlock: out += "\x1b[2 q"; break;
    }
    cursor_shape_ = screen.cursor_shape();
  }
  return out;
}

}  // namespace platform
