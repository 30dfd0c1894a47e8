#include "door/output.h"

#include <cstdint>

#include "door/input.h"
#include "platform/check.h"
#include "platform/cp437.h"

namespace door {

namespace {

constexpr char kEsc = 27;
// The most bytes gathered for the caller before they are handed to the line.
constexpr size_t kOutputChunk = 4096;
// The most of the screens' bytes taken into the picture of the caller's
// terminal before it is drawn there: a few screens, so that one drawn again
// is sent only where it changed.
constexpr size_t kScreensChunk = 16 * kOutputChunk;
// The largest skip a text can ask for.
constexpr int kMaxSkip = 255;

// ANSI codes of the 16 foregrounds and 8 backgrounds, in PC colour order.
const char* const kForeground[16] = {
    "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m", "\x1b[0;35m",
    "\x1b[0;33m", "\x1b[0;37m", "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m",
    "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m"};
const char* const kBackground[8] = {"\x1b[40m", "\x1b[44m", "\x1b[42m", "\x1b[46m",
                                    "\x1b[41m", "\x1b[45m", "\x1b[43m", "\x1b[47m"};

// The local foreground and background of the screen's current attribute.
int LocalFg(const Session& s) { return s.screen.attr() % 16; }
int LocalBg(const Session& s) { return s.screen.attr() / 16; }

}  // namespace

std::string CursorTo(int row, int col) {
  return std::string(1, kEsc) + "[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

void SetLocalColour(Session& s, int fg, int bg) {
  int f = fg >= 0 && fg <= 15 ? fg : LocalFg(s);
  int b = bg >= 0 && bg <= 15 ? bg : LocalBg(s);
  s.screen.SetAttr(static_cast<uint8_t>(b * 16 + f));
}

void AppendLineBytes(const CallerLine& c, std::string_view text, std::string& out) {
  if (!c.utf8_mode) {
    out += text;
    return;
  }
  // The controls (line ends, backspace, bell, the escape of every ANSI
  // sequence) work as they are; every other byte is a glyph, the card suits
  // among the codes below 32 too, and goes out as the sysop's screen shows it.
  for (unsigned char b : text) {
    if (IsControl(b))
      out.push_back(static_cast<char>(b));
    else
      out += platform::Cp437GlyphUtf8(b);
  }
}

namespace {

platform::PaintDialect CallerDialect(const CallerLine& c) {
  return {.rows = platform::AnsiTerminal::kRows,
          .utf8 = c.utf8_mode,
          .style = platform::PaintDialect::Style::kFewestBytes};
}

// Draws the caller's terminal up to the last moment its picture was known,
// and sends the bytes since as they came.
void PassFromCheckpoint(CallerLine& c) {
  CallerScreen& m = c.screen;
  platform::PaintDifference(m.shown, m.drawn.checkpoint(), CallerDialect(c), true, c.pending);
  c.pending.append(static_cast<size_t>(m.drawn.TakeBells(true)), '\a');
  AppendLineBytes(c, m.drawn.since_checkpoint(), c.pending);
  m.drawn.Settle();
  m.passing = true;
  m.changed = false;
}

void TakeScreenBytes(Session& s, std::string_view bytes) {
  CallerLine& c = s.caller;
  CallerScreen& m = c.screen;
  // A caller who has not said that his terminal speaks ANSI gets the bytes
  // as they are.
  const bool plain = s.term.graphics == GraphicsMode::kPlain;
  for (size_t i = 0; i < bytes.size(); ++i) {
    m.drawn.Feed(static_cast<unsigned char>(bytes[i]));
    if (m.passing) {
      AppendLineBytes(c, bytes.substr(i, 1), c.pending);
      if (m.drawn.doubting()) m.drawn.Settle();  // the terminal has these bytes
      if (!plain && m.drawn.known()) {
        // The terminal shows what the model does: from here on, only what changes.
        m.shown = m.drawn.picture();
        m.drawn.Settle();
        m.passing = false;
      }
      continue;
    }
    m.changed = true;
    if (!m.drawn.picture().cells_known) PassFromCheckpoint(c);
  }
  m.taken += bytes.size();
}

}  // namespace

void SendToCaller(Session& s, const std::string& bytes) {
  CallerLine& c = s.caller;
  if (c.LocalMode || !c.line) return;
  if (c.whole_screens)
    AppendLineBytes(c, bytes, c.pending);
  else
    TakeScreenBytes(s, bytes);
  if (c.pending.size() >= kOutputChunk || c.screen.taken >= kScreensChunk) FlushOutput(s);
  RIDGE_DCHECK(c.pending.size() < kOutputChunk);
}

void DropCallerOutput(Session& s) {
  s.caller.pending.clear();
  // What the terminal shows now is no longer what the model says.
  s.caller.screen = CallerScreen{};
}

void FlushOutput(Session& s) {
  CallerLine& c = s.caller;
  CallerScreen& m = c.screen;
  if (m.changed) {
    if (m.drawn.doubting()) {
      PassFromCheckpoint(c);
    } else {
      platform::PaintDifference(m.shown, m.drawn.picture(), CallerDialect(c), false, c.pending);
      c.pending.append(static_cast<size_t>(m.drawn.TakeBells()), '\a');
      m.changed = false;
    }
  }
  m.taken = 0;
  if (s.caller.pending.empty()) return;
  std::string bytes;
  bytes.swap(s.caller.pending);
  if (s.caller.LocalMode || !s.caller.line || CheckCarrier(s)) return;
  s.caller.line->Send(bytes);
}

void RefreshLocal(Session& s) {
  for (int bells = s.screen.TakeBells(); bells > 0; --bells) s.env.console().Beep();
  s.env.console().Paint(s.screen);
}

void WidenWindow(Session& s) { s.screen.SetWindow(1, 25); }
void NarrowWindow(Session& s) { s.screen.SetWindow(1, 23); }

void ShowStatusText(Session& s, int row, int col, const std::string& text) {
  const uint8_t attr = s.screen.attr();
  WidenWindow(s);
  s.screen.SetAttr(0x70);
  s.screen.Locate(row, col);
  s.screen.Print(text);
  NarrowWindow(s);
  s.screen.SetAttr(attr);
}

void ReturnTo(Session& s, int row, int col, int fg, int bg) {
  s.screen.Locate(row, col);
  s.screen.SetCursorVisible(true);
  s.term.CurrentFg = fg;
  s.term.CurrentBg = bg;
  ShowText(s, "", row, col, fg, bg);
}

void ChangeColor(Session& s, int fg, int bg) {
  Proc proc(s, "ChangeColor");
  int f = fg;
  int b = bg;
  if (s.term.graphics == GraphicsMode::kMono) {
    if (f == 0) {
      f = bg == 7 ? 0 : 7;
    } else if (f >= 1 && f <= 7) {
      f = 7;
    } else if (f >= 9 && f <= 15) {
      f = 15;
    }
    if (b >= 0 && b <= 6) b = 0;
  }

  std::string fg_code, bg_code;
  bool clear = false;
  int local_fg = -1, local_bg = -1;
  if (f >= 0) {
    if (f <= 15) {
      fg_code = kForeground[f];
      local_fg = f;
      s.term.CurrentFg = f;
    } else if (f == kClearScreen) {
      clear = true;
    }
    // A dark foreground resets the caller's attributes: send the background again.
    if (!(f >= 8 && f <= 15) && b < 0 && s.term.CurrentBg != 0) b = s.term.CurrentBg;
  }
  if (b >= 0 && b <= 7) {
    bg_code = kBackground[b];
    local_bg = b;
    s.term.CurrentBg = b;
  }

  if (s.term.LocalDisplay != GraphicsMode::kColour) {
    if (f >= 0 && b > 0) {
      local_fg = 0;
      local_bg = 7;
    } else {
      if (local_fg >= 1 && local_fg <= 7) local_fg = 7;
      if (local_fg >= 9) local_fg = 15;
      if (local_bg >= 0) local_bg = local_bg == 7 ? 7 : 0;
    }
  }
  SetLocalColour(s, local_fg, local_bg);

  std::string text;
  if (clear) {
    text = bg_code + "\x1b[2J";
    s.screen.ClearWindow();
  } else {
    text = fg_code + bg_code;
  }
  SendToCaller(s, text);
}

void ShowText(Session& s, const std::string& text, int row, int col, int fg, int bg,
              LineMode mode) {
  ChangeColor(s, fg, bg);
  // A lone bell is the caller's; the sysop's screen stays quiet.
  const std::string& shown = text == "\a" && !s.caller.LocalMode ? std::string() : text;

  std::string remote = row > 0 ? CursorTo(row, col) : "";
  std::string local;
  if (shown.size() >= 2 && shown[0] == kEsc && shown[1] == 'J') {
    int n = 0;
    for (size_t i = 2; i < shown.size() && shown[i] >= '0' && shown[i] <= '9' && n <= kMaxSkip;
         ++i)
      n = n * 10 + (shown[i] - '0');
    if (n > kMaxSkip) n = kMaxSkip;
    remote = std::string(1, kEsc) + "[" + std::to_string(n) + "C";  // any position is dropped
    local.assign(static_cast<size_t>(n), ' ');
  } else {
    remote += shown;
    local = shown;
  }
  if (mode != LineMode::kStay) remote += "\r\n";

  if (mode != LineMode::kRemoteOnly) {
    if (row > 0) {
      s.screen.Locate(row, col);
      s.screen.SetCursorVisible(false);
    }
    s.screen.Print(local);
    if (mode == LineMode::kNewLine) s.screen.NewLine();
  }
  SendToCaller(s, remote);

  if (s.term.AbortCheck)
    s.term.last_key = s.caller.LocalMode ? s.env.console().ReadKey() : SerialPort(s);
}

void ShowTextHere(Session& s, const std::string& text, int fg, int bg) {
  ShowText(s, text, -1, -1, fg, bg);
}

void ClearLine(Session& s, int first_row, int col, int last_row) {
  Proc proc(s, "ClearLine");
  for (int row = first_row; row <= last_row; ++row) {
    SendToCaller(s, CursorTo(row, col) + "\x1b[K");
    s.screen.Locate(row, col);
    s.screen.SetCursorVisible(false);
    s.screen.Print(std::string(static_cast<size_t>(col <= 80 ? 81 - col : 0), ' '));
  }
}

bool CheckCarrier(Session& s) {
  CallerLine& c = s.caller;
  if (c.carrier_dropped) return true;
  if (!c.PortOpen || c.LocalMode || !c.line) return false;
  if (!c.line->CarrierLost()) return false;
  c.LocalMode = true;
  c.carrier_dropped = true;
  c.pending.clear();
  return true;
}

CellColour Attribute(Session& s, int row, int col) {
  Proc proc(s, "Attribute");
  const platform::Cell& cell = s.screen.At(row, col);
  return CellColour{.fg = cell.attr % 16, .bg = cell.attr / 16, .attr = cell.attr, .ch = cell.ch};
}

void Scroll(Session& s, int top, int left, int bottom, int right, int lines, int attr) {
  Proc proc(s, "Scroll");
  s.screen.Scroll(top, left, bottom, right, lines, static_cast<uint8_t>(attr));
}

bool IsControl(int ch) { return platform::IsTerminalControl(ch); }

void RestoreArea(Session& s, const platform::SavedArea& area) {
  // To the caller: each row from its first cell, the colour sent where it
  // changes. A character a terminal would take as a control (a line end, a
  // backspace, an escape) goes out as a blank, so that every later cell still
  // lands in its place.
  int shown_attr = -1;
  for (int r = 0; r < area.rows; ++r) {
    const int row = area.top + r;
    bool row_started = false;
    for (int c = 0; c < area.cols;) {
      const int attr = area.cells[static_cast<size_t>(r * area.cols + c)].attr;
      std::string run;
      for (; c < area.cols; ++c) {
        const platform::Cell& cell = area.cells[static_cast<size_t>(r * area.cols + c)];
        if (cell.attr != attr) break;
        run += IsControl(cell.ch) ? ' ' : static_cast<char>(cell.ch);
      }
      const int fg = attr == shown_attr ? -1 : attr % 16;
      const int bg = attr == shown_attr ? -1 : attr / 16;
      if (!row_started) {
        ShowText(s, run, row, area.left, fg, bg);
        row_started = true;
      } else {
        ShowTextHere(s, run, fg, bg);
      }
      shown_attr = attr;
    }
  }
  // The local screen gets every cell back exactly as it was.
  s.screen.Restore(area);
}

}  // namespace door
