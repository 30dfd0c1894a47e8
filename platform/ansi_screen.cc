/*
 * Turns a byte stream into cells and cursor moves on a TextScreen. Write hands each byte to the
 * parser, which holds back a sequence until it ends; plain bytes go on to Text, finished control
 * sequences to Csi, and colour sequences from there to Sgr. The drawing methods work on row_, col_
 * and the colour fields, and the screen's own cursor follows only when Write is done. The parser's
 * parameters belong to the control sequence just finished, so they are read before the next byte
 * is fed.
 */
#include "platform/ansi_screen.h"

#include <algorithm>

namespace platform {

AnsiParser::Item AnsiParser::Feed(unsigned char b) {
  switch (state_) {
    case State::kEscape:
      if (b == '[') {
        state_ = State::kCsi;
        params_.clear();
        return Item::kNone;
      }
      if (b >= 0x20 && b <= 0x2F) {
        state_ = State::kIntermediate;  // e.g. ESC ( B, a character set
        return Item::kNone;
      }
      state_ = State::kText;  // a two-byte sequence
      return Item::kOtherEscape;
    case State::kIntermediate:
      // In ESC ( B the "(" led here and the B, being in 0x30-0x7E, ends the sequence, so neither
      // is drawn.
      if (b < 0x30 || b > 0x7E) return Item::kNone;
      state_ = State::kText;
      return Item::kOtherEscape;
    case State::kCsi:
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::kText;
        final_ = static_cast<char>(b);
        ParseArgs();
        return Item::kControlSequence;
      }
      // Bytes past the 64th are dropped, but the sequence still runs to its final byte, so an
      // overlong one neither grows the string nor spills out as text.
      if (params_.size() < 64) params_ += static_cast<char>(b);
      return Item::kNone;
    case State::kText:
      break;
  }
  if (b == 27) {
    state_ = State::kEscape;
    return Item::kNone;
  }
  byte_ = b;
  return Item::kByte;
}

bool AnsiParser::is_private() const {
  return !params_.empty() && (params_[0] == '?' || params_[0] == '=' || params_[0] == '>');
}

// An empty place is stored as -1 and the last number is pushed after the loop, so "1;;31" gives 1,
// -1, 31 and no parameters at all give a single -1. The cap of 9999 keeps a long run of digits
// from overflowing.
void AnsiParser::ParseArgs() {
  args_.clear();
  if (is_private()) return;
  int value = -1;
  for (char c : params_) {
    if (c >= '0' && c <= '9') {
      value = std::min(9999, (value < 0 ? 0 : value * 10) + (c - '0'));
    } else if (c == ';') {
      args_.push_back(value);
      value = -1;
    }
  }
  args_.push_back(value);
}

// A written 0 is returned as 0, not as the fallback; callers that count from 1 raise it
// themselves.
int AnsiParser::Param(size_t i, int fallback) const {
  if (i >= args_.size() || args_[i] < 0) return fallback;
  return args_[i];
}

// ClampRow reads screen_, which is declared before row_ and so is already bound here.
AnsiScreen::AnsiScreen(TextScreen& screen)
    : screen_(screen), row_(ClampRow(screen.row())), col_(screen.col()) {}

// Reverse swaps the two base colours before bold is added, so bold brightens whatever ends up in
// front: grey on black, reversed and bold, is 0x78.
uint8_t AnsiScreen::attr() const {
  int fg = reverse_ ? bg_ : fg_;
  int bg = reverse_ ? fg_ : bg_;
  int a = (bg << 4) | fg | (bold_ ? 8 : 0) | (blink_ ? 128 : 0);
  return static_cast<uint8_t>(a);
}

int AnsiScreen::ClampRow(int row) const {
  return std::clamp(row, screen_.window_top(), screen_.window_bottom());
}

void AnsiScreen::Write(std::string_view bytes) {
  for (unsigned char b : bytes) {
    // ended_ outlasts the call, so later writes draw nothing either.
    if (ended_) break;
    switch (parser_.Feed(b)) {
      case AnsiParser::Item::kByte:
        Text(parser_.byte());
        break;
      case AnsiParser::Item::kControlSequence:
        Csi();
        break;
      case AnsiParser::Item::kNone:
      case AnsiParser::Item::kOtherEscape:
        break;
    }
  }
  screen_.Locate(row_, col_);
}

void AnsiScreen::Text(unsigned char b) {
  switch (b) {
    case 26:
      ended_ = true;
      break;
    case 0:
    case 7:
      break;
    case 13:
      col_ = 1;
      wrap_pending_ = false;
      break;
    case 10:
      // Dropping the pending wrap makes a full line of 80 characters followed by CR LF go down one
      // row, not two.
      wrap_pending_ = false;
      LineFeed();
      break;
    case 8:
      wrap_pending_ = false;
      if (col_ > 1) --col_;
      break;
    case 9:
      wrap_pending_ = false;
      // Stops lie at columns 9, 17, 25 and so on: columns 1 to 8 go to 9, and column 75 would
      // reach 81 and is held at 80.
      col_ = std::min(TextScreen::kCols, (col_ - 1) / 8 * 8 + 9);
      break;
    default:
      Put(b);
      break;
  }
}

// The wrap is put off until a character needs it, so filling column 80 of the window's last row
// does not scroll the picture.
void AnsiScreen::Put(unsigned char ch) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    col_ = 1;
    LineFeed();
  }
  screen_.Set(row_, col_, Cell{ch, attr()});
  if (col_ == TextScreen::kCols)
    wrap_pending_ = true;
  else
    ++col_;
}

void AnsiScreen::LineFeed() {
  if (row_ >= screen_.window_bottom())
    screen_.Scroll(screen_.window_top(), 1, screen_.window_bottom(), TextScreen::kCols, 1,
                   attr());
  else
    ++row_;
}

void AnsiScreen::Blank(int row, int from_col, int to_col) {
  for (int c = from_col; c <= to_col; ++c) screen_.Set(row, c, Cell{' ', attr()});
}

void AnsiScreen::Csi() {
  // A private marker makes the whole sequence one we do not use.
  if (parser_.is_private()) return;
  const int top = screen_.window_top();
  const int bottom = screen_.window_bottom();
  wrap_pending_ = false;
  switch (parser_.final()) {
    case 'H':
    case 'f':
      // ESC[99;99H lands on the window's last row in column 80, and a 0 counts as 1.
      row_ = ClampRow(std::max(1, parser_.Param(0, 1)));
      col_ = std::clamp(parser_.Param(1, 1), 1, TextScreen::kCols);
      break;
    case 'A':
      row_ = ClampRow(row_ - std::max(1, parser_.Param(0, 1)));
      break;
    case 'B':
      row_ = ClampRow(row_ + std::max(1, parser_.Param(0, 1)));
      break;
    case 'C':
      col_ = std::min(TextScreen::kCols, col_ + std::max(1, parser_.Param(0, 1)));
      break;
    case 'D':
      col_ = std::max(1, col_ - std::max(1, parser_.Param(0, 1)));
      break;
    case 's':
      saved_row_ = row_;
      saved_col_ = col_;
      break;
    case 'u':
      // Clamped again because the window is read afresh each time; with nothing saved yet the
      // position is row 1, column 1, before clamping.
      row_ = ClampRow(saved_row_);
      col_ = saved_col_;
      break;
    case 'J':
      switch (parser_.Param(0, 0)) {
        case 0:
          Blank(row_, col_, TextScreen::kCols);
          for (int r = row_ + 1; r <= bottom; ++r) Blank(r, 1, TextScreen::kCols);
          break;
        case 1:
          for (int r = top; r < row_; ++r) Blank(r, 1, TextScreen::kCols);
          Blank(row_, 1, col_);
          break;
        case 2:
          for (int r = top; r <= bottom; ++r) Blank(r, 1, TextScreen::kCols);
          row_ = top;
          col_ = 1;
          break;
      }
      break;
    case 'K':
      switch (parser_.Param(0, 0)) {
        case 0:
          Blank(row_, col_, TextScreen::kCols);
          break;
        case 1:
          Blank(row_, 1, col_);
          break;
        case 2:
          Blank(row_, 1, TextScreen::kCols);
          break;
      }
      break;
    case 'm':
      Sgr();
      break;
    default:
      break;
  }
}

void AnsiScreen::Sgr() {
  // A bare ESC[m still has one empty parameter, which reads as 0 and resets. Codes apply from left
  // to right, so a 0 undoes those before it but not those after.
  for (size_t i = 0; i < parser_.args().size(); ++i) {
    int p = parser_.Param(i, 0);
    if (p == 0) {
      fg_ = 7;
      bg_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 5 || p == 6) {
      blink_ = true;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 22) {
      bold_ = false;
    } else if (p == 25) {
      blink_ = false;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      fg_ = kAnsiPcColour[p - 30];
    } else if (p == 39) {
      fg_ = 7;
    } else if (p >= 40 && p <= 47) {
      bg_ = kAnsiPcColour[p - 40];
    } else if (p == 49) {
      bg_ = 0;
    }
  }
}

}  // namespace platform
