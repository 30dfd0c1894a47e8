#include "platform/screen_painter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/ansi_screen.h"
#include "platform/check.h"
#include "platform/cp437.h"

namespace platform {

namespace {

using Style = PaintDialect::Style;
using Row = std::array<Cell, TerminalPicture::kCols>;

constexpr int kCols = TerminalPicture::kCols;
constexpr int kPast = TerminalPicture::kPastLastColumn;
// Past this many cells, writing a stretch over again never beats moving
// the cursor across it.
constexpr int kLongestRewrite = 8;

bool IsBlank(const Cell& c) { return c.ch == ' '; }
int Background(int attr) { return (attr >> 4) & 7; }

// Whether two rows hold the same cells, compared as the bytes they are.
static_assert(std::has_unique_object_representations_v<Row>);
bool SameCells(const Row& a, const Row& b) { return std::memcmp(a.data(), b.data(), sizeof(Row)) == 0; }

// The bytes of one colour code or cursor move, held without allocating:
// every drawing weighs several of them against each other.
class Code {
 public:
  Code() = default;
  Code(std::string_view s) { *this += s; }

  Code& operator+=(std::string_view s) {
    RIDGE_DCHECK(n_ + s.size() <= sizeof(b_));
    std::memcpy(b_ + n_, s.data(), s.size());
    n_ += static_cast<uint8_t>(s.size());
    return *this;
  }
  Code& operator+=(char c) { return *this += std::string_view(&c, 1); }
  // A count in decimal (the counts of a screen are below 1000).
  Code& Number(int v) {
    char digits[4];
    int n = 0;
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) > 0 && n < 4);
    while (n > 0) *this += digits[--n];
    return *this;
  }
  size_t size() const { return n_; }
  std::string_view view() const { return {b_, n_}; }

 private:
  char b_[31];
  uint8_t n_ = 0;
};

std::string& operator+=(std::string& out, const Code& code) { return out.append(code.view()); }

// The digits of a count of a screen (below 1000).
int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// The size of Csi(n, final).
int CsiSize(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }

// The parameters of a colour code, -1 for one left out.
using SgrParams = std::array<int, 5>;

Code Sgr(const SgrParams& params) {
  Code s("\x1b[");
  bool first = true;
  for (int p : params) {
    if (p < 0) continue;
    if (!first) s += ';';
    s.Number(p);
    first = false;
  }
  return s += 'm';
}

// The size of Sgr(params).
size_t SgrSize(const SgrParams& params) {
  size_t size = 3, n = 0;
  for (int p : params)
    if (p >= 0) size += Digits(p) + (n++ ? 1 : 0);
  return size;
}

// ESC "[" n final, the count left out where it is 1.
Code Csi(int n, char final) {
  Code s("\x1b[");
  if (n != 1) s.Number(n);
  return s += final;
}

Code CursorPosition(int row, int col, Style style) {
  if (style == Style::kFewestBytes && col == 1) {
    if (row == 1) return Code("\x1b[H");
    return Code("\x1b[").Number(row) += 'H';
  }
  Code s("\x1b[");
  s.Number(row) += ';';
  return s.Number(col) += 'H';
}

// A colour code and the attribute the terminal's colour is after it.
struct Colour {
  Code code;
  int attr;
};

// The shortest colour code in the PC's dialect (0 reset, 1 bold, 5 blink,
// 30-37, 40-47) that takes the terminal from colour `from` (-1: not known)
// to `to`; with `blank_only`, to any colour with `to`'s background.
Colour FewestColourCode(int from, uint8_t to, bool blank_only) {
  const int fg = to & 7, bg = Background(to);
  const bool bold = to & 8, blink = to & 128;
  if (from >= 0 && (blank_only ? Background(from) == bg : from == to)) return {Code(), from};
  // With the reset, or (from a known colour) without it: the shorter. Each
  // is weighed by its size; only the one taken is spelt out.
  const SgrParams reset =
      blank_only ? SgrParams{0, bg == 0 ? -1 : 40 + kAnsiPcColour[bg], -1, -1, -1}
                 : SgrParams{0, bold ? 1 : -1, blink ? 5 : -1, fg != 7 ? 30 + kAnsiPcColour[fg] : -1,
                             bg != 0 ? 40 + kAnsiPcColour[bg] : -1};
  const int reset_attr = blank_only ? 0x07 | bg << 4 : to;
  // Without the reset, bold and blink can only be added.
  if (from < 0 || (!blank_only && (((from & 8) && !bold) || ((from & 128) && !blink))))
    return {Sgr(reset), reset_attr};
  const SgrParams change =
      blank_only ? SgrParams{40 + kAnsiPcColour[bg], -1, -1, -1, -1}
                 : SgrParams{bold && !(from & 8) ? 1 : -1, blink && !(from & 128) ? 5 : -1,
                             fg != (from & 7) ? 30 + kAnsiPcColour[fg] : -1,
                             bg != Background(from) ? 40 + kAnsiPcColour[bg] : -1, -1};
  if (SgrSize(change) < SgrSize(reset))
    return {Sgr(change), blank_only ? (from & ~0x70) | bg << 4 : to};
  return {Sgr(reset), reset_attr};
}

// Where the terminal's cursor is and its colour, as the drawing goes.
struct Pen {
  int row = 0;  // 0: not known
  int col = 0;
  int attr = -1;
};

// The cells and moves of one picture, in one dialect.
class Painter {
 public:
  Painter(const PaintDialect& dialect) : d_(dialect) {}

  bool fewest() const { return d_.style == Style::kFewestBytes; }

  // Every cell is drawn, whatever the terminal shows.
  void DrawEveryCell() { every_cell_ = true; }

  bool Matches(const Cell& target, const Cell& shown) const {
    if (every_cell_) return false;
    // Most cells are as they were: the same character in the same colour.
    if (target == shown) return true;
    return fewest() && LooksAlike(target, shown);
  }

  // The first column from `from` to `to` whose cell does not show its
  // target, `to` + 1 for none; passes by four cells as they were at a time.
  int FirstToDraw(const Row& target, const Row& shown, int from, int to) const {
    int c = from;
    while (c <= to) {
      uint64_t a, b;
      if (c + 3 <= to && !every_cell_) {
        std::memcpy(&a, &target[c - 1], sizeof a);
        std::memcpy(&b, &shown[c - 1], sizeof b);
        if (a == b) {
          c += 4;
          continue;
        }
      }
      if (!Matches(target[c - 1], shown[c - 1])) return c;
      ++c;
    }
    return to + 1;
  }

  Colour ColourCode(int from, const Cell& cell) const {
    if (fewest()) return FewestColourCode(from, cell.attr, IsBlank(cell));
    return {from == cell.attr ? Code() : Code(AttrToSgr(cell.attr)), cell.attr};
  }

  void AppendGlyph(std::string& out, uint8_t ch) const {
    if (d_.utf8)
      out += Cp437GlyphUtf8(ch);
    else
      out.push_back(static_cast<char>(ch));
  }

  // The shortest way from the pen to (row, col): a cursor position, or
  // relative moves (CR, CR LF, backspaces, cursor up, down, left, right)
  // from where the cursor is known to be.
  Code MoveCode(const Pen& pen, int row, int col) const {
    if (!fewest() || pen.row == 0 || pen.col == kPast) return CursorPosition(row, col, d_.style);
    // Every way is weighed by its size; only the shortest is spelt out.
    enum Vertical { kStay, kDown, kLineEnds, kUp };
    enum Horizontal { kThere, kReturn, kRight, kReturnRight, kLeft, kBackspaces };
    struct Way {
      int size;
      Vertical vertical;
      Horizontal horizontal;
      int from_col;  // the column after the vertical move
    };
    const int down = row - pen.row;
    const int position = col == 1 ? (row == 1 ? 3 : 3 + Digits(row)) : 4 + Digits(row) + Digits(col);
    std::optional<Way> best;
    auto consider = [&](int size, Vertical v, Horizontal h, int from_col) {
      if (size < (best ? best->size : position)) best = Way{size, v, h, from_col};
    };
    auto horizontals = [&](int size, Vertical v, int v_col) {
      if (v_col == col) consider(size, v, kThere, v_col);
      if (col == 1) consider(size + 1, v, kReturn, v_col);
      if (col > v_col) consider(size + CsiSize(col - v_col), v, kRight, v_col);
      if (col > 1 && col != v_col) consider(size + 1 + CsiSize(col - 1), v, kReturnRight, v_col);
      if (col < v_col) {
        consider(size + CsiSize(v_col - col), v, kLeft, v_col);
        if (v_col - col <= 3) consider(size + v_col - col, v, kBackspaces, v_col);
      }
    };
    if (down == 0) horizontals(0, kStay, pen.col);
    if (down > 0) horizontals(CsiSize(down), kDown, pen.col);
    if (down > 0 && down <= 3) horizontals(2 * down, kLineEnds, 1);
    if (down < 0) horizontals(CsiSize(-down), kUp, pen.col);
    if (!best) return CursorPosition(row, col, d_.style);

    Code code;
    switch (best->vertical) {
      case kStay: break;
      case kDown: code = Csi(down, 'B'); break;
      case kLineEnds:
        for (int i = 0; i < down; ++i) code += "\r\n";
        break;
      case kUp: code = Csi(-down, 'A'); break;
    }
    const int from = best->from_col;
    switch (best->horizontal) {
      case kThere: break;
      case kReturn: code += '\r'; break;
      case kRight: code += Csi(col - from, 'C').view(); break;
      case kReturnRight:
        code += '\r';
        code += Csi(col - 1, 'C').view();
        break;
      case kLeft: code += Csi(from - col, 'D').view(); break;
      case kBackspaces: code += std::string_view("\b\b\b", static_cast<size_t>(from - col)); break;
    }
    return code;
  }

  // Writes one cell at the pen, in the colour it needs.
  void Write(const Cell& cell, Pen& pen, std::string& out) const {
    Colour c = ColourCode(pen.attr, cell);
    out += c.code;
    pen.attr = c.attr;
    AppendGlyph(out, cell.ch);
    pen.col = pen.col == kCols ? kPast : pen.col + 1;
  }

  // Brings the pen to (row, col), over the cells up to it where writing
  // them again is shorter than moving.
  void GoTo(const Row& target, int row, int col, Pen& pen, std::string& out) const {
    if (pen.row == row && pen.col == col) return;
    const Code move = MoveCode(pen, row, col);
    if (fewest() && pen.row == row && pen.col < col && col - pen.col <= kLongestRewrite) {
      std::string rewrite;
      Pen after = pen;
      for (int c = pen.col; c < col; ++c) Write(target[c - 1], after, rewrite);
      if (rewrite.size() + ColourCode(after.attr, target[col - 1]).code.size() <=
          move.size() + ColourCode(pen.attr, target[col - 1]).code.size()) {
        out += rewrite;
        pen = after;
        return;
      }
    }
    out += move;
    pen.row = row;
    pen.col = col;
  }

  // Draws the cells of a row from column `from` to `to` that do not show
  // their target yet: what is shown, or from `erase_from` on the `erased`
  // cell.
  void PaintCells(const Row& target, const Row& shown, int row, int from, int to, Pen& pen,
                  std::string& out, int erase_from = kCols + 1, Cell erased = {}) const {
    const int shown_to = std::min(to, erase_from - 1);
    for (int c = FirstToDraw(target, shown, from, shown_to); c <= shown_to;
         c = FirstToDraw(target, shown, c + 1, shown_to)) {
      GoTo(target, row, c, pen, out);
      Write(target[c - 1], pen, out);
    }
    for (int c = std::max(from, erase_from); c <= to; ++c) {
      if (Matches(target[c - 1], erased)) continue;
      GoTo(target, row, c, pen, out);
      Write(target[c - 1], pen, out);
    }
  }

  // Draws the cells of a row that do not show their target yet.
  void PaintRow(const Row& target, Row& shown, int row, Pen& pen, std::string& out) const {
    // Most rows of a flush are as they were: one comparison passes them by.
    if (!every_cell_ && SameCells(target, shown)) return;
    const int first = FirstToDraw(target, shown, 1, kCols);
    if (first <= kCols) {
      int last = kCols;
      while (Matches(target[last - 1], shown[last - 1])) --last;
      if (fewest())
        PaintFewest(target, shown, row, first, last, pen, out);
      else
        PaintCells(target, shown, row, first, last, pen, out);
    }
    // The row looks as the target does now. A blank shows no foreground:
    // kept as the target's, the row is passed by with one comparison at the
    // next flush instead of cell by cell.
    shown = target;
  }

  // Draws a row with the fewest bytes, its cells to draw from `first` to
  // `last`: cell by cell, or with its end erased first (from the first, or
  // where its last blanks begin) where that is shorter.
  void PaintFewest(const Row& target, const Row& shown, int row, int first, int last, Pen& pen,
                   std::string& out) const {
    // Where the blanks to the row's end in the background of its last cell
    // begin, and that background (erased in, the line's end shows it).
    const int tail_bg = Background(target[kCols - 1].attr);
    int tail = kCols + 1;
    while (tail > 1 && IsBlank(target[tail - 2]) && Background(target[tail - 2].attr) == tail_bg)
      --tail;

    Pen best_pen = pen;
    std::string best;
    PaintCells(target, shown, row, first, last, best_pen, best);
    for (int erase_from : {first, tail}) {
      // Past the last cell to draw, an erase only adds its own bytes.
      if (erase_from > last) continue;
      // Each cell to write takes a byte at least, and the erase three: an
      // attempt that cannot be shorter is not made.
      const Cell blank{' ', static_cast<uint8_t>(0x07 | tail_bg << 4)};
      size_t least = 3;
      for (int c = first; c <= kCols && least < best.size(); ++c)
        if (!Matches(target[c - 1], c < erase_from ? shown[c - 1] : blank)) ++least;
      if (least >= best.size()) continue;
      Pen here_pen = pen;
      std::string here;
      PaintCells(target, shown, row, first, erase_from - 1, here_pen, here);
      GoTo(target, row, erase_from, here_pen, here);
      const Colour erase = FewestColourCode(here_pen.attr, blank.attr, true);
      here += erase.code;
      here += "\x1b[K";
      here_pen.attr = erase.attr;
      PaintCells(target, shown, row, erase_from, kCols, here_pen, here, erase_from,
                 Cell{' ', static_cast<uint8_t>(here_pen.attr)});
      if (here.size() < best.size()) {
        best.swap(here);
        best_pen = here_pen;
      }
    }
    out += best;
    pen = best_pen;
  }

  // Draws every row, then puts the cursor (and with `with_colour` the
  // colour) where the target has it.
  void PaintAll(TerminalPicture& shown, const TerminalPicture& target, Pen& pen,
                bool with_colour, std::string& out) const {
    bool drew = false;
    for (int r = 1; r <= d_.rows; ++r) {
      const size_t before = out.size();
      PaintRow(target.cells[r - 1], shown.cells[r - 1], r, pen, out);
      drew = drew || out.size() != before;
    }
    if (fewest()) {
      if (pen.row != target.row || pen.col != target.col) out += MoveCode(pen, target.row, target.col);
    } else if (drew || shown.row != target.row || shown.col != target.col) {
      // A terminal of its own glyph widths may have its cursor elsewhere.
      out += CursorPosition(target.row, target.col, d_.style);
    }
    pen.row = target.row;
    pen.col = target.col;
    if (with_colour && pen.attr != target.attr) {
      out += ColourCode(pen.attr, Cell{0, static_cast<uint8_t>(target.attr)}).code;
      pen.attr = target.attr;
    }
  }

  private:
  const PaintDialect& d_;
  bool every_cell_ = false;
};

// Whether the cells of the target that a cleared screen does not show
// already are fewer than `bytes`: counted only as far as that tells.
bool FewerCellsToDrawThan(const TerminalPicture& target, int rows, size_t bytes) {
  size_t n = 0;
  for (int r = 1; r <= rows; ++r)
    for (const Cell& c : target.cells[r - 1])
      if ((!IsBlank(c) || Background(c.attr) != 0) && ++n >= bytes) return false;
  return true;
}

// The terminal cleared in black: every cell blank.
void Clear(TerminalPicture& shown, Pen& pen, std::string& out, int colour_from) {
  Colour black = FewestColourCode(colour_from, 0x07, true);
  out += black.code;
  out += "\x1b[2J";
  for (auto& row : shown.cells) row.fill(Cell{' ', static_cast<uint8_t>(black.attr)});
  shown.cells_known = true;
  pen.attr = black.attr;
  pen.row = pen.col = 0;  // terminals differ on where a clear leaves it
}

}  // namespace

std::string AttrToSgr(uint8_t attr) {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  std::string s = "\x1b[0;";
  s += std::to_string(fg < 8 ? 30 + kAnsiPcColour[fg] : 90 + kAnsiPcColour[fg - 8]);
  s += ";" + std::to_string(40 + kAnsiPcColour[bg]);
  if (attr & 128) s += ";5";
  s += "m";
  return s;
}

bool LooksAlike(const Cell& a, const Cell& b) {
  if (a.ch != b.ch) return false;
  return IsBlank(a) ? Background(a.attr) == Background(b.attr) : a.attr == b.attr;
}

void PaintDifference(TerminalPicture& shown, const TerminalPicture& target,
                     const PaintDialect& dialect, bool with_colour, std::string& out) {
  Painter painter(dialect);
  Pen pen{shown.row, shown.col, shown.attr};
  if (!painter.fewest()) {
    // Every picture places its first cell and spells its colours in full.
    pen = Pen{};
    if (!shown.cells_known) {
      // The terminal clears in colours of its own: every cell is drawn.
      out += "\x1b[0m\x1b[2J";
      painter.DrawEveryCell();
      shown.cells_known = true;
    }
    painter.PaintAll(shown, target, pen, with_colour, out);
  } else if (!shown.cells_known) {
    Clear(shown, pen, out, -1);
    painter.PaintAll(shown, target, pen, with_colour, out);
  } else {
    // Cell by cell from what is shown, or on a cleared screen: the shorter.
    const Pen before = pen;
    const size_t start = out.size();
    painter.PaintAll(shown, target, pen, with_colour, out);
    // A cleared screen costs its clear and a byte a cell at least.
    const size_t changes = out.size() - start;
    if (changes > 4 && FewerCellsToDrawThan(target, dialect.rows, changes - 4)) {
      TerminalPicture cleared;
      Pen cleared_pen = before;
      std::string cleared_out;
      Clear(cleared, cleared_pen, cleared_out, before.attr);
      painter.PaintAll(cleared, target, cleared_pen, with_colour, cleared_out);
      if (cleared_out.size() < changes) {
        out.replace(start, std::string::npos, cleared_out);
        shown = cleared;
        pen = cleared_pen;
      }
    }
  }
  shown.row = pen.row;
  shown.col = pen.col;
  shown.attr = pen.attr;
}

std::string ScreenPainter::Paint(const TextScreen& screen) {
  TerminalPicture target;
  target.cells = screen.cells();
  target.cells_known = true;
  target.row = screen.row();
  target.col = screen.col();

  const bool full = !shown_.cells_known;
  std::string out;
  PaintDifference(shown_, target, PaintDialect{}, false, out);

  const bool visible = screen.cursor_visible();
  if (visible != cursor_visible_ || full) out += visible ? "\x1b[?25h" : "\x1b[?25l";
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
