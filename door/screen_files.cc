/*
 * Puts the title picture and the help pages on both screens. DisplayAnsAsc picks a file by
 * graphics mode, strips it with ScreenFileBytes, sends it in the pieces SplitScreenFile works out,
 * then waits and lets ScrollTen wipe the local screen. ViewHelp stands apart from that path and
 * draws message library entries.
 */
#include "door/screen_files.h"

#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "formats/installation.h"
#include "platform/ansi_screen.h"

namespace door {

namespace {

constexpr char kAnsiClearScreen[] = "\x1b[2J";
constexpr char kEndOfFile = 26;  // Ctrl-Z

}  // namespace

ScreenFileSplit SplitScreenFile(size_t length) {
  ScreenFileSplit split;
  // Integer division leaves 0 to 22 bytes over: 1000 bytes give 23 pieces of 43 and a rest of 11.
  // Below 23 bytes the pieces are empty and the rest holds everything.
  split.piece = length / kScreenFilePieces;
  split.rest = length - kScreenFilePieces * split.piece;
  return split;
}

std::string ScreenFileBytes(std::string file) {
  if (!file.empty() && file.back() == kEndOfFile) file.pop_back();
  size_t clear = file.find(kAnsiClearScreen);
  // The minus 1 leaves out the terminating NUL that sizeof counts.
  if (clear != std::string::npos) file.erase(clear, sizeof kAnsiClearScreen - 1);
  return file;
}

void DisplayAnsAsc(Session& s) {
  Proc proc(s, "DisplayAnsAsc");
  std::string name;
  if (s.term.graphics == GraphicsMode::kColour)
    name = s.FileName(".ANS");
  else if (s.term.graphics == GraphicsMode::kMono)
    name = s.FileName(".ASC");
  else
    return;
  name = formats::BoardOrShippedFile(s.env, name);
  // An empty file has nothing to show: it is treated like a missing one.
  if (!s.env.Exists(name) || s.env.FileLength(name) <= 0) return;

  ShowText(s, "", 1, 1, kClearScreen, 0);
  const std::string bytes = ScreenFileBytes(ReadDataFile(s, name));

  platform::AnsiScreen local(s.screen);
  const ScreenFileSplit split = SplitScreenFile(bytes.size());
  for (int k = 0; k < kScreenFilePieces; ++k) {
    const std::string piece = bytes.substr(k * split.piece, split.piece);
    local.Write(piece);
    RefreshLocal(s);
    platform::Key key = s.env.console().ReadKey();
    if (!s.caller.LocalMode) {
      // In a remote call this replaces the console's key, so only the caller's "S" counts.
      key = SerialPort(s);
      // Piece by piece, so that the line paces the picture and the caller's
      // "S" can still stop it.
      SendToCaller(s, piece);
      FlushOutput(s);
    }
    // Leaving here skips the wait and the wipe as well.
    if (key.Upper() == 'S') return;
  }
  if (split.rest > 0) {
    local.Write(bytes.substr(kScreenFilePieces * split.piece));
    RefreshLocal(s);
    SendToCaller(s, bytes.substr(kScreenFilePieces * split.piece));
  }
  TimeDelay(s, 5.0, true);
  ScrollTen(s);
}

void ScrollTen(Session& s) {
  Proc proc(s, "ScrollTen");
  // Rows 1-12 and 13-23, each cut into five bands of 16 columns; neighbouring
  // bands move in opposite directions (1 up, -1 down).
  for (int step = 0; step < 12; ++step) {
    for (int band = 0; band < 5; ++band) {
      int left = 1 + 16 * band;
      // Band 0 moves down above and up below, band 1 the reverse; 12 one-row steps empty even the
      // taller upper half.
      int top_dir = band % 2 == 0 ? -1 : 1;
      Scroll(s, 1, left, 12, left + 15, top_dir, 7);
      Scroll(s, 13, left, 23, left + 15, -top_dir, 7);
    }
    RefreshLocal(s);
    PauseForSysop(s, 0.0075, false);
  }
}

void ViewHelp(Session& s, int pages, int first) {
  Proc proc(s, "ViewHelp");
  const DoorMessages& m = s.program.messages;
  s.clock.ShowTimeLeft = false;
  ShowMessage(s, m.help_header, true);
  for (int k = 1; k <= pages; ++k) {
    ShowMessage(s, first + k - 1, false);
    if (k == pages) break;
    ShowMessage(s, m.help_more, false);
    if (GetKey(s).Upper() == 'A') return;
    // The header is drawn only once, so just the page's rows and the "more" line are blanked.
    ClearLine(s, 4, 1, 21);
    ClearLine(s, 23, 1, 23);
  }
  ShowMessage(s, m.help_end, false);
  GetKey(s);
  ClearLine(s, 23, 26, 23);
}

}  // namespace door
