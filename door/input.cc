#include "door/input.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "door/output.h"
#include "door/sysop.h"
#include "formats/text.h"
#include "platform/check.h"
#include "platform/cp437.h"

namespace door {

namespace {

using formats::FloorDiv;
using formats::kDaySeconds;
using formats::RoundHalfEven;

// Keys a caller may type ahead of the program before the rest is dropped.
constexpr int kTypeAhead = 128;

// The longest a wait sleeps before it looks at the line again.
constexpr double kLineCheckSeconds = 1.0;

bool Accepted(CharSet char_set, char typed) {
  char c = typed;
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const bool digit = c >= '0' && c <= '9';
  const bool letter = (c >= 'A' && c <= 'Z') || c == ' ';
  switch (char_set) {
    case CharSet::kLettersDigits:
      return digit || letter;
    case CharSet::kLetters:
      return letter;
    case CharSet::kDigits:
      return digit;
    case CharSet::kAny:
      break;
  }
  return true;
}

// The keys that a local session gets as they are, whatever the question.
bool IsCursorKey(platform::Key key) {
  using platform::NamedKey;
  for (NamedKey k : {NamedKey::kRight, NamedKey::kLeft, NamedKey::kUp, NamedKey::kDown,
                     NamedKey::kHome, NamedKey::kEnd, NamedKey::kPageUp, NamedKey::kPageDown,
                     NamedKey::kInsert, NamedKey::kDelete})
    if (key == k) return true;
  return false;
}

// A local key without a character as the door reads it: the key of its scan
// code with the letters a to z in capitals (so Ctrl-F7, scan code "d", is
// F10, "D"), or no key when the PC has none of that code.
platform::Key Reduced(platform::Key key) {
  int scan = key.ScanCode();
  if (scan >= 'a' && scan <= 'z') scan -= 'a' - 'A';
  return platform::Key::FromScanCode(scan);
}

// How long an idle pass may sleep: until the clock's next whole second, when
// the time checks have something new to look at.
double IdleWait(Session& s) {
  double t = SessionTimer(s);
  double wait = 1.0 - (t - std::floor(t)) + 0.001;
  return wait < 0.01 ? 0.01 : wait;
}

// Prints the number as BASIC does: a blank or minus sign, then the digits.
std::string SignedNumber(long n) {
  return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n);
}

// Starts the session clock at the wall clock's time now.
void StartClock(Session& s) {
  SessionClock& c = s.clock;
  c.wall_at_start = s.env.Timer();
  c.steady_at_start = s.env.Monotonic();
  c.started = true;
}

}  // namespace

double SessionTimer(Session& s) {
  SessionClock& c = s.clock;
  if (!c.started) StartClock(s);
  return c.wall_at_start + (s.env.Monotonic() - c.steady_at_start);
}

long ClockSeconds(Session& s) { return RoundHalfEven(SessionTimer(s)); }

namespace {

// How long the rest of a key sequence may take after its ESC.
constexpr double kSequenceWait = 0.05;

// The most bytes one read of the line passes over without finding a key:
// sequences dropped whole, malformed UTF-8, characters the PC has not got.
// A caller who floods the line with such noise costs the wait one pass per
// this many bytes, not one per sequence, and the wait still watches the
// line, the time and the sysop's keys between them.
constexpr int kNoisePerRead = 65536;

// Reads the line for one SerialPort$ and counts the bytes it takes. The
// line's waiting bytes are looked at in place, and only those used are taken
// from it, when the read ends or waits: the rest stay waiting on the line.
class LineReader {
 public:
  explicit LineReader(Session& s) : s_(s), c_(s.caller) {}
  ~LineReader() { Take(); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True once this read has taken as much as it may pass over.
  bool Spent() const { return taken_ >= kNoisePerRead; }

  // The next byte from the line, or -1; bytes read ahead come first.
  int Byte() {
    int b = -1;
    if (!c_.unread.empty()) {
      b = static_cast<unsigned char>(c_.unread.front());
      c_.unread.erase(0, 1);
    } else {
      if (used_ == seen_.size()) Look();
      if (used_ < seen_.size()) b = static_cast<unsigned char>(seen_[used_++]);
    }
    if (b >= 0) ++taken_;
    return b;
  }

  // The next character from the line, or -1. A UTF-8 caller's character
  // comes as its PC byte (TypedCp437); one without, and malformed bytes,
  // are dropped. A character whose bytes have not all come waits in the
  // decoder for the rest.
  int Character() {
    for (;;) {
      const int b = Byte();
      if (b < 0 || !c_.utf8_mode) return b;
      if (c_.utf8_in.Feed(static_cast<uint8_t>(b))) {
        if (std::optional<uint8_t> pc = platform::TypedCp437(c_.utf8_in.code_point()))
          return *pc;
      }
      if (Spent()) return -1;
    }
  }

  // The next byte within the short wait of a key sequence, or -1.
  int SequenceByte() {
    int b = Byte();
    if (b < 0 && c_.line) {
      Take();
      s_.env.WaitForInput(kSequenceWait, c_.line.get());
      b = Byte();
    }
    return b;
  }

 private:
  // Takes the bytes used from the line, and looks at what waits there now.
  void Look() {
    Take();
    if (platform::Line* line = c_.line.get()) seen_ = line->Peek();
  }
  // Takes the bytes used from the line; the view of it is let go.
  void Take() {
    if (used_ > 0 && c_.line) c_.line->Skip(used_);
    seen_ = {};
    used_ = 0;
  }

  Session& s_;
  CallerLine& c_;
  std::string_view seen_;  // the line's waiting bytes, looked at in place
  size_t used_ = 0;        // of them
  int taken_ = 0;
};

// The cursor key whose sequence ends in `final`, or no key.
platform::Key ArrowKey(int final) {
  switch (final) {
    case 'A': return platform::NamedKey::kUp;
    case 'B': return platform::NamedKey::kDown;
    case 'C': return platform::NamedKey::kRight;
    case 'D': return platform::NamedKey::kLeft;
    default: return {};
  }
}

}  // namespace

platform::Key SerialPort(Session& s) {
  Proc proc(s, "SerialPort$");
  LineReader in(s);
  for (;;) {
    const int b = in.Character();
    if (b < 0) return {};
    if (b != 27) return platform::Key::Char(static_cast<char>(b));
    // A caller's terminal sends its cursor keys as ESC "[" or ESC "O" and a
    // letter: they come as the local cursor keys come, and none of their
    // bytes is a key of its own. A lone ESC stays one.
    const int second = in.SequenceByte();
    if (second != '[' && second != 'O') {
      if (second >= 0) s.caller.unread.insert(s.caller.unread.begin(), static_cast<char>(second));
      return platform::Key::kEsc;
    }
    // The parameters of a longer sequence (ESC "[2~", ESC "[1;5C") are read
    // with it, and the sequence is dropped whole: the read goes on to the
    // next character.
    std::string params;
    int final = in.SequenceByte();
    while (second == '[' && final >= 0x20 && final <= 0x3F && params.size() < 16) {
      params += static_cast<char>(final);
      final = in.SequenceByte();
    }
    if (final >= 0x40 && final <= 0x7E) {
      if (params.empty())
        if (const platform::Key arrow = ArrowKey(final)) return arrow;
      if (in.Spent()) return {};
      continue;
    }
    // No sequence after all: the bytes are keys of their own.
    std::string back(1, static_cast<char>(second));
    back += params;
    if (final >= 0) back += static_cast<char>(final);
    s.caller.unread.insert(0, back);
    return platform::Key::kEsc;
  }
}

std::string KeyText(platform::Key key) {
  if (!key) return "";
  return key.IsChar() ? std::string(1, key.character()) : key.Name();
}

void WatchLine(Session& s) {
  if (CheckCarrier(s)) EndSession(ExitReason::kCarrierDropped);
  // The sysop's terminal has gone, or the program is asked to stop: a local
  // call ends as a remote one whose line drops.
  if (s.caller.LocalMode && !s.caller.PortOpen &&
      (s.env.console().TerminalLost() || s.env.StopRequested()))
    EndSession(ExitReason::kCarrierDropped);
}

namespace {

// A key from the sysop's keyboard or, in a remote session, from the line;
// the line's answer wins, as the door has always merged the two.
platform::Key ReadEitherKey(Session& s) {
  platform::Key key = s.env.console().ReadKey();
  if (!s.caller.LocalMode) key = SerialPort(s);
  return key;
}

platform::Line* WaitLine(Session& s) {
  return s.caller.LocalMode ? nullptr : s.caller.line.get();
}

// Discards what the caller has sent and the door has not taken yet: the
// bytes waiting on the line, those read ahead and a character begun. True
// when there was anything.
bool DropLineInput(Session& s) {
  CallerLine& c = s.caller;
  const bool any = !c.unread.empty() || c.utf8_in.Pending() || (c.line && c.line->DataWaiting());
  if (c.line) c.line->Purge();
  c.unread.clear();
  c.utf8_in.Reset();
  return any;
}

}  // namespace

void FlushKeys(Session& s) {
  for (;;) {
    WatchLine(s);
    const bool local_key = static_cast<bool>(s.env.console().ReadKey());
    // In a remote session what waits on the line goes at once, not a key
    // at a time, until the line has nothing more.
    if (s.caller.LocalMode ? !local_key : !DropLineInput(s)) return;
  }
}

platform::Key TimeDelay(Session& s, double seconds, bool key_ends) {
  Proc proc(s, "TimeDelay");
  if (key_ends) FlushKeys(s);
  FlushOutput(s);
  RefreshLocal(s);
  // Measured on a clock that does not wrap at midnight.
  const double end = s.env.Monotonic() + seconds;
  for (double now = s.env.Monotonic(); now < end; now = s.env.Monotonic()) {
    WatchLine(s);
    const double wait = std::min(end - now, kLineCheckSeconds);
    if (key_ends) {
      const platform::Key key = ReadEitherKey(s);
      if (key) {
        s.term.last_key = key;
        return key;
      }
      s.env.WaitForInput(wait, WaitLine(s));
    } else {
      s.env.Sleep(wait);
    }
  }
  return {};
}

platform::Key PauseForSysop(Session& s, double seconds, bool key_ends) {
  if (!s.env.console().HasTerminal()) return {};
  return TimeDelay(s, seconds, key_ends);
}

int SetTimes(Session& s, int minutes) {
  Proc proc(s, "SetTimes");
  SessionClock& c = s.clock;
  s.end.step = StartupStep::kTimeSet;
  if (minutes > 99) minutes = 99;
  StartClock(s);
  const double clock = SessionTimer(s);
  c.SecondsLeft = static_cast<long>(minutes) * 60 - 5;
  double to_midnight = kDaySeconds - clock - 5;
  long to_midnight_rounded = RoundHalfEven(to_midnight);
  if (s.settings.MultiNode && to_midnight_rounded < c.SecondsLeft) {
    c.AdjustedMinutes = RoundHalfEven(to_midnight / 60.0);
    c.SecondsLeft = to_midnight_rounded;
    c.EndTime = kDaySeconds - 5;
  } else {
    c.AdjustedMinutes = 0;
    c.EndTime = RoundHalfEven(clock + c.SecondsLeft);
  }
  c.StartTime = RoundHalfEven(clock);
  return minutes;
}

void CheckTime(Session& s, TimeCheck check) {
  SessionClock& c = s.clock;
  // Past midnight the session clock counts on above 86400: a single-node
  // session's end there is still ahead, and a multi-node session, whose time
  // ends five seconds before midnight, is out of time.
  const long now = ClockSeconds(s);
  c.SecondsLeft = c.EndTime - now;
  c.MinutesLeft = static_cast<int>(FloorDiv(c.SecondsLeft, 60));
  // A time that ran out during start-up ends the call as soon as the
  // program's own part has begun, not a minute later.
  if (c.SecondsLeft <= 0 && c.phase == SessionPhase::kProgram &&
      s.end.reason == ExitReason::kTimeLimit)
    EndSession(ExitReason::kTimeLimit);
  if (!check.force && c.MinutesLeft == c.LastShownMinutes) return;
  c.LastShownMinutes = c.MinutesLeft;

  if (c.SecondsLeft <= 0) {
    // During start-up the reason is only noted; the time limit ends the call
    // once the program's own part has begun.
    s.end.reason = ExitReason::kTimeLimit;
    if (c.phase == SessionPhase::kProgram) EndSession(ExitReason::kTimeLimit);
  }

  const int fg = s.term.CurrentFg, bg = s.term.CurrentBg;
  const int row = s.screen.row(), col = s.screen.col();
  std::string minutes = SignedNumber(c.MinutesLeft);
  minutes.resize(4, ' ');
  ShowStatusText(s, 24, 77, minutes);

  if (c.ShowTimeLeft) {
    const TimeCounters& at = s.program.counters;
    if (c.phase == SessionPhase::kProgram && at.TimeUsedRow != 0) {
      long used = RoundHalfEven((now - c.StartTime) / 60.0);
      ShowText(s, std::to_string(used) + (used < 10 ? " " : ""), at.TimeUsedRow, at.TimeUsedColumn,
               at.TimeForeground, at.TimeBackground);
      ShowText(s, std::to_string(c.MinutesLeft) + (c.MinutesLeft < 10 ? " " : ""), at.TimeLeftRow,
               at.TimeLeftColumn, at.TimeForeground, at.TimeBackground);
    }
    if (c.MinutesLeft < 4 && !check.no_warn) c.TimeWarning = true;
  }

  ReturnTo(s, row, col, fg, bg);
}

void ShowTimeWarning(Session& s) {
  s.clock.TimeWarning = false;
  if (!s.clock.ShowTimeLeft) return;
  ShowText(s, "Warning ! ", 18, 44, 12, 0);
  ShowTextHere(s, "\a");
  ShowTextHere(s, std::to_string(s.clock.MinutesLeft), 15, -1);
  ShowTextHere(s, "\a");
  ShowTextHere(s, " Minutes Remaining", 12, -1);
  ShowTextHere(s, "\a");
  TimeDelay(s, 3.0, true);
  ShowText(s, std::string(30, ' '), 18, 44, 0, -1);
}

void ToggleKeyBoard(Session& s) {
  Proc proc(s, "ToggleKeyBoard");
  s.term.LocalKeyboard = !s.term.LocalKeyboard;
  const int fg = s.term.CurrentFg, bg = s.term.CurrentBg;
  const int row = s.screen.row(), col = s.screen.col();
  ShowStatusText(s, 24, 64, s.term.LocalKeyboard ? "KeyBrd" : "      ");
  ReturnTo(s, row, col, fg, bg);
}

namespace {

// One pass of the policing of a wait: inactivity, the line, the time.
void PoliceWait(Session& s) {
  const long idle = ClockSeconds(s) - s.clock.LastKeyTime;
  if (!s.caller.LocalMode && idle >= kInactivitySeconds) {
    ShowText(s, "", 1, 1, kClearScreen, 0);
    ShowText(s, "No input in ", 1, 1, 15, -1);
    ShowTextHere(s, "5", 4, -1);
    ShowTextHere(s, " minutes! ", 15, -1);
    EndSession(ExitReason::kNoInputTimeOut);
  }
  WatchLine(s);
  CheckTime(s);
  if (s.clock.TimeWarning) {
    const int saved_fg = s.term.CurrentFg, saved_bg = s.term.CurrentBg;
    ShowTimeWarning(s);
    s.term.CurrentFg = saved_fg;
    s.term.CurrentBg = saved_bg;
    ShowTextHere(s, "", saved_fg, saved_bg);
  }
}

// Waits for the next key, policing the wait and serving the sysop's keys.
// Of the local keys without a character only the cursor keys of a local
// session come back.
platform::Key WaitForKey(Session& s) {
  for (;;) {
    PoliceWait(s);
    platform::Key input = s.env.console().ReadKey();
    if (input && !input.IsChar()) {
      const platform::Key key = Reduced(input);
      SysopKey(s, key, true);
      if (s.caller.LocalMode && IsCursorKey(key)) return key;
      input = {};
    }
    if (!input && !s.caller.LocalMode) {
      input = SerialPort(s);
      // A caller flooding the line (a key held down, a pasted text) gets
      // answers to what he types now, not a backlog played back for minutes
      // after he stops: beyond a screenful of keys read without a pause,
      // what is waiting is dropped.
      if (input && ++s.caller.keys_without_pause > kTypeAhead) {
        s.caller.keys_without_pause = 0;
        DropLineInput(s);
      }
    }
    if (input) {
      s.clock.LastKeyTime = ClockSeconds(s);
      return input;
    }
    s.caller.keys_without_pause = 0;
    FlushOutput(s);
    RefreshLocal(s);
    s.env.WaitForInput(IdleWait(s), WaitLine(s));
  }
}

// A field being edited: the text typed so far and where the cursor is.
struct FieldEdit {
  const Field& field;
  std::string buffer;
  int col;
  bool has_default = false;
  int default_len = 0;
};

// Draws the field's default, the prompt or the blank field.
void PresentField(Session& s, FieldEdit& e) {
  const Field& f = e.field;
  ChangeColor(s, f.fg, f.bg);
  if (!f.text.empty() && f.row > 0) {
    e.buffer = f.text;
    e.has_default = true;
    e.default_len = static_cast<int>(f.text.size());
    std::string shown = f.text;
    if (static_cast<int>(shown.size()) < f.width) shown.resize(static_cast<size_t>(f.width), ' ');
    ShowText(s, shown, f.row, e.col, -1, -1);
    e.col += e.default_len;
    s.screen.Locate(f.row, e.col);
    ShowText(s, "", f.row, e.col, f.fg, f.bg);
  } else if (!f.text.empty()) {
    ShowText(s, f.text, f.row, e.col, -1, -1);
  } else if (f.width >= 2) {
    ShowText(s, std::string(static_cast<size_t>(f.width), ' '), f.row, e.col, f.fg, f.bg);
    ShowText(s, "", f.row, e.col, f.fg, f.bg);
    s.screen.SetCursorVisible(true);
  }
}

void Erase(Session& s, FieldEdit& e) {
  e.has_default = false;
  if (e.buffer.empty()) return;
  e.buffer.pop_back();
  --e.col;
  s.screen.Print(s.term.LocalErase);
  SendToCaller(s, s.term.RemoteErase);
}

void Type(Session& s, FieldEdit& e, char c) {
  const Field& f = e.field;
  if (e.has_default) {
    // Typing replaces the default: blank it, and bring both cursors back to
    // the start of the field, where the new text goes.
    ShowText(s, std::string(static_cast<size_t>(e.default_len), ' '), f.row,
             e.col - e.default_len, f.fg, f.bg);
    e.col -= e.default_len;
    e.buffer.clear();
    e.has_default = false;
    ShowText(s, "", f.row, e.col, f.fg, f.bg);
  }
  if (static_cast<int>(e.buffer.size()) >= f.width) return;
  e.buffer.push_back(c);
  if (f.row > 0) s.screen.Locate(f.row, e.col);
  s.screen.SetCursorVisible(true);
  s.screen.Print(std::string(1, c));
  std::string echo(1, c);
  if (f.position_echo) echo = CursorTo(f.row, e.col) + echo;
  SendToCaller(s, echo);
  ++e.col;
}

// What ended a question: Enter, the key typed (a key question), or a cursor
// key; and the text of a field that Enter ended.
struct Answer {
  platform::Key key;
  std::string text;
};

Answer Ask(Session& s, const Field& field) {
  FieldEdit e{field, "", field.col};
  PresentField(s, e);
  s.clock.LastKeyTime = ClockSeconds(s);

  // Keys typed on the local keyboard before the question are dropped; the
  // sysop's keys among them still act.
  for (platform::Key key = s.env.console().ReadKey(); key; key = s.env.console().ReadKey()) {
    if (!key.IsChar()) SysopKey(s, Reduced(key), false);
  }

  for (;;) {
    const platform::Key input = WaitForKey(s);
    RIDGE_DCHECK(static_cast<bool>(input));  // WaitForKey returns with a key only
    if (!input.IsChar()) return {input, ""};  // a cursor key
    const char c = input.character();
    if (field.width >= 2 && (c == 8 || c == 7)) {
      Erase(s, e);
      continue;
    }
    if (c == 13) return {input, e.buffer};
    if (!Accepted(field.chars, c)) continue;
    if (field.width <= 1) return {input, ""};
    Type(s, e, c);
  }
}

}  // namespace

std::string GetInput(Session& s, const Field& field) {
  const Answer answer = Ask(s, field);
  // A field gives its text, unless a cursor key ended it.
  if (field.width >= 2 && answer.key == platform::Key::kEnter) return answer.text;
  return KeyText(answer.key);
}

platform::Key GetKey(Session& s, CharSet chars) {
  Field key;
  key.chars = chars;
  return Ask(s, key).key;
}

}  // namespace door
