#include "platform/screen_painter.h"

#include <vector>

#include "platform/ansi_screen.h"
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

std::string Sgr(const std::vector<int>& params) {
  std::string s = "\x1b[";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) s += ';';
    s += std::to_string(params[i]);
  }
  return s + "m";
}

// ESC "[" n final, the count left out where it is 1.
std::string Csi(int n, char final) {
  return "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}

std::string CursorPosition(int row, int col, Style style) {
  if (style == Style::kFewestBytes && col == 1)
    return row == 1 ? "\x1b[H" : "\x1b[" + std::to_string(row) + "H";
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// A colour code and the attribute the terminal's colour is after it.
struct Colour {
  std::string code;
  int attr;
};

// The shortest colour code in the PC's dialect (0 reset, 1 bold, 5 blink,
// 30-37, 40-47) that takes the terminal from colour `from` (-1: not known)
// to `to`; with `blank_only`, to any colour with `to`'s background.
Colour FewestColourCode(int from, uint8_t to, bool blank_only) {
  const int fg = to & 7, bg = Background(to);
  const bool bold = to & 8, blink = to & 128;
  if (from >= 0 && (blank_only ? Background(from) == bg : from == to)) return {"", from};
  Colour best;
  if (blank_only) {
    best = {bg == 0 ? Sgr({0}) : Sgr({0, 40 + kAnsiPcColour[bg]}), 0x07 | bg << 4};
  } else {
    std::vector<int> p{0};
    if (bold) p.push_back(1);
    if (blink) p.push_back(5);
    if (fg != 7) p.push_back(30 + kAnsiPcColour[fg]);
    if (bg != 0) p.push_back(40 + kAnsiPcColour[bg]);
    best = {Sgr(p), to};
  }
  if (from < 0) return best;
  // Without the reset: bold and blink can only be added.
  Colour change;
  if (blank_only) {
    change = {Sgr({40 + kAnsiPcColour[bg]}), (from & ~0x70) | bg << 4};
  } else if (!((from & 8) && !bold) && !((from & 128) && !blink)) {
    std::vector<int> p;
    if (bold && !(from & 8)) p.push_back(1);
    if (blink && !(from & 128)) p.push_back(5);
    if (fg != (from & 7)) p.push_back(30 + kAnsiPcColour[fg]);
    if (bg != Background(from)) p.push_back(40 + kAnsiPcColour[bg]);
    change = {Sgr(p), to};
  } else {
    return best;
  }
  return change.code.size() < best.code.size() ? change : best;
}

// Where the terminal's cursor is and its colour, as the drawing goes.
struct Pen {
  int row = 0;  // 0: not known
  int col = 0;
  int attr = -1;
};

// One way of drawing: its bytes, and what the terminal shows and where its
// pen is after them.
template <typename Shown>
struct Attempt {
  std::string out;
  Shown shown;
  Pen pen;

  // Takes `other` instead where it is shorter.
  void KeepShorter(Attempt&& other) {
    if (other.out.size() < out.size()) *this = std::move(other);
  }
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
    return fewest() ? LooksAlike(target, shown) : target == shown;
  }

  Colour ColourCode(int from, const Cell& cell) const {
    if (fewest()) return FewestColourCode(from, cell.attr, IsBlank(cell));
    return {from == cell.attr ? "" : AttrToSgr(cell.attr), cell.attr};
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
  std::string MoveCode(const Pen& pen, int row, int col) const {
    std::string best = CursorPosition(row, col, d_.style);
    if (!fewest() || pen.row == 0 || pen.col == kPast) return best;
    auto consider = [&best](std::string code) {
      if (code.size() < best.size()) best = std::move(code);
    };
    struct Vertical {
      std::string code;
      int col;
    };
    std::vector<Vertical> verticals;
    const int down = row - pen.row;
    if (down == 0) verticals.push_back({"", pen.col});
    if (down > 0) verticals.push_back({Csi(down, 'B'), pen.col});
    if (down > 0 && down <= 3) {
      std::string lines;
      for (int i = 0; i < down; ++i) lines += "\r\n";
      verticals.push_back({lines, 1});
    }
    if (down < 0) verticals.push_back({Csi(-down, 'A'), pen.col});
    for (const Vertical& v : verticals) {
      if (v.col == col) consider(v.code);
      if (col == 1) consider(v.code + "\r");
      if (col > v.col) consider(v.code + Csi(col - v.col, 'C'));
      if (col > 1 && col != v.col) consider(v.code + "\r" + Csi(col - 1, 'C'));
      if (col < v.col) {
        consider(v.code + Csi(v.col - col, 'D'));
        if (v.col - col <= 3) consider(v.code + std::string(static_cast<size_t>(v.col - col), '\b'));
      }
    }
    return best;
  }

  // Writes one cell at the pen, in the colour it needs.
  void Write(const Cell& cell, Cell& shown, Pen& pen, std::string& out) const {
    Colour c = ColourCode(pen.attr, cell);
    out += c.code;
    pen.attr = c.attr;
    AppendGlyph(out, cell.ch);
    shown = Cell{cell.ch, static_cast<uint8_t>(pen.attr)};
    pen.col = pen.col == kCols ? kPast : pen.col + 1;
  }

  // Brings the pen to (row, col), over the cells up to it where writing
  // them again is shorter than moving.
  void GoTo(const Row& target, Row& shown, int row, int col, Pen& pen, std::string& out) const {
    if (pen.row == row && pen.col == col) return;
    if (fewest() && pen.row == row && pen.col < col && col - pen.col <= kLongestRewrite) {
      std::string rewrite;
      Pen after = pen;
      Row again = shown;
      for (int c = pen.col; c < col; ++c) Write(target[c - 1], again[c - 1], after, rewrite);
      const std::string move = MoveCode(pen, row, col);
      if (rewrite.size() + ColourCode(after.attr, target[col - 1]).code.size() <=
          move.size() + ColourCode(pen.attr, target[col - 1]).code.size()) {
        out += rewrite;
        pen = after;
        shown = again;
        return;
      }
    }
    out += MoveCode(pen, row, col);
    pen.row = row;
    pen.col = col;
  }

  // Draws the cells of a row from column `from` on that do not show their
  // target yet.
  void PaintCells(const Row& target, Row& shown, int row, int from, Pen& pen,
                  std::string& out) const {
    for (int c = from; c <= kCols; ++c) {
      if (Matches(target[c - 1], shown[c - 1])) continue;
      GoTo(target, shown, row, c, pen, out);
      Write(target[c - 1], shown[c - 1], pen, out);
    }
  }

  // Draws a row: cell by cell, or with its end erased first (from its first
  // cell to draw, or where its last blanks begin) where that is shorter.
  void PaintRow(const Row& target, Row& shown, int row, Pen& pen, std::string& out) const {
    // Most rows of a flush are as they were: one comparison passes them by.
    if (!every_cell_ && target == shown) return;
    int first = 1;
    while (first <= kCols && Matches(target[first - 1], shown[first - 1])) ++first;
    if (first > kCols) return;
    if (!fewest()) {
      PaintCells(target, shown, row, first, pen, out);
      return;
    }
    // Where the blanks to the row's end in the background of its last cell
    // begin, and that background (erased in, the line's end shows it).
    const int tail_bg = Background(target[kCols - 1].attr);
    int tail = kCols + 1;
    while (tail > 1 && IsBlank(target[tail - 2]) && Background(target[tail - 2].attr) == tail_bg)
      --tail;

    Attempt<Row> best{"", shown, pen};
    PaintCells(target, best.shown, row, first, best.pen, best.out);
    for (int erase_from : {first, tail}) {
      if (erase_from > kCols) continue;
      // Each cell to write takes a byte at least, and the erase three: an
      // attempt that cannot be shorter is not made.
      const Cell erased{' ', static_cast<uint8_t>(0x07 | tail_bg << 4)};
      size_t least = 3;
      for (int c = first; c <= kCols; ++c)
        if (!Matches(target[c - 1], c < erase_from ? shown[c - 1] : erased)) ++least;
      if (least >= best.out.size()) continue;
      Attempt<Row> here{"", shown, pen};
      for (int c = first; c < erase_from; ++c) {
        if (Matches(target[c - 1], here.shown[c - 1])) continue;
        GoTo(target, here.shown, row, c, here.pen, here.out);
        Write(target[c - 1], here.shown[c - 1], here.pen, here.out);
      }
      GoTo(target, here.shown, row, erase_from, here.pen, here.out);
      const Colour erase =
          FewestColourCode(here.pen.attr, static_cast<uint8_t>(0x07 | tail_bg << 4), true);
      here.out += erase.code + "\x1b[K";
      here.pen.attr = erase.attr;
      for (int c = erase_from; c <= kCols; ++c)
        here.shown[c - 1] = Cell{' ', static_cast<uint8_t>(here.pen.attr)};
      PaintCells(target, here.shown, row, erase_from, here.pen, here.out);
      best.KeepShorter(std::move(here));
    }
    out += best.out;
    shown = best.shown;
    pen = best.pen;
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
  out += black.code + "\x1b[2J";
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
    Attempt<TerminalPicture> changes{"", shown, pen};
    painter.PaintAll(changes.shown, target, changes.pen, with_colour, changes.out);
    // A cleared screen costs its clear and a byte a cell at least.
    if (changes.out.size() > 4 &&
        FewerCellsToDrawThan(target, dialect.rows, changes.out.size() - 4)) {
      Attempt<TerminalPicture> cleared{"", shown, pen};
      Clear(cleared.shown, cleared.pen, cleared.out, pen.attr);
      painter.PaintAll(cleared.shown, target, cleared.pen, with_colour, cleared.out);
      changes.KeepShorter(std::move(cleared));
    }
    out += changes.out;
    shown = changes.shown;
    pen = changes.pen;
  }
  shown.row = pen.row;
  shown.col = pen.col;
  shown.attr = pen.attr;
}

std::string ScreenPainter::Paint(const TextScreen& screen) {
  TerminalPicture target;
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kCols; ++c) target.At(r, c) = screen.At(r, c);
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
