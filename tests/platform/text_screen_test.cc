#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

std::string Trimmed(const TextScreen& s, int row) {
  std::string t = s.RowText(row);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

TEST(TextScreen, PrintHandlesLineEndsBackspaceBellAndCursorLeft) {
  TextScreen s;
  s.SetAttr(0x1E);
  s.Print("ab\r\ncd");
  EXPECT_EQ(Trimmed(s, 1), "ab");
  EXPECT_EQ(Trimmed(s, 2), "cd");
  EXPECT_EQ(s.At(2, 1), (Cell{'c', 0x1E}));
  EXPECT_EQ(s.row(), 2);
  EXPECT_EQ(s.col(), 3);

  s.Print("\x08X");  // backspace moves left without erasing
  EXPECT_EQ(Trimmed(s, 2), "cX");
  s.Print(std::string(1, 29) + "Y");  // code 29 moves left as well
  EXPECT_EQ(Trimmed(s, 2), "cY");

  s.Print("\a\a");
  EXPECT_EQ(s.TakeBells(), 2);
  EXPECT_EQ(s.TakeBells(), 0);
  EXPECT_EQ(Trimmed(s, 2), "cY");  // bells print nothing

  s.Print("\rZ");
  EXPECT_EQ(Trimmed(s, 2), "ZY");
  s.Print("\n");  // LF alone keeps the column
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.col(), 2);
}

TEST(TextScreen, BackspaceStopsAtColumnOne) {
  TextScreen s;
  s.Print("\x08\x08" "A");
  EXPECT_EQ(s.At(1, 1).ch, 'A');
}

TEST(TextScreen, WrapsAtColumn80) {
  TextScreen s;
  s.Locate(3, 79);
  s.Print("abc");
  EXPECT_EQ(s.At(3, 79).ch, 'a');
  EXPECT_EQ(s.At(3, 80).ch, 'b');
  EXPECT_EQ(s.At(4, 1).ch, 'c');
  EXPECT_EQ(s.row(), 4);
  EXPECT_EQ(s.col(), 2);
}

TEST(TextScreen, FullLineThenLineEndGivesNoBlankLine) {
  TextScreen s;
  s.Print(std::string(80, 'x') + "\r\ny");
  EXPECT_EQ(s.At(2, 1).ch, 'y');
}

TEST(TextScreen, BottomRightCellDoesNotScroll) {
  TextScreen s;
  s.Locate(1, 1);
  s.Print("top");
  s.Locate(25, 80);
  s.Print("Z");
  EXPECT_EQ(s.At(25, 80).ch, 'Z');
  EXPECT_EQ(Trimmed(s, 1), "top");
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.col(), 80);
}

TEST(TextScreen, LineEndOnLastWindowRowScrollsOnlyTheWindow) {
  TextScreen s;
  s.SetWindow(1, 23);
  s.Locate(24, 1);
  s.Print("status");
  s.Locate(1, 1);
  s.Print("first");
  s.Locate(23, 1);
  s.Print("last\r\nnew");
  EXPECT_EQ(Trimmed(s, 1), "");         // "first" scrolled away
  EXPECT_EQ(Trimmed(s, 22), "last");
  EXPECT_EQ(Trimmed(s, 23), "new");
  EXPECT_EQ(Trimmed(s, 24), "status");  // outside the window
  EXPECT_EQ(s.row(), 23);
}

TEST(TextScreen, WrapOnLastWindowRowScrolls) {
  TextScreen s;
  s.SetWindow(1, 23);
  s.Locate(23, 80);
  s.Print("ab");
  EXPECT_EQ(s.At(22, 80).ch, 'a');
  EXPECT_EQ(s.At(23, 1).ch, 'b');
}

TEST(TextScreen, ClearWindowBlanksOnlyTheWindow) {
  TextScreen s;
  s.Locate(24, 1);
  s.Print("keep");
  s.Locate(5, 5);
  s.Print("gone");
  s.SetWindow(1, 23);
  s.SetAttr(0x17);
  s.ClearWindow();
  EXPECT_EQ(s.At(5, 5), (Cell{' ', 0x17}));
  EXPECT_EQ(Trimmed(s, 24), "keep");
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);
}

// Fills rows 1-6 with "1".."6" in column 1.
TextScreen Numbered() {
  TextScreen s;
  for (int r = 1; r <= 6; ++r) s.Set(r, 1, Cell{static_cast<uint8_t>('0' + r), 7});
  for (int r = 1; r <= 6; ++r) s.Set(r, 2, Cell{static_cast<uint8_t>('0' + r), 7});
  return s;
}

std::string Column(const TextScreen& s, int col, int from, int to) {
  std::string out;
  for (int r = from; r <= to; ++r) out.push_back(static_cast<char>(s.At(r, col).ch));
  return out;
}

TEST(TextScreen, ScrollUpDownAndBlank) {
  struct Case {
    int lines;
    const char* column1;  // rows 1-6 after scrolling rows 2-5, column 1 only
  } cases[] = {
      {1, "1345 6"},     // up one: new blank line at the bottom
      {2, "145  6"},
      {-1, "1 2346"},    // down one
      {-2, "1  236"},
      {0, "1    6"},     // 0 blanks the rectangle
      {4, "1    6"},     // the whole height blanks it
      {257, "1345 6"},   // counts are taken mod 256
      {-256, "1    6"},
  };
  for (const Case& c : cases) {
    TextScreen s = Numbered();
    s.Scroll(2, 1, 5, 1, c.lines, 0x70);
    EXPECT_EQ(Column(s, 1, 1, 6), c.column1) << c.lines;
    EXPECT_EQ(Column(s, 2, 1, 6), "123456") << c.lines;  // outside the rectangle
  }
  TextScreen s = Numbered();
  s.Scroll(2, 1, 5, 1, 1, 0x70);
  EXPECT_EQ(s.At(5, 1), (Cell{' ', 0x70}));  // new lines in the given attribute
}

TEST(TextScreen, MoveBlockCopiesAndHandlesOverlap) {
  TextScreen s;
  s.Locate(1, 1);
  s.Print("abcdef");
  s.MoveBlock(1, 1, 1, 4, 1, 3);  // overlapping to the right
  EXPECT_EQ(Trimmed(s, 1), "ababcd");
  s.MoveBlock(1, 3, 1, 4, 1, 1);  // back to the left
  EXPECT_EQ(Trimmed(s, 1), "abcdcd");

  TextScreen t = Numbered();
  t.MoveBlock(1, 1, 3, 2, 10, 40);
  EXPECT_EQ(Column(t, 40, 10, 12), "123");
  EXPECT_EQ(Column(t, 41, 10, 12), "123");
  EXPECT_EQ(Column(t, 1, 1, 3), "123");  // the source stays
}

TEST(TextScreen, MoveBlockIgnoresCellsBeyondTheEdge) {
  TextScreen s;
  s.Set(25, 80, Cell{'E', 7});
  s.Locate(1, 1);
  s.Print("....");
  // A 2 x 2 block from the bottom-right corner: only its one real cell moves.
  s.MoveBlock(25, 80, 2, 2, 1, 1);
  EXPECT_EQ(Trimmed(s, 1), "E...");
  EXPECT_EQ(Trimmed(s, 2), "");
}

TEST(TextScreen, GenerationChangesWithCellsAndCursor) {
  TextScreen s;
  uint64_t g = s.generation();
  s.Locate(2, 2);
  EXPECT_NE(s.generation(), g);
  g = s.generation();
  s.Set(1, 1, Cell{'x', 7});
  EXPECT_NE(s.generation(), g);
}

}  // namespace
}  // namespace platform
