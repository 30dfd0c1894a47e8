// Input, the session clock and the time limit. Every wait for the caller goes
// through GetInput, which also polices the line, the time limit and
// inactivity, and serves the sysop's keys.
#pragma once

#include <string>

#include "door/session.h"

namespace door {

inline constexpr long kInactivitySeconds = 300;

// With max_len 1 or less, waits for one key; otherwise edits a field of
// max_len characters at (row, col) and returns its text when Enter is
// pressed. The result is in s.KeyPressed. A non-empty s.OutText is the
// field's default (row above 0) or a prompt (row 0 or below).
void GetInput(Session& s, int row, int& col, int fg, int bg, int max_len, int char_set,
              int echo_mode);
// One key with GetInput at the cursor, colours unchanged.
void GetKey(Session& s, int char_set);

// The next character waiting on the line, or "".
std::string SerialPort(Session& s);
// Discards waiting keys.
void FlushKeys(Session& s);
// Waits `seconds`; with key_ends, a key ends the wait and stays in KeyPressed.
void TimeDelay(Session& s, double seconds, bool key_ends);

// Starts the session clock with the caller's minutes (at most 99).
void SetTimes(Session& s, int& minutes);
// Counts the time down and redraws the time displays.
void CheckTime(Session& s, bool force, bool no_warn);
void ShowTimeWarning(Session& s);
void ToggleKeyBoard(Session& s);

// The PC clock rounded to whole seconds after midnight.
long ClockSeconds(Session& s);

}  // namespace door
