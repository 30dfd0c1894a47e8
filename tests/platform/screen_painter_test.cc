#include "platform/screen_painter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/text_screen.h"

namespace platform {
namespace {

TEST(Cp437, ImportantGlyphs) {
  struct Case {
    uint8_t ch;
    const char* utf8;
  } cases[] = {
      {0, " "},           {32, " "},          {255, " "},         {3, "\u2665"},
      {4, "\u2666"},      {5, "\u2663"},      {6, "\u2660"},      {1, "\u263A"},
      {16, "\u25BA"},     {24, "\u2191"},     {26, "\u2192"},     {30, "\u25B2"},
      {127, "\u2302"},    {'A', "A"},         {'~', "~"},         {176, "\u2591"},
      {177, "\u2592"},    {178, "\u2593"},    {219, "\u2588"},    {220, "\u2584"},
      {221, "\u258C"},    {222, "\u2590"},    {223, "\u2580"},    {179, "\u2502"},
      {196, "\u2500"},    {218, "\u250C"},    {191, "\u2510"},    {192, "\u2514"},
      {217, "\u2518"},    {197, "\u253C"},    {186, "\u2551"},    {205, "\u2550"},
      {201, "\u2554"},    {187, "\u2557"},    {200, "\u255A"},    {188, "\u255D"},
      {130, "\u00E9"},    {156, "\u00A3"},    {225, "\u00DF"},    {254, "\u25A0"},
      {250, "\u00B7"},    {249, "\u2219"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437GlyphUtf8(c.ch), c.utf8) << int(c.ch);
}

TEST(Cp437, EveryCodeHasItsOwnGlyphAndMapsBack) {
  for (int ch = 1; ch < 255; ++ch) {
    if (ch == 32) continue;
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(ch));
    EXPECT_GE(cp, 0x21u) << ch;  // never a control character or blank
    auto back = UnicodeToCp437(cp);
    ASSERT_TRUE(back.has_value()) << ch;
    EXPECT_EQ(*back, ch);
  }
  EXPECT_FALSE(UnicodeToCp437(0x20AC).has_value());  // the euro sign
}

TEST(AttrToSgr, PcColoursBecomeAnsi) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x00, "\x1b[0;30;40m"},    // black on black
      {0x01, "\x1b[0;34;40m"},    // blue: PC 1 is ANSI 4
      {0x04, "\x1b[0;31;40m"},    // red: PC 4 is ANSI 1
      {0x06, "\x1b[0;33;40m"},    // brown
      {0x03, "\x1b[0;36;40m"},    // cyan
      {0x08, "\x1b[0;90;40m"},    // dark grey
      {0x0E, "\x1b[0;93;40m"},    // yellow
      {0x0F, "\x1b[0;97;40m"},    // white
      {0x1F, "\x1b[0;97;44m"},    // white on blue
      {0x70, "\x1b[0;30;47m"},    // black on light grey (the status lines)
      {0x4A, "\x1b[0;92;41m"},    // light green on red
      {0xCF, "\x1b[0;97;41;5m"},  // blinking white on red
  };
  for (const Case& c : cases) EXPECT_EQ(AttrToSgr(c.attr), c.sgr) << int(c.attr);
}

TEST(ScreenPainter, FirstPaintDrawsEveryCell) {
  TextScreen screen;
  screen.Set(1, 1, Cell{'A', 0x1F});
  screen.Set(25, 80, Cell{219, 0x0E});
  ScreenPainter painter;
  std::string out = painter.Paint(screen);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[1;1H\x1b[0;97;44mA"), std::string::npos);
  EXPECT_NE(out.find("\x1b[0;93;40m\u2588"), std::string::npos);
  // 2000 cells: 1998 blanks and the two glyphs.
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 1998);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);  // the cursor is visible
}

TEST(ScreenPainter, SecondPaintSendsOnlyTheChangedCell) {
  TextScreen screen;
  screen.Locate(3, 4);
  ScreenPainter painter;
  painter.Paint(screen);
  screen.Set(10, 20, Cell{3, 0x4F});
  std::string out = painter.Paint(screen);
  EXPECT_EQ(out, "\x1b[10;20H\x1b[0;97;41m\u2665\x1b[3;4H");
  EXPECT_EQ(painter.Paint(screen), "");  // nothing changed
}

TEST(ScreenPainter, RunsOfCellsNeedOnePositionAndOneColour) {
  TextScreen screen;
  ScreenPainter painter;
  painter.Paint(screen);
  screen.Locate(5, 10);
  screen.Print("Hi!");
  EXPECT_EQ(painter.Paint(screen), "\x1b[5;10H\x1b[0;37;40mHi!\x1b[5;13H");
}

TEST(ScreenPainter, CursorMovesAndVisibility) {
  TextScreen screen;
  ScreenPainter painter;
  painter.Paint(screen);
  screen.Locate(7, 8);
  EXPECT_EQ(painter.Paint(screen), "\x1b[7;8H");
  screen.SetCursorVisible(false);
  EXPECT_EQ(painter.Paint(screen), "\x1b[?25l");
  screen.SetCursorVisible(true);
  EXPECT_EQ(painter.Paint(screen), "\x1b[?25h");
}

TEST(ScreenPainter, InvalidateRedrawsEverything) {
  TextScreen screen;
  ScreenPainter painter;
  std::string first = painter.Paint(screen);
  painter.Invalidate();
  EXPECT_EQ(painter.Paint(screen), first);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The cursor's shape goes out as the terminal's cursor style sequence, once
// per change, and again after the terminal was taken anew.
TEST(ScreenPainterCursorShape, SentOncePerChange) {
  TextScreen screen;
  ScreenPainter painter;
  auto has = [](const std::string& out, const char* seq) {
    return out.find(seq) != std::string::npos;
  };
  std::string out = painter.Paint(screen);
  EXPECT_FALSE(has(out, " q"));  // the terminal's own shape is left alone
  screen.SetCursorShape(CursorShape::kUnderline);
  EXPECT_TRUE(has(painter.Paint(screen), "\x1b[4 q"));
  EXPECT_EQ(painter.Paint(screen), "");
  screen.SetCursorShape(CursorShape::kBlock);
  EXPECT_TRUE(has(painter.Paint(screen), "\x1b[2 q"));
  painter.Invalidate();
  EXPECT_TRUE(has(painter.Paint(screen), "\x1b[2 q"));
  screen.SetCursorShape(CursorShape::kDefault);
  EXPECT_TRUE(has(painter.Paint(screen), "\x1b[0 q"));
}

}  // namespace
}  // namespace platform
