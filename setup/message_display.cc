/*
 * Draws one numbered entry of a message library into the cells of the text screen. ShowMessage
 * reads the entry, splits it into pieces and walks them in order, carrying a row, a column and a
 * colour that the codes change and the text runs use. The terminal itself is painted here only
 * when the library is missing; otherwise the entry appears with the caller's next paint.
 */
#include "setup/message_display.h"

#include <optional>

#include "formats/installation.h"
#include "formats/message_file.h"
#include "platform/run_error.h"

namespace setup {

namespace {

// Ends the setup program; the missing-library message stays on the screen.
[[noreturn]] void StopSetup(platform::Env& env, platform::TextScreen& screen) {
  env.console().Paint(screen);
  throw platform::ProgramEnd{1};
}

// Writes a run at (row, col) in `attr`, cut at column 80; nothing is written
// outside the screen (before the entry's first position code row and column
// are 0).
void PutRun(platform::TextScreen& screen, int row, int col, uint8_t attr,
            const std::string& run) {
  for (size_t k = 0; k < run.size(); ++k) {
    int c = col + static_cast<int>(k);
    if (row < 1 || row > platform::TextScreen::kRows || c > platform::TextScreen::kCols) break;
    // Cells left of column 1 are passed over one by one, so the rest of a run that starts there
    // still shows.
    if (c >= 1) screen.Set(row, c, platform::Cell{static_cast<uint8_t>(run[k]), attr});
  }
}

}  // namespace

void ShowMessage(platform::Env& env, platform::TextScreen& screen, int number, bool clear_first,
                 const std::string& library) {
  if (clear_first) {
    screen.SetAttr(7);
    screen.ClearWindow();
  }
  const std::string name = formats::BoardOrShippedFile(env, library);
  if (!env.Exists(name)) {
    screen.SetAttr(7);
    screen.ClearWindow();
    PutRun(screen, 1, 1, 7, library + " file does not exist and is needed to run.");
    StopSetup(env, screen);
  }
  std::optional<std::string> text;
  try {
    auto file = env.Open(name, platform::OpenMode::kRead, platform::Sharing::kNoLocks);
    text = formats::ReadEntryText(*file, number);
    file->Close();
  } catch (const platform::RunError&) {
    throw platform::ProgramEnd{1};
  }
  // Any clearing has already been done, so with clear_first an entry without text leaves a blank
  // screen.
  if (!text) return;

  int row = 0, col = 0;
  int fg = 0, bg = 0;
  uint8_t attr = 0;
  auto recompute = [&] {
    // Foregrounds 16-31 are colours 0-15 with the blink bit set: foreground 20 on background 4
    // gives 64 + 4 + 128 = 196.
    attr = static_cast<uint8_t>((bg % 8) * 16 + fg % 16 + (fg >= 16 && fg <= 31 ? 128 : 0));
  };
  for (const formats::EntryPiece& piece : formats::SplitEntryText(*text, false)) {
    using formats::EntryPiece;
    switch (piece.kind) {
      case EntryPiece::kText:
        PutRun(screen, row, col, attr, piece.text);
        col += static_cast<int>(piece.text.size());
        break;
      case EntryPiece::kForeground:
        fg = piece.value;
        recompute();
        break;
      case EntryPiece::kBackground:
        bg = piece.value;
        recompute();
        break;
      case EntryPiece::kSkip:
        // A skip writes blanks in the current colour, so it also erases what stood in those cells.
        PutRun(screen, row, col, attr, std::string(piece.value, ' '));
        col += piece.value;
        break;
      case EntryPiece::kPosition:
        row = piece.value;
        col = piece.value2;
        break;
      case EntryPiece::kEscape:
      case EntryPiece::kToken:
      case EntryPiece::kOpenToken:
        break;
    }
  }
}

}  // namespace setup
