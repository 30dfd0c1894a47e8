// Editing one field of a form in place on the local screen: overwrite and
// insert mode, the cursor keys, and the keys that end the editing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/env.h"
#include "platform/key.h"
#include "platform/text_screen.h"

namespace setup {

// The exit status of a program the sysop ends with Ctrl-C, as the shell
// gives one that an interrupt ends.
inline constexpr int kInterruptedStatus = 130;

// Waits for the next key of the console, painting `screen` first. A console
// whose terminal has gone ends the program; so does Ctrl-C, wherever a key is
// waited for, with the screen cleared and the status kInterruptedStatus (the
// sysop's way out of any question).
platform::Key WaitKey(platform::Env& env, platform::TextScreen& screen);

// A field edited in place: its text (as long as the field is wide), where it
// is, what it takes, and its colours: `edit_attr` while it is edited and
// `normal_attr` afterwards.
struct Field {
  std::string text;
  int row = 1;
  int col = 1;
  bool capitals = false;  // letters typed go in as capitals
  bool numeric = false;   // only digits, "+", "-", ".", "E" and "e" are taken
  uint8_t normal_attr = 0;
  uint8_t edit_attr = 0;
};

struct EditResult {
  std::string text;  // taken from the screen, as wide as the field
  platform::Key exit_key;  // the key that ended the editing
};

// Edits the field; the cursor is shown while it is edited and left as it was
// found.
EditResult EditField(platform::Env& env, platform::TextScreen& screen, const Field& field);

}  // namespace setup
