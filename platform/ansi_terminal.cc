/*
 * Follows what a remote terminal shows and gives up each part of the picture as soon as terminals
 * could differ on it. Feed gathers the bytes of one item, lets Byte or Sequence apply it, and
 * EndItem then settles the colour and the doubt. The helpers that make something unknown call
 * Doubt before they change the picture, so the checkpoint is a copy from before the item, and the
 * item itself becomes the first of the bytes kept since.
 */
#include "platform/ansi_terminal.h"

#include <algorithm>

namespace platform {

namespace {
constexpr int kCols = TerminalPicture::kCols;
constexpr int kPast = TerminalPicture::kPastLastColumn;
}  // namespace

// Byte 26 is not among these and so counts as a glyph here, whereas AnsiScreen ends its picture at
// it.
bool IsTerminalControl(int ch) {
  switch (ch) {
    case 0: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 27: case 29:
    case 127:
      return true;
    default:
      return false;
  }
}

void AnsiTerminal::Feed(unsigned char b) {
  if (parser_.in_sequence() && b < 0x20) {
    // Terminals differ here: some drop the sequence, some act on the
    // control byte and go on with it.
    Lose();
    // The broken sequence is closed as an item of its own, and b then starts a new one: after ESC
    // [ 3 and a bell, the three bytes are filed first and the bell is still counted.
    parser_.Reset();
    EndItem();
  }
  item_.push_back(static_cast<char>(b));
  switch (parser_.Feed(b)) {
    case AnsiParser::Item::kNone:
      return;
    case AnsiParser::Item::kByte:
      Byte(parser_.byte());
      break;
    case AnsiParser::Item::kControlSequence:
      Sequence();
      break;
    case AnsiParser::Item::kOtherEscape:
      Lose();
      break;
  }
  EndItem();
}

// With the colour known, ESC[2J leaves the cursor unknown, so its bytes are kept; a following
// ESC[H makes the picture whole again and the kept bytes are dropped.
void AnsiTerminal::EndItem() {
  picture_.attr = known_ == kAllKnown ? attr_ : -1;
  if (doubting_) {
    since_ += item_;
    if (picture_.known()) {
      doubting_ = false;
      since_.clear();
    }
  }
  item_.clear();
}

void AnsiTerminal::Settle() {
  doubting_ = false;
  since_.clear();
  bells_ = bells_at_checkpoint_ = 0;
}

// Both counts are cleared whichever is asked for. With three bells, two of them before the
// checkpoint, asking for the earlier ones returns 2, and the third is left to the kept bytes.
int AnsiTerminal::TakeBells(bool before_checkpoint) {
  const int n = before_checkpoint ? bells_at_checkpoint_ : bells_;
  bells_ = bells_at_checkpoint_ = 0;
  return n;
}

void AnsiTerminal::Forget() {
  parser_.Reset();
  picture_ = TerminalPicture{};
  known_ = 0;
  item_.clear();
  Settle();
}

// The first checkpoint stays while the doubt lasts, and none is taken from a picture that is
// already partly unknown.
void AnsiTerminal::Doubt() {
  if (doubting_ || !picture_.known()) return;
  checkpoint_ = picture_;
  doubting_ = true;
  since_.clear();
  bells_at_checkpoint_ = bells_;
}

void AnsiTerminal::CursorUnknown() {
  Doubt();
  // Row 0 marks the unknown cursor; real rows start at 1.
  picture_.row = picture_.col = 0;
}

void AnsiTerminal::CellsUnknown() {
  Doubt();
  picture_.cells_known = false;
}

void AnsiTerminal::Lose() {
  CellsUnknown();
  CursorUnknown();
  known_ = 0;
}

void AnsiTerminal::Byte(unsigned char b) {
  TerminalPicture& p = picture_;
  switch (b) {
    case 7:
      ++bells_;
      return;
    case 8:
      if (p.row == 0) return;
      // The cursor may still be in column 80 or already on the next row, so a step back has two
      // possible results.
      if (p.col == kPast)
        CursorUnknown();
      else if (p.col > 1)
        --p.col;
      return;
    case 13:
      if (p.row == 0) return;
      if (p.col == kPast)
        CursorUnknown();  // some terminals have wrapped already
      else
        p.col = 1;
      return;
    case 10:
      if (p.row == 0) return;
      if (p.col != 1)
        CursorUnknown();  // some take a line feed for a line end
      else if (p.row >= kRows)
        Lose();  // a scroll on a terminal of kRows rows, none on a taller one
      else
        ++p.row;
      return;
    default:
      break;
  }
  if (IsTerminalControl(b)) {
    Lose();
    return;
  }
  Glyph(b);
}

void AnsiTerminal::Glyph(unsigned char ch) {
  TerminalPicture& p = picture_;
  if (p.row == 0) {
    CellsUnknown();
    return;
  }
  if (p.col == kPast) {
    if (p.row >= kRows) {
      Lose();
      return;
    }
    ++p.row;
    p.col = 1;
  }
  // A space shows only its background, so it is certain once that is known, while other glyphs
  // need the whole attribute: after a lone ESC[44m a space can be recorded but an A cannot.
  const bool colour_known = (known_ & kBgKnown) && (ch == ' ' || known_ == kAllKnown);
  if (p.col == kCols || !colour_known) Doubt();
  if (!colour_known)
    p.cells_known = false;
  else if (p.cells_known)
    p.At(p.row, p.col) = Cell{ch, attr_};
  p.col = p.col == kCols ? kPast : p.col + 1;
}

bool AnsiTerminal::Digits() const {
  return std::all_of(parser_.params().begin(), parser_.params().end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// Parameters with anything but digits and semicolons, as in ESC[?25l, lose everything.
void AnsiTerminal::Sequence() {
  TerminalPicture& p = picture_;
  if (!Digits()) {
    Lose();
    return;
  }
  const char final = parser_.final();
  const bool one_param = parser_.args().size() == 1;
  const int n = std::max(1, parser_.Param(0, 1));
  if (final == 'H' || final == 'f') {
    const int row = std::max(1, parser_.Param(0, 1));
    if (row > kRows) {
      CursorUnknown();
      return;
    }
    p.row = row;
    p.col = std::clamp(parser_.Param(1, 1), 1, kCols);
    return;
  }
  if (final == 'A' || final == 'B' || final == 'C' || final == 'D') {
    if (p.row == 0) return;
    // From row 20, five rows down would be 25, past the last row taken to exist, so the cursor is
    // given up instead of clamped.
    if (p.col == kPast || (final == 'B' && p.row + n > kRows)) {
      CursorUnknown();
      return;
    }
    if (final == 'A') p.row = std::max(1, p.row - n);
    if (final == 'B') p.row += n;
    if (final == 'C') p.col = std::min(kCols, p.col + n);
    if (final == 'D') p.col = std::max(1, p.col - n);
    return;
  }
  if (final == 'J' && one_param && parser_.Param(0, 0) == 2) {
    CursorUnknown();  // some terminals home it
    if (!(known_ & kBgKnown)) {
      CellsUnknown();
      return;
    }
    // Filling every cell makes the grid known again even if it was not before.
    for (auto& row : p.cells) row.fill(Cell{' ', attr_});
    p.cells_known = true;
    return;
  }
  if (final == 'K' && one_param && parser_.Param(0, 0) == 0) {
    if (p.row == 0 || p.col == kPast) {
      Lose();
      return;
    }
    if (!(known_ & kBgKnown)) {
      CellsUnknown();
      return;
    }
    if (p.cells_known)
      for (int c = p.col; c <= kCols; ++c) p.At(p.row, c) = Cell{' ', attr_};
    return;
  }
  if (final == 'm') {
    Colours();
    return;
  }
  Lose();
}

// Works on copies so that only the sequence's net effect counts: ESC[7;0m drops all knowledge at
// the 7 and regains it at the 0, and no doubt arises. From 0x07, ESC[1;31m gives 0x0F and then
// 0x0C.
void AnsiTerminal::Colours() {
  uint8_t attr = attr_;
  uint8_t known = known_;
  for (size_t i = 0; i < parser_.args().size(); ++i) {
    const int v = parser_.Param(i, 0);
    if (v == 0) {
      attr = 0x07;
      known = kAllKnown;
    } else if (v == 1) {
      attr |= 0x08;
      known |= kBoldKnown;
    } else if (v == 5) {
      attr |= 0x80;
      known |= kBlinkKnown;
    } else if (v >= 30 && v <= 37) {
      attr = static_cast<uint8_t>((attr & ~0x07) | kAnsiPcColour[v - 30]);
      known |= kFgKnown;
    } else if (v >= 40 && v <= 47) {
      attr = static_cast<uint8_t>((attr & ~0x70) | kAnsiPcColour[v - 40] << 4);
      known |= kBgKnown;
    } else {
      known = 0;  // what it does to the others is the terminal's own
    }
  }
  // True when something known before is no longer known; gaining knowledge needs no checkpoint.
  if ((known & known_) != known_) Doubt();
  attr_ = attr;
  known_ = known;
}

}  // namespace platform
