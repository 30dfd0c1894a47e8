#include "door/output.h"

#include <cstdint>

#include "door/input.h"
#include "door/message_library.h"
#include "door/session_end.h"

namespace door {

namespace {

constexpr char kEsc = 27;

// ANSI codes of the 16 foregrounds and 8 backgrounds, in PC colour order.
const char* const kForeground[16] = {
    "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m", "\x1b[0;35m",
    "\x1b[0;33m", "\x1b[0;37m", "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m",
    "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m"};
const char* const kBackground[8] = {"\x1b[40m", "\x1b[44m", "\x1b[42m", "\x1b[46m",
                                    "\x1b[41m", "\x1b[45m", "\x1b[43m", "\x1b[47m"};

std::string CursorTo(int row, int col) {
  return std::string(1, kEsc) + "[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The local foreground and background of the screen's current attribute.
int LocalFg(const Session& s) { return s.screen.attr() % 16; }
int LocalBg(const Session& s) { return s.screen.attr() / 16; }

}  // namespace

void SetLocalColor(Session& s, int fg, int bg) {
  int f = fg >= 0 && fg <= 15 ? fg : LocalFg(s);
  int b = bg >= 0 && bg <= 15 ? bg : LocalBg(s);
  s.screen.SetAttr(static_cast<uint8_t>(b * 16 + f));
}

void SendToCaller(Session& s, const std::string& bytes) {
  if (s.LocalMode || !s.line) return;
  s.line->Send(bytes);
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
  s.CurrentFg = fg;
  s.CurrentBg = bg;
  s.OutText.clear();
  ShowText(s, row, col, fg, bg, 0);
}

void ChangeColor(Session& s, int fg, int bg) {
  s.CurrentProc = "ChangeColor";
  int f = fg;
  int b = bg;
  if (s.GraphicsMode == 2) {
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
      s.CurrentFg = f;
    } else if (f == 16) {
      clear = true;
    }
    // A dark foreground resets the caller's attributes: send the background again.
    if (!(f >= 8 && f <= 15) && b < 0 && s.CurrentBg != 0) b = s.CurrentBg;
  }
  if (b >= 0 && b <= 7) {
    bg_code = kBackground[b];
    local_bg = b;
    s.CurrentBg = b;
  }

  if (s.LocalDisplay != 1) {
    if (f >= 0 && b > 0) {
      local_fg = 0;
      local_bg = 7;
    } else {
      if (local_fg >= 1 && local_fg <= 7) local_fg = 7;
      if (local_fg >= 9) local_fg = 15;
      if (local_bg >= 0) local_bg = local_bg == 7 ? 7 : 0;
    }
  }
  SetLocalColor(s, local_fg, local_bg);

  std::string text;
  if (clear) {
    text = bg_code + "\x1b[2J";
    s.screen.ClearWindow();
  } else {
    text = fg_code + bg_code;
  }
  if (!s.LocalMode) {
    CheckCarrier(s);
    SendToCaller(s, text);
  }
}

void ShowText(Session& s, int row, int col, int fg, int bg, int line_mode) {
  ChangeColor(s, fg, bg);
  CheckCarrier(s);
  if (s.OutText == "\a" && !s.LocalMode) s.OutText.clear();

  std::string remote = row > 0 ? CursorTo(row, col) : "";
  std::string local;
  if (s.OutText.size() >= 2 && s.OutText[0] == kEsc && s.OutText[1] == 'J') {
    int n = 0;
    for (size_t i = 2; i < s.OutText.size() && s.OutText[i] >= '0' && s.OutText[i] <= '9'; ++i)
      n = n * 10 + (s.OutText[i] - '0');
    if (n > 255) n = 255;
    remote = std::string(1, kEsc) + "[" + std::to_string(n) + "C";
    local.assign(static_cast<size_t>(n), ' ');
  } else {
    remote += s.OutText;
    local = s.OutText;
  }
  if (line_mode > 0) remote += "\r\n";

  if (line_mode != 3) {
    if (row > 0) {
      s.screen.Locate(row, col);
      s.screen.SetCursorVisible(false);
    }
    s.screen.Print(local);
    if (line_mode == 1) s.screen.NewLine();
  }
  SendToCaller(s, remote);
  s.OutText.clear();

  if (s.AbortCheck) {
    if (s.LocalMode) {
      s.KeyPressed = s.env.console().ReadKey();
    } else {
      s.KeyPressed = SerialPort(s);
    }
  }
}

void ShowTextHere(Session& s, int fg, int bg) { ShowText(s, -1, -1, fg, bg, 0); }

void Show(Session& s, std::string text, int row, int col, int fg, int bg, int line_mode) {
  s.OutText = std::move(text);
  ShowText(s, row, col, fg, bg, line_mode);
}

void ShowHere(Session& s, std::string text, int fg, int bg) {
  s.OutText = std::move(text);
  ShowTextHere(s, fg, bg);
}

void ClearLine(Session& s, int first_row, int col, int last_row) {
  s.CurrentProc = "ClearLine";
  for (int row = first_row; row <= last_row; ++row) {
    if (!s.LocalMode) {
      CheckCarrier(s);
      SendToCaller(s, CursorTo(row, col) + "\x1b[K");
    }
    s.screen.Locate(row, col);
    s.screen.SetCursorVisible(false);
    s.screen.Print(std::string(static_cast<size_t>(col <= 80 ? 81 - col : 0), ' '));
  }
  s.OutText.clear();
}

void CheckCarrier(Session& s) {
  if (!s.PortOpen || s.LocalMode || !s.line) return;
  if (!s.line->CarrierLost()) return;
  s.LocalMode = true;
  // A caller who hangs up during the goodbye does not start the closing
  // sequence over: it finishes, locally, with the reason it began with.
  if (s.ClosingDoor) return;
  WidenWindow(s);
  ShowMessage(s, 21, true);
  s.ExitReason = kCarrierDropped;
  CloseDoor(s);
}

void Attribute(Session& s, int row, int col, int& fg, int& bg, int& attr, int& ch) {
  s.CurrentProc = "Attribute";
  const platform::Cell& cell = s.screen.At(row, col);
  ch = cell.ch;
  attr = cell.attr;
  fg = attr % 16;
  bg = attr / 16;
}

void Scroll(Session& s, int top, int left, int bottom, int right, int lines, int attr) {
  s.CurrentProc = "Scroll";
  s.screen.Scroll(top, left, bottom, right, lines, static_cast<uint8_t>(attr));
}

}  // namespace door
