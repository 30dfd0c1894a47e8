// Editing one field of a form in place on the local screen: overwrite and
// insert mode, the cursor keys, and the keys that end the editing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/env.h"
#include "platform/text_screen.h"

namespace setup {

// Key codes as the setup program reads them: a character's code, or the
// negated scan code of a key without one.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyUp = -72;
inline constexpr int kKeyDown = -80;
inline constexpr int kKeyLeft = -75;
inline constexpr int kKeyRight = -77;
inline constexpr int kKeyHome = -71;
inline constexpr int kKeyEnd = -79;
inline constexpr int kKeyIns = -82;
inline constexpr int kKeyDel = -83;
inline constexpr int kKeyAltC = -46;
inline constexpr int kKeyAltR = -19;
inline constexpr int kKeyCtrlC = 3;

// The exit status of a program the sysop ends with Ctrl-C, as the shell
// gives one that an interrupt ends.
inline constexpr int kInterruptedStatus = 130;

// The code of a key as the console gives it ("c" or "\0" + scan code).
int KeyCode(const std::string& key);

// Waits for the next key of the console, painting `screen` first; returns
// its code. A console whose terminal has gone ends the program; so does
// Ctrl-C, wherever a key is waited for, with the screen cleared and the
// status kInterruptedStatus (the sysop's way out of any question).
int WaitKey(platform::Env& env, platform::TextScreen& screen);

struct EditResult {
  std::string text;  // taken from the screen, as wide as the field
  int exit_key = 0;
};

// Edits `text` (its length is the field's width) at row, col. The field is
// painted in `edit_attr` while it is edited and in `normal_attr` afterwards;
// the cursor is shown while it is edited and left as it was found.
EditResult EditField(platform::Env& env, platform::TextScreen& screen, const std::string& text,
                     int row, int col, bool capitals, bool numeric, uint8_t normal_attr,
                     uint8_t edit_attr);

}  // namespace setup
