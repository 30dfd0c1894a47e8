#include "door/screen_files.h"

#include "door/input.h"
#include "door/message_library.h"
#include "door/output.h"
#include "platform/ansi_screen.h"

namespace door {

namespace {

constexpr char kClearScreen[] = "\x1b[2J";

bool IsKey(const std::string& key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}

}  // namespace

ScreenFileSplit SplitScreenFile(size_t length) {
  ScreenFileSplit split;
  split.piece = length / kScreenFilePieces;
  split.rest = length - kScreenFilePieces * split.piece;
  return split;
}

std::string ScreenFileBytes(std::string file) {
  if (!file.empty()) file.pop_back();
  size_t clear = file.find(kClearScreen);
  if (clear != std::string::npos) file.erase(clear, sizeof kClearScreen - 1);
  return file;
}

void DisplayAnsAsc(Session& s) {
  s.CurrentProc = "DisplayAnsAsc";
  std::string name;
  if (s.GraphicsMode == 1)
    name = s.FileName(".ANS");
  else if (s.GraphicsMode == 2)
    name = s.FileName(".ASC");
  else
    return;
  name = s.env.ResolveName(name);
  // An empty file has nothing to show: it is treated like a missing one.
  if (!s.env.Exists(name) || s.env.FileLength(name) <= 0) return;

  s.OutText.clear();
  ShowText(s, 1, 1, 16, 0, 0);
  std::string bytes = platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(name, platform::OpenMode::kRead,
                           s.settings.MultiNode ? platform::Sharing::kDenyNone
                                                : platform::Sharing::kNoLocks);
    std::string all = file->ReadAll();
    file->Close();
    return all;
  });
  bytes = ScreenFileBytes(std::move(bytes));

  platform::AnsiScreen local(s.screen);
  const ScreenFileSplit split = SplitScreenFile(bytes.size());
  for (int k = 0; k < kScreenFilePieces; ++k) {
    const std::string piece = bytes.substr(k * split.piece, split.piece);
    local.Write(piece);
    RefreshLocal(s);
    s.KeyPressed = s.env.console().ReadKey();
    if (!s.LocalMode) {
      CheckCarrier(s);
      s.KeyPressed = SerialPort(s);
      SendToCaller(s, piece);
    }
    if (IsKey(s.KeyPressed, 'S')) return;
  }
  if (split.rest > 0) {
    local.Write(bytes.substr(kScreenFilePieces * split.piece));
    RefreshLocal(s);
    if (!s.LocalMode) {
      CheckCarrier(s);
      SendToCaller(s, bytes.substr(kScreenFilePieces * split.piece));
    }
  }
  TimeDelay(s, 5.0, true);
  ScrollTen(s);
}

void ScrollTen(Session& s) {
  s.CurrentProc = "ScrollTen";
  // Rows 1-12 and 13-23, each cut into five bands of 16 columns; neighbouring
  // bands move in opposite directions (1 up, -1 down).
  for (int step = 0; step < 12; ++step) {
    for (int band = 0; band < 5; ++band) {
      int left = 1 + 16 * band;
      int top_dir = band % 2 == 0 ? -1 : 1;
      Scroll(s, 1, left, 12, left + 15, top_dir, 7);
      Scroll(s, 13, left, 23, left + 15, -top_dir, 7);
    }
    RefreshLocal(s);
    TimeDelay(s, 0.0075, false);
  }
}

void ViewHelp(Session& s, int pages, int first) {
  s.CurrentProc = "ViewHelp";
  s.ShowTimeLeft = false;
  ShowMessage(s, 18, true);
  for (int k = 1; k <= pages; ++k) {
    ShowMessage(s, first + k - 1, false);
    if (k == pages) break;
    ShowMessage(s, 19, false);
    GetKey(s, 0);
    if (IsKey(s.KeyPressed, 'A')) return;
    ClearLine(s, 4, 1, 21);
    ClearLine(s, 23, 1, 23);
  }
  ShowMessage(s, 20, false);
  GetKey(s, 0);
  ClearLine(s, 23, 26, 23);
}

}  // namespace door
