/*
 * Reads single keys and edits one fixed-width value straight on the screen. EditField holds the
 * value in a string that stays exactly as wide as the field, repaints it after each change and
 * takes its keys from WaitKey, which paints the screen before waiting. A key with no use inside
 * the field, or a character typed into the last cell, ends the edit and goes back to the caller,
 * who decides where to move. Ctrl-C and a lost terminal leave by throwing platform::ProgramEnd, so
 * no result comes back then.
 */
#include "setup/edit_field.h"

#include <cctype>

#include "platform/run_error.h"

namespace setup {

namespace {

constexpr platform::Key kCtrlC = platform::Key::Char(3);
constexpr platform::Key kAltC = platform::Key::Char('C', platform::Key::kAlt);  // clears the field
constexpr platform::Key kAltR = platform::Key::Char('R', platform::Key::kAlt);  // restores it

bool NumericChar(unsigned char c) {
  return std::isdigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// Stops at the screen's last column, so a field running over the edge shows only the part that
// fits.
void Paint(platform::TextScreen& screen, int row, int col, const std::string& text,
           uint8_t attr) {
  for (size_t k = 0; k < text.size(); ++k) {
    int c = col + static_cast<int>(k);
    if (c > platform::TextScreen::kCols) break;
    screen.Set(row, c, platform::Cell{static_cast<uint8_t>(text[k]), attr});
  }
}

}  // namespace

platform::Key WaitKey(platform::Env& env, platform::TextScreen& screen) {
  platform::Console& console = env.console();
  console.Paint(screen);
  for (;;) {
    const platform::Key key = console.ReadKey();
    if (key == kCtrlC) {
      // The program ends as "N" in the save question ends it: the screen
      // cleared and nothing more written.
      screen.SetAttr(7);
      screen.ClearWindow();
      throw platform::ProgramEnd{kInterruptedStatus};
    }
    if (key) return key;
    // Checked only when no key was read, so keys still queued are delivered before a lost terminal
    // ends the program.
    if (console.TerminalLost() || !console.HasTerminal()) throw platform::ProgramEnd{1};
    env.WaitForInput(0.5, nullptr);
  }
}

EditResult EditField(platform::Env& env, platform::TextScreen& screen, const Field& field) {
  using platform::Key;
  using platform::NamedKey;
  const std::string& text = field.text;
  const int row = field.row, col = field.col;
  // The length of the text is the field's width, so callers pad it first. An empty text skips the
  // loop and returns with an empty exit key.
  const int width = static_cast<int>(text.size());
  const platform::CursorShape entry_shape = screen.cursor_shape();
  // The cursor is seen while the field is edited, also in the node table,
  // which hides it in its list.
  const bool entry_visible = screen.cursor_visible();
  screen.SetCursorVisible(true);
  // The cursor's shape carries the mode in: a block means insert. Ins switches it for this edit
  // alone, since the entry shape is put back at the end.
  bool insert = entry_shape == platform::CursorShape::kBlock;
  std::string value = text;
  int pos = 0;  // 0-based position of the cursor in the field
  auto show_mode = [&] {
    screen.SetCursorShape(insert ? platform::CursorShape::kBlock
                                 : platform::CursorShape::kUnderline);
  };
  show_mode();
  Paint(screen, row, col, value, field.edit_attr);

  Key exit_key;
  while (width > 0 && !exit_key) {
    screen.Locate(row, col + pos);
    const Key key = WaitKey(env, screen);
    // The cast keeps codes 128-255 from counting as negative where char is signed, so they are
    // taken as text too.
    if (key.IsChar() && static_cast<unsigned char>(key.character()) >= 32) {
      unsigned char c = static_cast<unsigned char>(key.character());
      if (field.numeric && !NumericChar(c)) continue;
      if (field.capitals) c = static_cast<unsigned char>(std::toupper(c));
      if (insert) {
        value.insert(value.begin() + pos, static_cast<char>(c));
        // Dropping the last character keeps the width: X typed at position 1 of "ABCD" gives
        // "AXBC", and the D is lost.
        value.pop_back();
      } else {
        value[pos] = static_cast<char>(c);
      }
      Paint(screen, row, col, value, field.edit_attr);
      if (pos == width - 1) {
        exit_key = key;
      } else {
        ++pos;
      }
      continue;
    }
    if (key == Key::kBackspace) {
      if (pos == 0) {
        exit_key = key;
      } else {
        --pos;
        value.erase(value.begin() + pos);
        value.push_back(' ');
        Paint(screen, row, col, value, field.edit_attr);
      }
    } else if (key == NamedKey::kDelete) {
      value.erase(value.begin() + pos);
      value.push_back(' ');
      Paint(screen, row, col, value, field.edit_attr);
    } else if (key == NamedKey::kLeft) {
      if (pos == 0) exit_key = key; else --pos;
    } else if (key == NamedKey::kRight) {
      if (pos == width - 1) exit_key = key; else ++pos;
    } else if (key == NamedKey::kHome) {
      pos = 0;
    } else if (key == NamedKey::kEnd) {
      size_t last = value.find_last_not_of(' ');
      // One past the last non-blank, but inside the field: "AB  " puts the cursor at 2, a full
      // "ABCD" at 3.
      if (last == std::string::npos) pos = 0;
      else pos = std::min(static_cast<int>(last) + 1, width - 1);
    } else if (key == NamedKey::kInsert) {
      insert = !insert;
      show_mode();
    } else if (key == kAltC) {
      value.assign(width, ' ');
      pos = 0;
      Paint(screen, row, col, value, field.edit_attr);
    } else if (key == kAltR) {
      value = text;
      Paint(screen, row, col, value, field.edit_attr);
    } else {
      exit_key = key;  // a control character, or another key without a character
    }
  }

  EditResult result;
  // Cells beyond the last column were not painted and cannot be read back, so such a field returns
  // a shorter text.
  for (int k = 0; k < width && col + k <= platform::TextScreen::kCols; ++k)
    result.text.push_back(static_cast<char>(screen.At(row, col + k).ch));
  result.exit_key = exit_key;
  Paint(screen, row, col, result.text, field.normal_attr);
  screen.SetCursorShape(entry_shape);
  screen.SetCursorVisible(entry_visible);
  return result;
}

}  // namespace setup
