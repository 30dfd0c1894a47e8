// Terminal output and colour: every character the program shows passes
// through here, to the sysop's local screen and, unless the call is local, to
// the caller as ANSI sequences. What is meant for the caller is gathered and
// handed to the line in few writes (FlushOutput).
#pragma once

#include <string>
#include <string_view>

#include "door/session.h"

namespace door {

// What a piece of text does after it is shown.
enum class LineMode {
  kStay = 0,           // the cursor stays behind the text
  kNewLine = 1,        // a line end on both screens
  kRemoteNewLine = 2,  // a line end for the caller only
  kRemoteOnly = 3,     // nothing locally; the text and a line end for the caller
};

// The foreground that clears the screen (in the background given) instead of
// setting a colour.
inline constexpr int kClearScreen = 16;

// Shows `text` at (row, col), or at the cursor when row is 0 or below, in fg
// on bg (negative: unchanged; fg kClearScreen clears the screen first). ESC
// "J" and a number skips that many columns. While the abort test is on, looks
// for a key afterwards (term.last_key).
void ShowText(Session& s, const std::string& text, int row, int col, int fg, int bg,
              LineMode mode = LineMode::kStay);
// The same at the cursor.
void ShowTextHere(Session& s, const std::string& text, int fg = -1, int bg = -1);

// Sets the local colour and sends the matching ANSI codes.
void ChangeColor(Session& s, int fg, int bg);

// Blanks rows first_row..last_row from column col to the end, on both screens.
void ClearLine(Session& s, int first_row, int col, int last_row);

// Looks at the line: once the carrier is gone the session goes on locally
// (nothing more is sent) and the drop is remembered. True when the caller has
// gone, now or before. Ending the session is left to the next wait.
bool CheckCarrier(Session& s);

// A local screen cell.
struct CellColour {
  int fg, bg, attr, ch;
};
CellColour Attribute(Session& s, int row, int col);

// The BIOS scroll of a local window (see TextScreen::Scroll).
void Scroll(Session& s, int top, int left, int bottom, int right, int lines, int attr);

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
void SetLocalColour(Session& s, int fg, int bg);

// Queues bytes for the caller unless the call is local: what they draw
// goes out as the difference from what his terminal shows (CallerScreen).
void SendToCaller(Session& s, const std::string& bytes);
// Forgets the bytes queued for the caller.
void DropCallerOutput(Session& s);
// Appends what the caller's line carries for a text: its own bytes, or for a
// UTF-8 terminal every PC glyph in its UTF-8 form, the controls (IsControl)
// as they are.
void AppendLineBytes(const CallerLine& c, std::string_view text, std::string& out);
// Hands the queued bytes to the line.
void FlushOutput(Session& s);

// Brings the sysop's terminal up to date (and sounds pending bells).
void RefreshLocal(Session& s);

// The ANSI sequence that puts the caller's cursor at (row, col).
std::string CursorTo(int row, int col);

// Characters that move the cursor or sound instead of showing a glyph, on
// the local screen or on a terminal.
bool IsControl(int ch);

// Repaints an area of cells saved from the local screen (TextScreen::Save)
// on both screens: to the caller with the colour sent only where it changes
// and each row's cells as one piece.
void RestoreArea(Session& s, const platform::SavedArea& area);

}  // namespace door
