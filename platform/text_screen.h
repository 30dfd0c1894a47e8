// The local PC text screen: 80 x 25 cells of character and attribute, with
// the BIOS behaviour the door relies on (text window, cursor, scrolling).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// A rectangle of the screen's cells, kept to be put back (TextScreen::Save
// and TextScreen::Restore).
struct SavedArea {
  int top = 1, left = 1, rows = 0, cols = 0;
  std::vector<Cell> cells;  // row by row
};

// The shape of the terminal's cursor: the terminal's own default until a
// program sets one.
enum class CursorShape { kDefault, kUnderline, kBlock };

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  TextScreen();

  // The text window (rows, 1-based, inclusive) that line ends and clearing act on.
  void SetWindow(int top, int bottom);
  int window_top() const { return top_; }
  int window_bottom() const { return bottom_; }

  // Cursor, 1-based.
  void Locate(int row, int col);
  int row() const { return row_; }
  int col() const { return col_ > kCols ? kCols : col_; }
  void SetCursorVisible(bool visible);
  bool cursor_visible() const { return cursor_visible_; }
  void SetCursorShape(CursorShape shape);
  CursorShape cursor_shape() const { return cursor_shape_; }

  // Colour used by Print and ClearWindow.
  void SetAttr(uint8_t attr) { attr_ = attr; }
  uint8_t attr() const { return attr_; }

  // Prints bytes at the cursor: CR, LF, backspace (8), bell (7) and cursor
  // left (29) are controls; other bytes are characters. The cursor wraps at
  // column 80 and the window scrolls up when a line end leaves its last row.
  void Print(std::string_view bytes);
  // Ends the line (CR LF).
  void NewLine();

  // Blanks the text window in the current attribute; cursor to its top left.
  void ClearWindow();

  const Cell& At(int row, int col) const;
  void Set(int row, int col, Cell cell);
  // Every cell, row by row.
  using Cells = std::array<std::array<Cell, kCols>, kRows>;
  const Cells& cells() const { return cells_; }

  // The video BIOS scroll of the rectangle (top, left)-(bottom, right):
  // lines above 0 scroll up by lines mod 256; 0 or below scroll down by
  // |lines| mod 256; a count of 0 or one at least the height blanks it.
  void Scroll(int top, int left, int bottom, int right, int lines, uint8_t attr);

  // Copies a block of rows x cols cells from (src_row, src_col) to
  // (dst_row, dst_col); overlapping blocks are handled.
  void MoveBlock(int src_row, int src_col, int rows, int cols, int dst_row, int dst_col);

  // The cells of the rectangle (top, left)-(bottom, right), and every one of
  // them put back as it was.
  SavedArea Save(int top, int left, int bottom, int right) const;
  void Restore(const SavedArea& area);

  // The characters of a row, for tests and logs.
  std::string RowText(int row) const;

  // Bells printed since the last call.
  int TakeBells();
  // Changes whenever any cell or the cursor changes.
  uint64_t generation() const { return generation_; }

 private:
  void LineFeed();
  void Touch() { ++generation_; }

  Cells cells_{};
  int top_ = 1;
  int bottom_ = kRows;
  int row_ = 1;
  int col_ = 1;  // kCols + 1 while a wrap is pending
  bool cursor_visible_ = true;
  CursorShape cursor_shape_ = CursorShape::kDefault;
  uint8_t attr_ = 7;
  int bells_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace platform
