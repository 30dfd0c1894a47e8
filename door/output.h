// Terminal output and colour: every character the game shows passes through
// here, to the sysop's local screen and, unless the call is local, to the
// caller as ANSI sequences.
#pragma once

#include <string>

#include "door/session.h"

namespace door {

// Shows s.OutText at (row, col), or at the cursor when row is 0 or below,
// in fg on bg (negative: unchanged; fg 16 clears the screen). line_mode above
// 0 appends CR LF for the caller; locally 1 ends the line, 3 prints nothing.
// s.OutText is empty afterwards.
void ShowText(Session& s, int row, int col, int fg, int bg, int line_mode);
void ShowTextHere(Session& s, int fg, int bg);

// Sets the local colour and sends the matching ANSI codes.
void ChangeColor(Session& s, int fg, int bg);

// Blanks rows first_row..last_row from column col to the end, on both screens.
void ClearLine(Session& s, int first_row, int col, int last_row);

// Returns only while the line is up (or the call is local); otherwise ends
// the session with "Carrier Dropped".
void CheckCarrier(Session& s);

// Reads a local screen cell.
void Attribute(Session& s, int row, int col, int& fg, int& bg, int& attr, int& ch);

// The BIOS scroll of a local window (see TextScreen::Scroll).
void Scroll(Session& s, int top, int left, int bottom, int right, int lines, int attr);

// Shorthands: put `text` into OutText, then ShowText / ShowTextHere.
void Show(Session& s, std::string text, int row, int col, int fg, int bg, int line_mode);
void ShowHere(Session& s, std::string text, int fg, int bg);

// The local text window: rows 1-25 while the status lines are drawn, rows
// 1-23 during the rest of a session.
void WidenWindow(Session& s);
void NarrowWindow(Session& s);

// Prints on the sysop's status lines (rows 24 and 25), black on light grey;
// local only. The cursor is left behind the text.
void ShowStatusText(Session& s, int row, int col, const std::string& text);

// Puts the cursor back at (row, col) and the colours back to fg on bg, on
// both screens: the caller's cursor and colour follow the local ones again.
void ReturnTo(Session& s, int row, int col, int fg, int bg);

// Sets the local screen's colour only (nothing is sent).
void SetLocalColor(Session& s, int fg, int bg);

// Sends bytes to the caller unless the call is local.
void SendToCaller(Session& s, const std::string& bytes);

// Brings the sysop's terminal up to date (and sounds pending bells).
void RefreshLocal(Session& s);

}  // namespace door
