// Input, the session clock and the time limit. Every wait for the caller goes
// through GetInput (or GetKey), which also polices the line, the time limit
// and inactivity, and serves the sysop's keys.
#pragma once

#include <string>

#include "door/session.h"
#include "platform/key.h"

namespace door {

inline constexpr long kInactivitySeconds = 300;

// Which typed characters a field or a key question takes.
enum class CharSet {
  kAny = 0,
  kLettersDigits = 1,  // letters, digits and the blank
  kLetters = 2,        // letters and the blank
  kDigits = 3,
};

// One question to the caller: a key (width 1 or less) or a one-line field of
// `width` characters at (row, col).
struct Field {
  int row = -1;  // 0 or below: at the cursor
  int col = -1;
  int fg = -1;  // negative: unchanged
  int bg = -1;
  int width = 1;
  CharSet chars = CharSet::kAny;
  // The field's default text (row above 0), or a prompt printed at the cursor.
  std::string text;
  bool position_echo = false;  // each echoed character carries its cursor position
};

// Waits for the answer: for a field the text when Enter is pressed, for a
// key question the key ("\r" for Enter); or the name of a cursor key
// (Key::Name) that ended it: a caller's, or in a local session the sysop's.
// May end the session (time limit, inactivity, the line, F10).
std::string GetInput(Session& s, const Field& field);
// One key at the cursor, colours unchanged: a character of the set, Enter,
// or a cursor key as GetInput takes one.
platform::Key GetKey(Session& s, CharSet chars = CharSet::kAny);

// The next key waiting on the line, or no key: a character, or a cursor key
// that the caller's terminal sent as its escape sequence.
platform::Key SerialPort(Session& s);
// A key as a text: the character, or the name of a key without one.
std::string KeyText(platform::Key key);
// Discards waiting keys.
void FlushKeys(Session& s);
// Waits `seconds`; with key_ends, a key ends the wait and is returned (and
// kept in term.last_key). A dropped line ends the session within a second.
platform::Key TimeDelay(Session& s, double seconds, bool key_ends);
// A TimeDelay that lets the sysop read a note on the local screen: none at
// all when there is no sysop's terminal to read it on (a FOSSIL call, a
// door started without a terminal), so that the caller is not kept waiting.
platform::Key PauseForSysop(Session& s, double seconds, bool key_ends);

// Ends the session when the caller's line has dropped, or when a local
// session's terminal has gone or the program is asked to stop (a remote
// call's line reports that as a drop): called by every wait.
void WatchLine(Session& s);

// Starts the session clock with the caller's minutes; returns them as kept
// (at most 99).
int SetTimes(Session& s, int minutes);
// What a time check does beyond counting the clock down.
struct TimeCheck {
  bool force = false;    // redraw the time displays even when the minute is the same
  bool no_warn = false;  // raise no low-time warning
};
// Counts the time down and redraws the time displays.
void CheckTime(Session& s, TimeCheck check = {});
void ShowTimeWarning(Session& s);
void ToggleKeyBoard(Session& s);

// The session clock (see SessionClock) in seconds after midnight of the
// day it was started, with the fraction; started at the first reading when
// SetTimes has not run yet.
double SessionTimer(Session& s);
// The same rounded to whole seconds.
long ClockSeconds(Session& s);

}  // namespace door
