/*
 * Plays a byte stream onto a grid of cells, each a character with its attribute. Print calls
 * LineFeed, which scrolls the window when the cursor is on its bottom row. Positions are 1-based
 * and the arrays 0-based; col_ may stand at kCols + 1, meaning that the row is full and the wrap
 * still to come. Reads through At are clamped to the screen, while writes through Set are dropped
 * outside it.
 */
#include "platform/text_screen.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }
}  // namespace

TextScreen::TextScreen() {
  for (auto& r : cells_) r.fill(Cell{});
}

void TextScreen::SetWindow(int top, int bottom) {
  top_ = Clamp(top, 1, kRows);
  // Held against the clamped top_, so the window has at least one row: SetWindow(5, 3) gives row 5
  // alone.
  bottom_ = Clamp(bottom, top_, kRows);
}

void TextScreen::Locate(int row, int col) {
  row_ = Clamp(row, 1, kRows);
  col_ = Clamp(col, 1, kCols);
  Touch();
}

void TextScreen::SetCursorVisible(bool visible) {
  if (cursor_visible_ != visible) {
    cursor_visible_ = visible;
    Touch();
  }
}

void TextScreen::SetCursorShape(CursorShape shape) {
  if (cursor_shape_ != shape) {
    cursor_shape_ = shape;
    Touch();
  }
}

// The column is kept. Below the window the cursor moves down without scrolling and stops at kRows.
void TextScreen::LineFeed() {
  if (row_ == bottom_) {
    Scroll(top_, 1, bottom_, kCols, 1, attr_);
  } else if (row_ < kRows) {
    ++row_;
  }
}

void TextScreen::Print(std::string_view bytes) {
  for (unsigned char b : bytes) {
    switch (b) {
      case 13:
        col_ = 1;
        break;
      case 10:
        // The pending wrap of a full row is spent on this line feed, so the cursor goes down one
        // row, not two.
        if (col_ > kCols) col_ = 1;
        LineFeed();
        break;
      case 8:
      case 29:
        if (col_ > kCols) col_ = kCols;
        if (col_ > 1) --col_;
        break;
      case 7:
        ++bells_;
        break;
      default:
        // Wrapping waits for the next character, so filling the last column of the bottom row does
        // not scroll yet.
        if (col_ > kCols) {
          col_ = 1;
          LineFeed();
        }
        cells_[row_ - 1][col_ - 1] = Cell{b, attr_};
        ++col_;
        break;
    }
  }
  Touch();
}

void TextScreen::NewLine() { Print("\r\n"); }

void TextScreen::ClearWindow() {
  for (int r = top_; r <= bottom_; ++r) cells_[r - 1].fill(Cell{' ', attr_});
  row_ = top_;
  col_ = 1;
  Touch();
}

const Cell& TextScreen::At(int row, int col) const {
  return cells_[Clamp(row, 1, kRows) - 1][Clamp(col, 1, kCols) - 1];
}

void TextScreen::Set(int row, int col, Cell cell) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[row - 1][col - 1] = cell;
  Touch();
}

void TextScreen::Scroll(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  top = Clamp(top, 1, kRows);
  bottom = Clamp(bottom, 1, kRows);
  left = Clamp(left, 1, kCols);
  right = Clamp(right, 1, kCols);
  if (top > bottom || left > right) return;
  const bool up = lines > 0;
  // A count of 0, also from a multiple of 256, or one of at least the height blanks the whole
  // area.
  int count = std::abs(lines) % 256;
  const int height = bottom - top + 1;
  if (count == 0 || count >= height) count = height;
  const Cell blank{' ', attr};
  if (up) {
    // Top row first, since each row reads one further down that must not be overwritten yet: for
    // rows 1 to 5 and count 2, rows 1-3 take 3-5 and rows 4-5 become blank. Scrolling down runs
    // the other way for the same reason.
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) {
        int src = r + count;
        cells_[r - 1][c - 1] = src <= bottom ? cells_[src - 1][c - 1] : blank;
      }
    }
  } else {
    for (int r = bottom; r >= top; --r) {
      for (int c = left; c <= right; ++c) {
        int src = r - count;
        cells_[r - 1][c - 1] = src >= top ? cells_[src - 1][c - 1] : blank;
      }
    }
  }
  Touch();
}

void TextScreen::MoveBlock(int src_row, int src_col, int rows, int cols, int dst_row,
                           int dst_col) {
  if (rows <= 0 || cols <= 0) return;
  auto on_screen = [](int row, int col) {
    return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
  };
  // Copy first, so that an overlapping destination does not feed the source.
  std::vector<Cell> copy;
  // At clamps, so off-screen positions get an entry too and index i stays in step with r and c.
  copy.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) copy.push_back(At(src_row + r, src_col + c));
  size_t i = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c, ++i) {
      // Cells beyond the screen's edge are neither read nor written.
      if (on_screen(src_row + r, src_col + c)) Set(dst_row + r, dst_col + c, copy[i]);
    }
  }
  Touch();
}

// Positions off the screen store the nearest edge cell, which keeps the row-by-row order Restore
// counts on; Set drops them again there.
SavedArea TextScreen::Save(int top, int left, int bottom, int right) const {
  SavedArea area{top, left, bottom - top + 1, right - left + 1, {}};
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) area.cells.push_back(At(row, col));
  return area;
}

void TextScreen::Restore(const SavedArea& area) {
  size_t k = 0;
  for (int r = 0; r < area.rows; ++r)
    for (int c = 0; c < area.cols; ++c) Set(area.top + r, area.left + c, area.cells[k++]);
}

std::string TextScreen::RowText(int row) const {
  std::string s;
  for (int c = 1; c <= kCols; ++c) s.push_back(static_cast<char>(At(row, c).ch));
  return s;
}

int TextScreen::TakeBells() {
  int b = bells_;
  bells_ = 0;
  return b;
}

}  // namespace platform
