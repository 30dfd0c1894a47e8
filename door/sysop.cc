#include "door/sysop.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "door/session_end.h"
#include "formats/text.h"

namespace door {

namespace {

using formats::FloorDiv;
using formats::kDaySeconds;

constexpr uint8_t kStatusAttr = 0x70;  // black on light grey

// A status-line text, cut at the end of the row so that a long one (a
// speed text from the drop file) never wraps into the next line.
void PrintAt(Session& s, int row, int col, const std::string& text) {
  if (col < 1 || col > platform::TextScreen::kCols) return;
  ShowStatusText(s, row, col,
                 text.substr(0, static_cast<size_t>(platform::TextScreen::kCols - col + 1)));
}

// The two windows of a chat: what the sysop types, and what the caller types.
struct ChatWindow {
  int first_row;
  int last_row;
  int fg;            // local colour, on black
  const char* code;  // the caller's colour code
  int row;           // where the next character goes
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
      ShowText(s, std::string(kChatRight - kChatLeft + 2, ' '), row, kChatLeft, w.fg, 0);
    w.row = w.first_row;
    w.col = kChatLeft;
  }
  SendToCaller(s, CursorTo(w.row, w.col) + w.code + std::string(1, c));
  SetLocalColour(s, w.fg, 0);
  s.screen.Locate(w.row, w.col);
  s.screen.SetCursorVisible(true);
  s.screen.Print(std::string(1, c));
  ++w.col;
}

void EraseInWindow(Session& s, ChatWindow& w) {
  if (w.row == w.first_row && w.col == kChatLeft) return;
  SetLocalColour(s, w.fg, 0);
  s.screen.Locate(w.row, w.col);
  s.screen.SetCursorVisible(true);
  s.screen.Print(s.term.LocalErase);
  SendToCaller(s, CursorTo(w.row, w.col) + s.term.RemoteErase);
  if (w.col == kChatLeft) {
    --w.row;
    w.col = kChatRight + 1;
  } else {
    --w.col;
  }
}

bool Printable(platform::Key key) {
  if (!key.IsChar()) return false;
  const char c = key.character();
  return (c >= ' ' && c <= '~') || c == '\r';
}

// The screen area behind the chat frame.
constexpr int kSaveTop = 6, kSaveBottom = 16, kSaveLeft = 17, kSaveRight = 64;

}  // namespace

bool SysopKey(Session& s, platform::Key key, bool with_keyboard_toggle) {
  using platform::NamedKey;
  if (key == NamedKey::kF1) {
    IncreaseTime(s);
  } else if (key == NamedKey::kF2) {
    DecreaseTime(s);
  } else if (key == NamedKey::kF7) {
    ChatMode(s);
  } else if (key == NamedKey::kF10) {
    EndSession(ExitReason::kForcedOff);
  } else if (key == platform::Key::Char('K', platform::Key::kAlt) && with_keyboard_toggle) {
    ToggleKeyBoard(s);
  } else {
    return false;
  }
  return true;
}

void SysopLines(Session& s) {
  Proc proc(s, "SysopLines");
  const uint8_t attr = s.screen.attr();
  WidenWindow(s);
  s.screen.ClearWindow();
  s.screen.SetWindow(24, 25);
  s.screen.SetAttr(kStatusAttr);
  s.screen.ClearWindow();

  s.clock.MinutesLeft = static_cast<int>(FloorDiv(s.clock.SecondsLeft, 60));

  const CallerLine& c = s.caller;
  std::string baud = "Baud: " + c.BaudText;
  if (c.fossil != FossilState::kOff) baud += " F";
  if (!c.NodeNumber.empty()) baud += " / Node " + c.NodeNumber;
  PrintAt(s, 24, 2, baud);
  const std::string title = s.program.GameTitle + " " + s.program.Version;
  PrintAt(s, 24, (79 - static_cast<int>(title.size())) / 2, title);
  PrintAt(s, 24, 72, "Time:");

  const size_t name_len = c.UserName.size();
  std::string user = "User: [" + c.UserName.substr(0, 19);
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

std::string WatchSocketName(const DoorProgram& program, const std::string& node) {
  return program.short_name + ".W" + node;
}

void OfferToWatchers(Session& s) {
  // A node number from a drop file is a name's part only when it is one.
  const std::string& node = s.caller.NodeNumber;
  if (node.empty() || node.size() > 3 ||
      node.find_first_not_of("0123456789") != std::string::npos)
    return;
  s.caller.since = s.env.Now().TimeHhMm();
  s.env.console().OfferToWatchers(WatchSocketName(s.program, node));
  TellWhere(s, s.caller.where);
}

void TellWhere(Session& s, const std::string& where) {
  const CallerLine& c = s.caller;
  s.caller.where = where;
  // The fields are parted by tabs and the status ends at the line's end.
  std::string name = c.UserName;
  std::replace_if(name.begin(), name.end(), [](char ch) { return ch == '\t' || ch == '\n'; }, ' ');
  s.env.console().DescribeToWatchers(c.NodeNumber + "\t" + name + "\t" + c.since + "\t" + where);
}

void DecreaseTime(Session& s) {
  Proc proc(s, "DecreaseTime");
  SessionClock& c = s.clock;
  if (c.SecondsLeft > 60) {
    c.MinutesLeft -= 1;
    c.SecondsLeft -= 60;
    c.EndTime -= 60;
    c.LastKeyTime = ClockSeconds(s);
  }
  CheckTime(s, {.force = true});
}

void IncreaseTime(Session& s) {
  Proc proc(s, "IncreaseTime");
  SessionClock& c = s.clock;
  const long clock = ClockSeconds(s);
  long ceiling;
  if (s.settings.MultiNode) {
    ceiling = kDaySeconds - clock - 5;  // past midnight there is none
  } else {
    // A single-node session that has run past midnight counts to the next.
    ceiling = kDaySeconds - clock % kDaySeconds;
    if (ceiling > 5940) ceiling = 5940;
  }
  // The added minute must fit under the ceiling: a minute added just below
  // it would carry a multi-node session past midnight, where its clock does
  // not wrap.
  if (c.SecondsLeft + 60 <= ceiling && c.SecondsLeft < 5880) {
    c.MinutesLeft += 1;
    c.SecondsLeft += 60;
    c.EndTime += 60;
    c.LastKeyTime = clock;
  }
  CheckTime(s, {.force = true, .no_warn = true});
}

void ForceUserOff(Session& s) {
  Proc proc(s, "ForceUserOff");
  s.end.reason = ExitReason::kForcedOff;
  ShowText(s, "* ", 12, 24, 14, 0);
  ShowTextHere(s, "Sysop Forcing You Back To BBS", 15, -1);
  ShowTextHere(s, " *", 14, -1);
  SetLocalColour(s, 7, 0);
  UserLogOff(s, ExitReason::kForcedOff);
  CloseCommPort(s);
}

void ChatMode(Session& s) {
  Proc proc(s, "ChatMode");
  const bool show_time_left = s.clock.ShowTimeLeft;
  s.clock.ShowTimeLeft = false;

  // Where the interrupted input left both screens, to go back there after.
  const int saved_fg = s.term.CurrentFg, saved_bg = s.term.CurrentBg;
  const int saved_row = s.screen.row(), saved_col = s.screen.col();
  const platform::SavedArea saved = s.screen.Save(kSaveTop, kSaveLeft, kSaveBottom, kSaveRight);

  const std::string where = s.caller.where;
  TellWhere(s, "chat");
  ShowMessage(s, s.program.messages.chat_frame, false);

  ChatWindow sysop{.first_row = 7, .last_row = 10, .fg = 14, .code = "\x1b[1;33m",
                   .row = 7, .col = kChatLeft};
  ChatWindow caller{.first_row = 12, .last_row = 15, .fg = 11, .code = "\x1b[1;36m",
                    .row = 12, .col = kChatLeft};
  ShowText(s, "", caller.row, caller.col, 11, 0);
  SetLocalColour(s, 11, 0);
  s.screen.Locate(sysop.row, sysop.col);
  s.screen.SetCursorVisible(true);

  for (;;) {
    CheckTime(s);
    WatchLine(s);
    FlushOutput(s);
    RefreshLocal(s);

    // Wait for a key from either side. The wait wakes every second, so that
    // the time limit and a dropped line end the session even when nobody
    // types.
    platform::Line* line = s.caller.LocalMode ? nullptr : s.caller.line.get();
    platform::Key local = s.env.console().ReadKey();
    if (!local && !(line && (line->DataWaiting() || line->CarrierLost()))) {
      s.env.WaitForInput(1.0, line);
      local = s.env.console().ReadKey();
    }
    const platform::Key remote = s.caller.LocalMode ? platform::Key() : SerialPort(s);

    if (local == platform::Key::kEsc) break;
    if (local == platform::Key::kBackspace) {
      EraseInWindow(s, sysop);
      continue;
    }
    if (remote == platform::Key::kBackspace || remote == '\a') {
      EraseInWindow(s, caller);
      continue;
    }
    if (Printable(remote)) WriteInWindow(s, caller, remote.character());
    if (Printable(local)) WriteInWindow(s, sysop, local.character());
  }

  RestoreArea(s, saved);
  // Both cursors and the colour go back to the interrupted input.
  ReturnTo(s, saved_row, saved_col, saved_fg, saved_bg);
  s.screen.SetCursorVisible(true);

  TellWhere(s, where);
  s.clock.LastKeyTime = ClockSeconds(s);
  if (show_time_left) s.clock.ShowTimeLeft = true;
  FlushOutput(s);
  RefreshLocal(s);
}

}  // namespace door
