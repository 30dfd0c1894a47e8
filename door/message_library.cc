#include "door/message_library.h"

#include <algorithm>

#include "door/output.h"
#include "formats/installation.h"
#include "formats/message_file.h"
#include "formats/text.h"
#include "platform/run_error.h"

namespace door {

namespace {

// Ends the display when the key last read is one of ValidKeys.
bool AbortRequested(const Session& s) {
  return s.term.AbortCheck && s.term.last_key.IsChar() &&
         s.term.ValidKeys.find(s.term.last_key.character()) != std::string::npos;
}

// Shows the text gathered so far, if any.
void Flush(Session& s, std::string& run) {
  if (run.empty()) return;
  ShowTextHere(s, run);
  run.clear();
}

// What a token's keyword shows.
enum class TokenValue {
  kNone,  // no keyword: the previous token's value
  kTitle,
  kVersion,
  kCopyright,
  kBBSType,
  kComment,
  kAdjustedMinutes,
  kSysopName,
  kBBSName,
  kShortName,
};

// The keywords in the order they are looked for in a token: the first one
// the token holds counts ("CONFIGSYSOP" before the "SYSOP" inside it).
struct TokenKeyword {
  const char* word;
  TokenValue value;
};
constexpr TokenKeyword kTokenKeywords[] = {
    {"GAMENAME", TokenValue::kTitle},
    {"VERSION", TokenValue::kVersion},
    {"COPYRIGHT", TokenValue::kCopyright},
    {"BBSTYPE", TokenValue::kBBSType},
    {"COMMENT", TokenValue::kComment},
    {"ADJ", TokenValue::kAdjustedMinutes},
    {"CONFIGSYSOP", TokenValue::kSysopName},
    {"CONFIGBBS", TokenValue::kBBSName},
    {"BBS", TokenValue::kBBSName},
    {"SYSOP", TokenValue::kSysopName},
    {"FN", TokenValue::kShortName},
};

TokenValue ValueOfToken(const std::string& token) {
  for (const TokenKeyword& k : kTokenKeywords)
    if (token.find(k.word) != std::string::npos) return k.value;
  return TokenValue::kNone;
}

// The field a token writes: its full width in blanks holding the value, from
// the first column or centred ("~"); "ADJ" gives exactly its digits.
std::string TokenField(const Session& s, const std::string& token, std::string& previous) {
  std::string value;
  switch (ValueOfToken(token)) {
    case TokenValue::kTitle: value = s.program.GameTitle; break;
    case TokenValue::kVersion: value = "Version " + s.program.Version; break;
    case TokenValue::kCopyright: value = s.program.Copyright; break;
    case TokenValue::kBBSType: value = s.settings.BBSType; break;
    case TokenValue::kComment: value = s.settings.Comment.substr(0, 50); break;
    case TokenValue::kAdjustedMinutes:
      previous = std::to_string(s.clock.AdjustedMinutes);
      return previous;  // exactly the digits, whatever the token's width
    case TokenValue::kSysopName: value = s.settings.SysopName; break;
    case TokenValue::kBBSName: value = s.settings.BBSName; break;
    case TokenValue::kShortName: value = s.program.short_name; break;
    case TokenValue::kNone: value = previous; break;
  }
  previous = value;
  const size_t width = token.size();
  std::string field(width, ' ');
  size_t start = 0;  // 0-based column in the field
  if (token.find('~') != std::string::npos) {
    long centred = (static_cast<long>(width) - static_cast<long>(value.size()) + 1) / 2;
    start = static_cast<size_t>(std::max(1L, centred) - 1);
  }
  if (start < width) field.replace(start, std::min(value.size(), width - start),
                                   value.substr(0, width - start));
  return field;
}

}  // namespace

void ShowMessage(Session& s, int number, bool clear_first, const std::string& extension) {
  if (clear_first) ShowText(s, "", 1, 1, kClearScreen, 0);
  std::string ext = formats::Trim(extension);
  if (ext.empty()) ext = "SLB";
  const std::string name = formats::BoardOrShippedFile(s.env, s.FileName("." + ext));
  std::optional<std::string> text = platform::WithShareRetries(s.RetryPolicy(), [&] {
    if (!s.env.Exists(name))
      throw platform::RunError(platform::kFileNotFound, name + ": not found");
    auto file = s.env.Open(name, platform::OpenMode::kRead, s.SharedReading());
    std::optional<std::string> t = formats::ReadEntryText(*file, number);
    file->Close();
    return t;
  });
  if (!text) return;  // a damaged index record: nothing of the entry is sound

  std::string run;       // text not shown yet
  std::string previous;  // the value of the entry's last token
  for (const formats::EntryPiece& piece : formats::SplitEntryText(*text, true)) {
    using formats::EntryPiece;
    if (piece.kind == EntryPiece::kText) {
      run += piece.text;
      continue;
    }
    Flush(s, run);
    // The test runs before a token too, so that a key read while the run
    // went out is not lost to the poll of the token's own output.
    if (AbortRequested(s)) return;
    switch (piece.kind) {
      case EntryPiece::kForeground:
        ChangeColor(s, piece.value, -1);
        break;
      case EntryPiece::kBackground:
        ChangeColor(s, -1, piece.value);
        break;
      case EntryPiece::kSkip:
        ShowTextHere(s, std::string(1, formats::kEscape) + "J" + std::to_string(piece.value));
        break;
      case EntryPiece::kPosition:
        ShowText(s, "", piece.value, piece.value2, -1, -1);
        break;
      case EntryPiece::kToken:
        ShowTextHere(s, TokenField(s, piece.text, previous));
        break;
      case EntryPiece::kEscape:     // dropped; the abort test has run
      case EntryPiece::kOpenToken:  // damaged: the rest is not shown
      case EntryPiece::kText:
        continue;
    }
    if (AbortRequested(s)) return;
  }
  // What the entry drew goes out with what follows it, at the next wait: a
  // screen drawn again over one the caller's terminal shows costs only what
  // changed.
  Flush(s, run);
}

}  // namespace door
