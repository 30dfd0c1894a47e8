#include "platform/ansi_screen.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

class AnsiScreenTest : public ::testing::Test {
 protected:
  AnsiScreenTest() {
    screen.SetWindow(1, 23);
    screen.Set(24, 1, Cell{'S', 0x70});  // a status line below the window
    screen.Locate(1, 1);
  }
  uint8_t Attr(int row, int col) { return screen.At(row, col).attr; }
  char Ch(int row, int col) { return static_cast<char>(screen.At(row, col).ch); }
  TextScreen screen;
};

TEST_F(AnsiScreenTest, TextWrapsAtColumn80) {
  AnsiScreen ansi(screen);
  ansi.Write(std::string(80, 'a'));
  EXPECT_EQ(screen.row(), 1);  // the cursor stays on the line until more text comes
  ansi.Write("b");
  EXPECT_EQ(Ch(1, 80), 'a');
  EXPECT_EQ(Ch(2, 1), 'b');
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.col(), 2);
  // CR LF right after a full line gives no empty line.
  AnsiScreen again(screen);
  again.Write("\x1b[5;1H" + std::string(80, 'c') + "\r\nd");
  EXPECT_EQ(Ch(6, 1), 'd');
}

TEST_F(AnsiScreenTest, LineEndsScrollOnlyTheWindow) {
  AnsiScreen ansi(screen);
  ansi.Write("top\r\n");
  ansi.Write("\x1b[23;1Hlast\r\nnew");
  EXPECT_EQ(screen.RowText(22).substr(0, 4), "last");
  EXPECT_EQ(screen.RowText(23).substr(0, 3), "new");
  EXPECT_NE(screen.RowText(1).substr(0, 3), "top");  // scrolled away
  EXPECT_EQ(Ch(24, 1), 'S');
  // A row beyond the window is taken as its last row.
  ansi.Write("\x1b[25;10HX");
  EXPECT_EQ(Ch(23, 10), 'X');
  EXPECT_EQ(Ch(24, 1), 'S');
}

TEST_F(AnsiScreenTest, CursorMoves) {
  AnsiScreen ansi(screen);
  ansi.Write("\x1b[10;20HA\x1b[2CB\x1b[3DC\x1b[AD\x1b[2BE\x1b[HF\x1b[;5fG");
  EXPECT_EQ(Ch(10, 20), 'A');
  EXPECT_EQ(Ch(10, 23), 'B');
  EXPECT_EQ(Ch(10, 21), 'C');
  EXPECT_EQ(Ch(9, 22), 'D');
  EXPECT_EQ(Ch(11, 23), 'E');
  EXPECT_EQ(Ch(1, 1), 'F');
  EXPECT_EQ(Ch(1, 5), 'G');
  ansi.Write("\x1b[12;30H\x1b[s\x1b[1;1H\x1b[uH\x1b[99CI\bJ\tK");
  EXPECT_EQ(Ch(12, 30), 'H');
  EXPECT_EQ(Ch(12, 79), 'J');  // a backspace after column 80 stays on the line
  EXPECT_EQ(Ch(12, 80), 'K');  // a tab stops at the last column
}

TEST_F(AnsiScreenTest, Colours) {
  AnsiScreen ansi(screen);
  ansi.Write("a\x1b[1;33;44mb\x1b[0mc\x1b[31md\x1b[1me\x1b[22mf\x1b[5;47mg\x1b[0;7mh\x1b[mi");
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_EQ(Attr(1, 2), 0x1E);  // yellow on blue
  EXPECT_EQ(Attr(1, 3), 0x07);
  EXPECT_EQ(Attr(1, 4), 0x04);  // red
  EXPECT_EQ(Attr(1, 5), 0x0C);  // light red
  EXPECT_EQ(Attr(1, 6), 0x04);
  EXPECT_EQ(Attr(1, 7), 0xF4);  // blinking red on light grey
  EXPECT_EQ(Attr(1, 8), 0x70);  // reverse
  EXPECT_EQ(Attr(1, 9), 0x07);
}

TEST_F(AnsiScreenTest, Clearing) {
  for (int r = 1; r <= 23; ++r) screen.Set(r, 40, Cell{'#', 7});
  AnsiScreen ansi(screen);
  ansi.Write("\x1b[44m\x1b[5;41H\x1b[1K\x1b[6;1H\x1b[K\x1b[7;1H\x1b[2K");
  EXPECT_EQ(Ch(5, 40), ' ');
  EXPECT_EQ(Attr(5, 40), 0x17);
  EXPECT_EQ(Ch(6, 40), ' ');
  EXPECT_EQ(Ch(7, 40), ' ');
  EXPECT_EQ(Ch(8, 40), '#');
  ansi.Write("\x1b[20;1H\x1b[J");
  EXPECT_EQ(Ch(19, 40), '#');
  EXPECT_EQ(Ch(20, 40), ' ');
  ansi.Write("\x1b[0m\x1b[2J*");
  EXPECT_EQ(Ch(10, 40), ' ');
  EXPECT_EQ(Ch(1, 1), '*');  // the clear homes the cursor
  EXPECT_EQ(Ch(24, 1), 'S');
}

TEST_F(AnsiScreenTest, SequencesSplitOverWrites) {
  AnsiScreen ansi(screen);
  ansi.Write("\x1b");
  ansi.Write("[1;3");
  ansi.Write("2mA\x1b[");
  ansi.Write("3;4HB");
  EXPECT_EQ(Ch(1, 1), 'A');
  EXPECT_EQ(Attr(1, 1), 0x0A);
  EXPECT_EQ(Ch(3, 4), 'B');
}

TEST_F(AnsiScreenTest, ControlBytesAndTheEndOfFile) {
  AnsiScreen ansi(screen);
  ansi.Write("\x03\x07\x1b[?7h\x1b(Bx\x1a" "after");
  EXPECT_EQ(screen.At(1, 1).ch, 3);  // a heart
  EXPECT_EQ(Ch(1, 2), 'x');          // bell, private and unknown sequences show nothing
  EXPECT_EQ(Ch(1, 3), ' ');          // nothing after the end-of-file byte
  ansi.Write("more");
  EXPECT_EQ(Ch(1, 3), ' ');
}

}  // namespace
}  // namespace platform
