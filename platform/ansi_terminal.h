// What a caller's ANSI terminal shows after the bytes it is sent, as far as
// every such terminal shows the same (a BBS terminal, the DOS console's
// ANSI driver, an xterm), kept byte by byte.
//
// Known for certain: characters (every byte but the controls below is a
// glyph of code page 437, or its UTF-8 form), the bell, backspace, CR, and
// LF in column 1; cursor positions and moves (ESC [ H f A B C D); clearing
// the screen (ESC [ 2 J, in the background set) and the line's end (ESC [
// K); colours (ESC [ ... m with 0, 1, 5, 30-37 and 40-47). Only the first
// kRows rows are taken to exist.
//
// Where terminals part ways the picture, the cursor or the colour becomes
// unknown: the cursor after a clear (some home it), after a character in
// column 80 until the next character or cursor position (some wrap at once),
// after a line feed outside column 1 (some take it as a line end) or below
// kRows; everything after a line end on the last row (a scroll, or not),
// a control byte other than those above (NUL, tab, VT, FF, 29, DEL), an
// escape sequence of any other kind or with other parameters, a colour
// attribute other than those above, or a character at an unknown cursor or
// in an unknown colour. A clear in a known background makes the cells
// known again, a cursor position the cursor, a reset the colour.
//
// The last moment everything was known is kept (the checkpoint) with the
// bytes taken since, so that a terminal can be drawn up to it and sent the
// rest as it came.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ansi_screen.h"
#include "platform/screen_painter.h"

namespace platform {

// The bytes a terminal acts on instead of showing a glyph: line ends,
// backspace, bell, the escape of every ANSI sequence and the few others
// that terminals take each their own way.
bool IsTerminalControl(int ch);

class AnsiTerminal {
 public:
  static constexpr int kRows = 24;

  void Feed(unsigned char b);

  const TerminalPicture& picture() const { return picture_; }
  // Everything known, and no sequence under way.
  bool known() const { return picture_.known() && !parser_.in_sequence(); }

  // While doubting, part of the picture has been unknown since the
  // checkpoint; a byte that makes it all known again ends the doubt.
  bool doubting() const { return doubting_; }
  const TerminalPicture& checkpoint() const { return checkpoint_; }
  const std::string& since_checkpoint() const { return since_; }
  // Forgets the checkpoint and the bytes since.
  void Settle();

  // The bells taken since the last call, with `before_checkpoint` only
  // those before the checkpoint (the later ones are among its bytes).
  int TakeBells(bool before_checkpoint = false);

  // Nothing known any more.
  void Forget();

 private:
  enum : uint8_t { kFgKnown = 1, kBoldKnown = 2, kBgKnown = 4, kBlinkKnown = 8, kAllKnown = 15 };

  void EndItem();
  void Byte(unsigned char b);
  void Sequence();
  void Colours();
  void Glyph(unsigned char ch);
  void LineFeed();
  // Called before a change that leaves something unknown.
  void Doubt();
  void Lose();
  void CellsUnknown();
  void CursorUnknown();
  bool Digits() const;

  AnsiParser parser_;
  TerminalPicture picture_;
  uint8_t attr_ = 0x07;  // the colour codes in force, as far as known_ says
  uint8_t known_ = 0;
  std::string item_;  // the bytes of the sequence under way
  bool doubting_ = false;
  TerminalPicture checkpoint_;
  std::string since_;
  int bells_ = 0;
  int bells_at_checkpoint_ = 0;
};

}  // namespace platform
