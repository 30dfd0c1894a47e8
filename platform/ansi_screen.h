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

// ANSI numbers the colours red-green-blue, the PC blue-green-red: one table
// turns either numbering into the other.
inline constexpr int kAnsiPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Cuts a byte stream into characters and escape sequences the way an ANSI
// terminal reads it, keeping its state between calls so that a sequence may
// be split over several writes. A control sequence (ESC "[" ... and a final
// byte) is handed on whole with its parameters; any other escape sequence
// only as having been one.
class AnsiParser {
 public:
  enum class Item {
    kNone,             // a sequence is under way
    kByte,             // a character or a control byte outside any sequence
    kControlSequence,  // ESC "[" parameters and a final byte
    kOtherEscape,      // an escape sequence of another kind, ended
  };

  Item Feed(unsigned char b);
  // Drops a sequence under way.
  void Reset() { state_ = State::kText; }
  // True while a sequence has begun and not ended.
  bool in_sequence() const { return state_ != State::kText; }

  // The byte of a kByte item.
  unsigned char byte() const { return byte_; }
  // Of a kControlSequence: its final byte, the bytes between ESC "[" and it
  // (at most 64 kept), and their numbers separated by ";" (an empty place is
  // -1). A private marker ("?", "=", ">") at the start leaves no numbers.
  char final() const { return final_; }
  const std::string& params() const { return params_; }
  const std::vector<int>& args() const { return args_; }
  bool is_private() const;
  // Parameter i, or `fallback` when it is missing or empty.
  int Param(size_t i, int fallback) const;

 private:
  enum class State { kText, kEscape, kIntermediate, kCsi };
  void ParseArgs();

  State state_ = State::kText;
  unsigned char byte_ = 0;
  char final_ = 0;
  std::string params_;
  std::vector<int> args_;
};

class AnsiScreen {
 public:
  // Starts at the screen's cursor in light grey on black.
  explicit AnsiScreen(TextScreen& screen);

  void Write(std::string_view bytes);

  uint8_t attr() const;

 private:
  void Text(unsigned char b);
  void Put(unsigned char ch);
  void LineFeed();
  void Csi();
  void Sgr();
  void Blank(int row, int from_col, int to_col);
  int ClampRow(int row) const;

  TextScreen& screen_;
  AnsiParser parser_;
  bool ended_ = false;  // the end-of-file byte came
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
