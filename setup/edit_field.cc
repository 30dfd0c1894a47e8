#include "setup/edit_field.h"

#include <cctype>

#include "platform/run_error.h"

namespace setup {

namespace {

bool NumericChar(unsigned char c) {
  return std::isdigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

void Paint(platform::TextScreen& screen, int row, int col, const std::string& text,
           uint8_t attr) {
  for (size_t k = 0; k < text.size(); ++k) {
    int c = col + static_cast<int>(k);
    if (c > platform::TextScreen::kCols) break;
    screen.Set(row, c, platform::Cell{static_cast<uint8_t>(text[k]), attr});
  }
}

}  // namespace

int KeyCode(const std::string& key) {
  if (key.empty()) return 0;
  if (key[0] == '\0') return key.size() > 1 ? -static_cast<unsigned char>(key[1]) : 0;
  return static_cast<unsigned char>(key[0]);
}

int WaitKey(platform::Env& env, platform::TextScreen& screen) {
  platform::Console& console = env.console();
  console.Paint(screen);
  for (;;) {
    std::string key = console.ReadKey();
    if (KeyCode(key) == kKeyCtrlC) {
      // The program ends as "N" in the save question ends it: the screen
      // cleared and nothing more written.
      screen.SetAttr(7);
      screen.ClearWindow();
      throw platform::ProgramEnd{kInterruptedStatus};
    }
    if (!key.empty()) return KeyCode(key);
    if (console.TerminalLost() || !console.HasTerminal()) throw platform::ProgramEnd{1};
    env.WaitForInput(0.5, nullptr);
  }
}

EditResult EditField(platform::Env& env, platform::TextScreen& screen, const std::string& text,
                     int row, int col, bool capitals, bool numeric, uint8_t normal_attr,
                     uint8_t edit_attr) {
  const int width = static_cast<int>(text.size());
  const platform::CursorShape entry_shape = screen.cursor_shape();
  // The cursor is seen while the field is edited, also in the node table,
  // which hides it in its list.
  const bool entry_visible = screen.cursor_visible();
  screen.SetCursorVisible(true);
  bool insert = entry_shape == platform::CursorShape::kBlock;
  std::string value = text;
  int pos = 0;  // 0-based position of the cursor in the field
  auto show_mode = [&] {
    screen.SetCursorShape(insert ? platform::CursorShape::kBlock
                                 : platform::CursorShape::kUnderline);
  };
  show_mode();
  Paint(screen, row, col, value, edit_attr);

  int exit_key = 0;
  while (width > 0 && exit_key == 0) {
    screen.Locate(row, col + pos);
    const int key = WaitKey(env, screen);
    if (key >= 32) {
      unsigned char c = static_cast<unsigned char>(key);
      if (numeric && !NumericChar(c)) continue;
      if (capitals) c = static_cast<unsigned char>(std::toupper(c));
      if (insert) {
        value.insert(value.begin() + pos, static_cast<char>(c));
        value.pop_back();
      } else {
        value[pos] = static_cast<char>(c);
      }
      Paint(screen, row, col, value, edit_attr);
      if (pos == width - 1) {
        exit_key = key;
      } else {
        ++pos;
      }
      continue;
    }
    switch (key) {
      case kKeyBackspace:
        if (pos == 0) {
          exit_key = key;
        } else {
          --pos;
          value.erase(value.begin() + pos);
          value.push_back(' ');
          Paint(screen, row, col, value, edit_attr);
        }
        break;
      case kKeyDel:
        value.erase(value.begin() + pos);
        value.push_back(' ');
        Paint(screen, row, col, value, edit_attr);
        break;
      case kKeyLeft:
        if (pos == 0) exit_key = key; else --pos;
        break;
      case kKeyRight:
        if (pos == width - 1) exit_key = key; else ++pos;
        break;
      case kKeyHome:
        pos = 0;
        break;
      case kKeyEnd: {
        size_t last = value.find_last_not_of(' ');
        if (last == std::string::npos) pos = 0;
        else pos = std::min(static_cast<int>(last) + 1, width - 1);
        break;
      }
      case kKeyIns:
        insert = !insert;
        show_mode();
        break;
      case kKeyAltC:
        value.assign(width, ' ');
        pos = 0;
        Paint(screen, row, col, value, edit_attr);
        break;
      case kKeyAltR:
        value = text;
        Paint(screen, row, col, value, edit_attr);
        break;
      default:
        exit_key = key;  // a control character, or a key without a character code
        break;
    }
  }

  EditResult result;
  for (int k = 0; k < width && col + k <= platform::TextScreen::kCols; ++k)
    result.text.push_back(static_cast<char>(screen.At(row, col + k).ch));
  result.exit_key = exit_key;
  Paint(screen, row, col, result.text, normal_attr);
  screen.SetCursorShape(entry_shape);
  screen.SetCursorVisible(entry_visible);
  return result;
}

}  // namespace setup
