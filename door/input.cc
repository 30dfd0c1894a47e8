#include "door/input.h"

#include <cmath>
#include <string_view>

#include "door/message_library.h"
#include "door/output.h"
#include "door/session_end.h"
#include "door/sysop.h"
#include "platform/signals.h"

namespace door {

namespace {

constexpr long kDaySeconds = 86400;

// BASIC's rounding of a time to whole seconds: halves to the even neighbour.
long RoundSeconds(double t) { return static_cast<long>(std::nearbyint(t)); }

long FloorDiv(long a, long b) {
  long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool Accepted(int char_set, char typed) {
  char c = typed;
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const bool digit = c >= '0' && c <= '9';
  const bool letter = (c >= 'A' && c <= 'Z') || c == ' ';
  switch (char_set) {
    case 1:
      return digit || letter;
    case 2:
      return letter;
    case 3:
      return digit;
    default:
      return true;
  }
}

// The names under which a local session gets the cursor keys.
const char* CursorKeyName(char scan) {
  switch (scan) {
    case 'M': return "ARROW_RT";
    case 'K': return "ARROW_LF";
    case 'H': return "ARROW_UP";
    case 'P': return "ARROW_DN";
    case 'G': return "HOME";
    case 'O': return "END";
    case 'I': return "PAGE_UP";
    case 'Q': return "PAGE_DN";
    case 'R': return "INSERT";
    case 'S': return "DELETE";
    default: return nullptr;
  }
}

bool IsExtended(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

// The second byte of an extended key, letters in capitals.
char ScanCode(const std::string& key) {
  char c = key[1];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c;
}

// Acts on a sysop key; returns false when `scan` is none.
bool SysopKey(Session& s, char scan, bool with_keyboard_toggle) {
  switch (scan) {
    case ';':
      IncreaseTime(s);
      return true;
    case '<':
      DecreaseTime(s);
      return true;
    case 'A':
      ChatMode(s);
      return true;
    case 'D':
      s.ExitReason = kForcedOff;
      ForceUserOff(s);
    case '%':
      if (!with_keyboard_toggle) return false;
      ToggleKeyBoard(s);
      return true;
    default:
      return false;
  }
}

// How long an idle pass may sleep: until the clock's next whole second, when
// the time checks have something new to look at.
double IdleWait(Session& s) {
  double t = s.env.Timer();
  double wait = 1.0 - (t - std::floor(t)) + 0.001;
  return wait < 0.01 ? 0.01 : wait;
}

// Prints the number as BASIC does: a blank or minus sign, then the digits.
std::string SignedNumber(long n) {
  return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n);
}

}  // namespace

long ClockSeconds(Session& s) { return RoundSeconds(s.env.Timer()); }

std::string SerialPort(Session& s) {
  s.CurrentProc = "SerialPort$";
  if (s.line && s.line->DataWaiting()) {
    int b = s.line->ReadByte();
    if (b >= 0) return std::string(1, static_cast<char>(b));
  }
  return "";
}

void FlushKeys(Session& s) {
  do {
    s.KeyPressed.clear();
    CheckCarrier(s);
    s.KeyPressed = s.env.console().ReadKey();
    if (!s.LocalMode) s.KeyPressed = SerialPort(s);
  } while (!s.KeyPressed.empty());
}

void TimeDelay(Session& s, double seconds, bool key_ends) {
  s.CurrentProc = "TimeDelay";
  if (key_ends) FlushKeys(s);
  RefreshLocal(s);
  platform::Line* line = s.LocalMode ? nullptr : s.line.get();
  double target = s.env.Timer() + seconds;
  if (target > kDaySeconds) {
    target -= kDaySeconds;
    // Wait for the clock to pass midnight first.
    for (double now = s.env.Timer(); now > target; now = s.env.Timer())
      s.env.Sleep(kDaySeconds - now + 0.001);
  }
  for (double now = s.env.Timer(); now < target; now = s.env.Timer()) {
    if (key_ends) {
      s.KeyPressed = s.env.console().ReadKey();
      if (!s.LocalMode) s.KeyPressed = SerialPort(s);
      if (!s.KeyPressed.empty()) return;
      s.env.WaitForInput(target - now, line);
    } else {
      s.env.Sleep(target - now);
    }
  }
}

void SetTimes(Session& s, int& minutes) {
  s.CurrentProc = "SetTimes";
  s.StartupStep = 8;
  if (minutes > 99) minutes = 99;
  double clock = s.env.Timer();
  s.SecondsLeft = static_cast<long>(minutes) * 60 - 5;
  double to_midnight = kDaySeconds - clock - 5;
  long to_midnight_rounded = RoundSeconds(to_midnight);
  if (s.settings.MultiNode && to_midnight_rounded < s.SecondsLeft) {
    s.AdjustedMinutes = RoundSeconds(to_midnight / 60.0);
    s.SecondsLeft = to_midnight_rounded;
    s.EndTime = kDaySeconds - 5;
  } else {
    s.AdjustedMinutes = 0;
    s.EndTime = RoundSeconds(clock + s.SecondsLeft);
  }
  s.StartTime = RoundSeconds(clock);
}

void CheckTime(Session& s, bool force, bool no_warn) {
  long now = ClockSeconds(s);
  if (!s.settings.MultiNode && now < s.StartTime) now += kDaySeconds;
  s.SecondsLeft = s.EndTime - now;
  s.MinutesLeft = static_cast<int>(FloorDiv(s.SecondsLeft, 60));
  if (!force && s.MinutesLeft == s.LastShownMinutes) return;
  s.LastShownMinutes = s.MinutesLeft;

  if (s.SecondsLeft <= 0) {
    s.ExitReason = kTimeLimit;
    if (s.SessionPhase == 2) {
      ShowMessage(s, 23, true);
      CloseDoor(s);
    }
  }

  const int fg = s.CurrentFg, bg = s.CurrentBg;
  const int row = s.screen.row(), col = s.screen.col();
  std::string minutes = SignedNumber(s.MinutesLeft);
  minutes.resize(4, ' ');
  ShowStatusText(s, 24, 77, minutes);

  if (s.ShowTimeLeft) {
    if (s.SessionPhase == 2 && s.TimeUsedRow != 0) {
      long used = RoundSeconds((now - s.StartTime) / 60.0);
      Show(s, std::to_string(used) + (used < 10 ? " " : ""), s.TimeUsedRow, s.TimeUsedColumn,
           s.TimeForeground, s.TimeBackground, 0);
      Show(s, std::to_string(s.MinutesLeft) + (s.MinutesLeft < 10 ? " " : ""), s.TimeLeftRow,
           s.TimeLeftColumn, s.TimeForeground, s.TimeBackground, 0);
    }
    if (s.MinutesLeft < 4 && !no_warn) s.TimeWarning = true;
  }

  ReturnTo(s, row, col, fg, bg);
}

void ShowTimeWarning(Session& s) {
  s.TimeWarning = false;
  if (!s.ShowTimeLeft) return;
  Show(s, "Warning ! ", 18, 44, 12, 0, 0);
  ShowHere(s, "\a", -1, -1);
  ShowHere(s, std::to_string(s.MinutesLeft), 15, -1);
  ShowHere(s, "\a", -1, -1);
  ShowHere(s, " Minutes Remaining", 12, -1);
  ShowHere(s, "\a", -1, -1);
  TimeDelay(s, 3.0, true);
  Show(s, std::string(30, ' '), 18, 44, 0, -1, 0);
}

void ToggleKeyBoard(Session& s) {
  s.CurrentProc = "ToggleKeyBoard";
  s.LocalKeyboard = !s.LocalKeyboard;
  const int fg = s.CurrentFg, bg = s.CurrentBg;
  const int row = s.screen.row(), col = s.screen.col();
  ShowStatusText(s, 24, 64, s.LocalKeyboard ? "KeyBrd" : "      ");
  ReturnTo(s, row, col, fg, bg);
}

void GetInput(Session& s, int row, int& col, int fg, int bg, int max_len, int char_set,
              int echo_mode) {
  std::string buffer;
  int count = 0;
  bool has_default = false;
  int default_len = 0;

  ChangeColor(s, fg, bg);
  if (!s.OutText.empty() && row > 0) {
    buffer = s.OutText;
    has_default = true;
    default_len = static_cast<int>(buffer.size());
    if (static_cast<int>(s.OutText.size()) < max_len) s.OutText.resize(max_len, ' ');
    ShowText(s, row, col, -1, -1, -1);
    count = default_len;
    col += default_len;
    s.screen.Locate(row, col);
    ShowText(s, row, col, fg, bg, 0);
  } else if (!s.OutText.empty()) {
    ShowText(s, row, col, -1, -1, -1);
  } else if (max_len >= 2) {
    Show(s, std::string(static_cast<size_t>(max_len), ' '), row, col, fg, bg, -1);
    ShowText(s, row, col, fg, bg, -1);
    s.screen.SetCursorVisible(true);
  }

  s.LastKeyTime = ClockSeconds(s);

  // Keys typed on the local keyboard before the question are dropped; the
  // sysop's keys among them still act.
  for (std::string key = s.env.console().ReadKey(); !key.empty();
       key = s.env.console().ReadKey()) {
    if (IsExtended(key)) SysopKey(s, ScanCode(key), false);
  }

  for (;;) {
    long idle = ClockSeconds(s) - s.LastKeyTime;
    if (idle < 0) idle += kDaySeconds;  // midnight passed while waiting
    if (!s.LocalMode && idle >= kInactivitySeconds) {
      Show(s, "", 1, 1, 16, 0, -1);
      Show(s, "No input in ", 1, 1, 15, -1, -1);
      ShowHere(s, "5", 4, -1);
      ShowHere(s, " minutes! ", 15, -1);
      s.ExitReason = kNoInputTimeOut;
      CloseDoor(s);
    }
    CheckCarrier(s);
    if (s.LocalMode && !s.PortOpen && platform::HangupReceived()) {
      // The sysop's terminal has gone: nobody is left to play this call.
      s.ExitReason = kCarrierDropped;
      CloseDoor(s);
    }
    CheckTime(s, false, false);
    if (s.TimeWarning) {
      const int saved_fg = s.CurrentFg, saved_bg = s.CurrentBg;
      ShowTimeWarning(s);
      s.CurrentFg = saved_fg;
      s.CurrentBg = saved_bg;
      s.OutText.clear();
      ShowTextHere(s, saved_fg, saved_bg);
    }

    s.KeyPressed.clear();
    std::string input = s.env.console().ReadKey();
    if (IsExtended(input)) {
      const char scan = ScanCode(input);
      SysopKey(s, scan, true);
      if (s.LocalMode) {
        if (const char* name = CursorKeyName(scan)) {
          s.KeyPressed = name;
          return;
        }
      }
      input.clear();
    }
    if (input.empty() && !s.LocalMode) input = SerialPort(s);

    if (input.empty()) {
      RefreshLocal(s);
      s.env.WaitForInput(IdleWait(s), s.LocalMode ? nullptr : s.line.get());
      continue;
    }

    s.LastKeyTime = ClockSeconds(s);
    const char c = input[0];
    if (max_len >= 2 && (c == 8 || c == 7)) {
      has_default = false;
      if (!buffer.empty()) {
        buffer.pop_back();
        --count;
        --col;
        s.screen.Print(s.LocalErase);
        SendToCaller(s, s.RemoteErase);
      }
      continue;
    }
    if (c == 13) {
      s.KeyPressed = max_len >= 2 ? buffer : std::string("\r");
      return;
    }
    if (!Accepted(char_set, c)) continue;
    if (max_len <= 1) {
      s.KeyPressed = input;
      return;
    }
    if (has_default) {
      Show(s, std::string(static_cast<size_t>(default_len), ' '), row, col - default_len, fg, bg,
           -1);
      col -= default_len;
      count -= default_len;
      buffer.clear();
      has_default = false;
      // The blanks left the caller's cursor behind them: bring both cursors
      // back to the start of the field, where the new text goes.
      ShowText(s, row, col, fg, bg, -1);
    }
    if (count >= max_len) continue;
    buffer.push_back(c);
    if (row > 0) s.screen.Locate(row, col);
    s.screen.SetCursorVisible(true);
    s.screen.Print(std::string(1, c));
    if (!s.LocalMode) {
      CheckCarrier(s);
      std::string echo(1, c);
      if (echo_mode == 1) {
        echo = "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H" + echo;
      }
      SendToCaller(s, echo);
    }
    ++count;
    ++col;
  }
}

void GetKey(Session& s, int char_set) {
  int col = -1;
  GetInput(s, -1, col, -1, -1, 1, char_set, 0);
}

}  // namespace door
