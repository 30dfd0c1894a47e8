#include "door/sysop.h"

#include <array>
#include <cstdint>
#include <string>

#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "door/session_end.h"

namespace door {

namespace {

constexpr long kDaySeconds = 86400;
constexpr uint8_t kStatusAttr = 0x70;  // black on light grey

long FloorDiv(long a, long b) {
  long q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// A status-line text, cut at the end of the row so that a long one (a
// speed text from the drop file) never wraps into the next line.
void PrintAt(Session& s, int row, int col, const std::string& text) {
  if (col < 1 || col > platform::TextScreen::kCols) return;
  ShowStatusText(s, row, col,
                 text.substr(0, static_cast<size_t>(platform::TextScreen::kCols - col + 1)));
}

std::string CursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The two windows of a chat: what the sysop types, and what the caller types.
struct ChatWindow {
  int first_row;
  int last_row;
  int fg;            // local colour, on black
  const char* code;  // the caller's colour code
  int row;
  int col;
};

constexpr int kChatLeft = 20;
constexpr int kChatRight = 61;  // the last text column

void WriteInWindow(Session& s, ChatWindow& w, char c) {
  if (c == '\r') {
    ++w.row;
    w.col = kChatLeft - 1;
    c = ' ';
  }
  if (w.col > kChatRight) {
    w.col = kChatLeft;
    ++w.row;
  }
  if (w.row > w.last_row) {
    for (int row = w.first_row; row <= w.last_row; ++row)
      Show(s, std::string(kChatRight - kChatLeft + 2, ' '), row, kChatLeft, w.fg, 0, 0);
    w.row = w.first_row;
    w.col = kChatLeft;
  }
  SendToCaller(s, CursorTo(w.row, w.col) + w.code + std::string(1, c));
  SetLocalColor(s, w.fg, 0);
  s.screen.Locate(w.row, w.col);
  s.screen.SetCursorVisible(true);
  s.screen.Print(std::string(1, c));
  ++w.col;
}

void EraseInWindow(Session& s, ChatWindow& w) {
  if (w.row == w.first_row && w.col == kChatLeft) return;
  SetLocalColor(s, w.fg, 0);
  s.screen.Locate(w.row, w.col);
  s.screen.SetCursorVisible(true);
  s.screen.Print(s.LocalErase);
  SendToCaller(s, CursorTo(w.row, w.col) + s.RemoteErase);
  if (w.col == kChatLeft) {
    --w.row;
    w.col = kChatRight + 1;
  } else {
    --w.col;
  }
}

bool Printable(const std::string& key) {
  if (key.size() != 1) return false;
  char c = key[0];
  return (c >= ' ' && c <= '~') || c == '\r';
}

// Characters that move the cursor or sound instead of showing a glyph, on
// the local screen or on the caller's terminal.
bool IsControl(int ch) {
  switch (ch) {
    case 0: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 27: case 29:
    case 127:
      return true;
    default:
      return false;
  }
}

// The screen area behind the chat frame.
constexpr int kSaveTop = 6, kSaveBottom = 16, kSaveLeft = 17, kSaveRight = 64;
constexpr int kSaveRows = kSaveBottom - kSaveTop + 1;
constexpr int kSaveCols = kSaveRight - kSaveLeft + 1;

}  // namespace

void SysopLines(Session& s) {
  s.CurrentProc = "SysopLines";
  const uint8_t attr = s.screen.attr();
  WidenWindow(s);
  s.screen.ClearWindow();
  s.screen.SetWindow(24, 25);
  s.screen.SetAttr(kStatusAttr);
  s.screen.ClearWindow();

  s.MinutesLeft = static_cast<int>(FloorDiv(s.SecondsLeft, 60));

  std::string baud = "Baud: " + s.BaudText;
  if (s.FossilMode != 0) baud += " F";
  if (!s.NodeNumber.empty()) baud += " / Node " + s.NodeNumber;
  PrintAt(s, 24, 2, baud);
  const std::string title = s.constants.GameTitle + " " + s.constants.Version;
  PrintAt(s, 24, (79 - static_cast<int>(title.size())) / 2, title);
  PrintAt(s, 24, 72, "Time:");

  const size_t name_len = s.UserName.size();
  std::string user = "User: [" + s.UserName.substr(0, 19);
  if (name_len <= 19) user += ' ';
  if (name_len < 18) user += std::string(18 - name_len, '*');
  user += ']';
  PrintAt(s, 25, 2, user);
  PrintAt(s, 25, 31, "[F1]=TimeUp");
  PrintAt(s, 25, 45, "[F2]=TimeDn");
  PrintAt(s, 25, 59, "[F7]=Chat");
  PrintAt(s, 25, 71, "[F10]=BBS");

  NarrowWindow(s);
  s.screen.SetAttr(attr);
  s.screen.Locate(1, 1);
  s.screen.SetCursorVisible(true);
  RefreshLocal(s);
}

void DecreaseTime(Session& s) {
  s.CurrentProc = "DecreaseTime";
  if (s.SecondsLeft > 60) {
    s.MinutesLeft -= 1;
    s.SecondsLeft -= 60;
    s.EndTime -= 60;
    s.LastKeyTime = ClockSeconds(s);
  }
  CheckTime(s, true, false);
}

void IncreaseTime(Session& s) {
  s.CurrentProc = "IncreaseTime";
  const long clock = ClockSeconds(s);
  long ceiling;
  if (s.settings.MultiNode) {
    ceiling = kDaySeconds - clock - 5;
  } else {
    ceiling = kDaySeconds - clock;
    if (ceiling > 5940) ceiling = 5940;
  }
  // The added minute must fit under the ceiling: a minute added just below
  // it would carry a multi-node session past midnight, where its clock does
  // not wrap.
  if (s.SecondsLeft + 60 <= ceiling && s.SecondsLeft < 5880) {
    s.MinutesLeft += 1;
    s.SecondsLeft += 60;
    s.EndTime += 60;
    s.LastKeyTime = clock;
  }
  CheckTime(s, true, true);
}

void ForceUserOff(Session& s) {
  s.CurrentProc = "ForceUserOff";
  Show(s, "* ", 12, 24, 14, 0, 0);
  ShowHere(s, "Sysop Forcing You Back To BBS", 15, -1);
  ShowHere(s, " *", 14, -1);
  SetLocalColor(s, 7, 0);
  UserLogOff(s, kForcedOff);
  CloseCommPort(s);
}

void ChatMode(Session& s) {
  s.CurrentProc = "ChatMode";
  const bool show_time_left = s.ShowTimeLeft;
  s.ShowTimeLeft = false;

  // Where the interrupted input left both screens, to go back there after.
  const int saved_fg = s.CurrentFg, saved_bg = s.CurrentBg;
  const int saved_row = s.screen.row(), saved_col = s.screen.col();

  struct SavedCell {
    int attr;
    int ch;
  };
  std::array<std::array<SavedCell, kSaveCols>, kSaveRows> saved{};
  for (int r = 0; r < kSaveRows; ++r) {
    for (int c = 0; c < kSaveCols; ++c) {
      int fg, bg;
      Attribute(s, kSaveTop + r, kSaveLeft + c, fg, bg, saved[r][c].attr, saved[r][c].ch);
    }
  }

  s.KeyPressed.clear();
  ShowMessage(s, 22, false);

  ChatWindow sysop{7, 10, 14, "\x1b[1;33m", 7, kChatLeft};
  ChatWindow caller{12, 15, 11, "\x1b[1;36m", 12, kChatLeft};
  Show(s, "", caller.row, caller.col, 11, 0, 0);
  SetLocalColor(s, 11, 0);
  s.screen.Locate(sysop.row, sysop.col);
  s.screen.SetCursorVisible(true);

  for (;;) {
    CheckTime(s, false, false);
    CheckCarrier(s);
    RefreshLocal(s);

    // Wait for a key from either side. The wait wakes every second, so that
    // the time limit and a dropped line end the session even when nobody
    // types.
    platform::Line* line = s.LocalMode ? nullptr : s.line.get();
    std::string local = s.env.console().ReadKey();
    if (local.empty() && !(line && (line->DataWaiting() || line->CarrierLost()))) {
      s.env.WaitForInput(1.0, line);
      local = s.env.console().ReadKey();
    }
    std::string remote = s.LocalMode ? "" : SerialPort(s);

    if (local == "\x1b") break;
    if (local == "\b") {
      EraseInWindow(s, sysop);
      continue;
    }
    if (remote == "\b" || remote == "\a") {
      EraseInWindow(s, caller);
      continue;
    }
    if (Printable(remote)) WriteInWindow(s, caller, remote[0]);
    if (Printable(local)) WriteInWindow(s, sysop, local[0]);
  }

  // Put the area back cell by cell, on both screens. A character that a
  // terminal would take as a control (a line end, a backspace, an escape)
  // goes out as a blank, so that every later cell still lands in its place;
  // the local screen gets the cell itself below.
  for (int r = 0; r < kSaveRows; ++r) {
    for (int c = 0; c < kSaveCols; ++c) {
      const SavedCell& cell = saved[r][c];
      s.OutText = std::string(1, IsControl(cell.ch) ? ' ' : static_cast<char>(cell.ch));
      if (c == 0) {
        ShowText(s, kSaveTop + r, kSaveLeft, cell.attr % 16, cell.attr / 16, 0);
      } else {
        ShowTextHere(s, cell.attr % 16, cell.attr / 16);
      }
    }
  }
  // The local screen gets every cell back exactly as it was.
  for (int r = 0; r < kSaveRows; ++r)
    for (int c = 0; c < kSaveCols; ++c)
      s.screen.Set(kSaveTop + r, kSaveLeft + c,
                   platform::Cell{static_cast<uint8_t>(saved[r][c].ch),
                                  static_cast<uint8_t>(saved[r][c].attr)});

  // Both cursors and the colour go back to the interrupted input.
  ReturnTo(s, saved_row, saved_col, saved_fg, saved_bg);
  s.screen.SetCursorVisible(true);

  s.LastKeyTime = ClockSeconds(s);
  if (show_time_left) s.ShowTimeLeft = true;
  RefreshLocal(s);
}

}  // namespace door
