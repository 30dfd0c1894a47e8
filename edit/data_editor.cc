/*
 * Shows the player records and the champions' titles full screen and lets the user delete or
 * rename a player, reset one day or recompute the titles. RunEditor checks the terminal, then
 * hands control to Editor, whose Run loop draws the player list and passes keys on to the screens
 * for days, titles and renaming. Nothing is changed in memory first: after a question answered
 * with Y, a function of records makes the edit and returns a result. ShowOutcome displays that
 * result and loads the data again, so the next drawing starts from the files. The screens
 * therefore share one copy of the data, which is replaced after an outcome is shown.
 */
#include "edit/data_editor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "edit/listing.h"
#include "edit/rc_edit.h"
#include "formats/text.h"
#include "platform/run_error.h"
#include "records/champions.h"
#include "records/edits.h"
#include "records/names_in_play.h"
#include "records/players.h"
#include "setup/config_editor.h"
#include "setup/edit_field.h"
#include "setup/message_display.h"

namespace edit {

namespace {

using formats::Padded;
using platform::Key;
using platform::NamedKey;
using records::ChampRecord;
using records::EditOutcome;
using records::EditResult;
using records::PlayerRecord;

// Where things go: what the screen is about on rows 2-4, the players on
// rows 7-22, the days and the titles in two columns of 16 on rows 7-22.
constexpr int kInfoTop = 2;
constexpr int kListTop = 7, kListRows = 16;
constexpr int kGridTop = 7, kGridRows = 16;
// A cell of 38 fills columns 2-39 or 42-79, so the two columns never overlap.
constexpr int kLeftColumn = 2, kRightColumn = 42, kCellWidth = 38;
// The question and outcome boxes (rows 9-15, columns 12-69): their lines,
// the names they ask about, and the new name's field.
constexpr int kBoxText = 14, kBoxWidth = 55, kBoxName = 16;
constexpr int kNameRow = 13, kNameColumn = 25;

constexpr uint8_t kLineAttr = 0x07;     // grey on black
constexpr uint8_t kCurrentAttr = 0x4F;  // white on red, as the node table's current line
constexpr uint8_t kInfoAttr = 0x0F;     // white on black
constexpr uint8_t kNameAttr = 0x0E;     // yellow on black
constexpr uint8_t kRefusedAttr = 0x0C;  // light red on black
constexpr uint8_t kEditAttr = 31;       // white on blue, as rc_setup's field

// Writes straight into the screen's cells, without moving the cursor or changing the current
// colour. Text running past the right edge is dropped, not wrapped; row and column must start on
// the screen.
void Put(platform::TextScreen& screen, int row, int col, const std::string& text, uint8_t attr) {
  for (size_t k = 0; k < text.size(); ++k) {
    const int c = col + static_cast<int>(k);
    if (c > platform::TextScreen::kCols) break;
    screen.Set(row, c, platform::Cell{static_cast<uint8_t>(text[k]), attr});
  }
}

// `text` cut into lines of at most `width`, at blanks where it can be.
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > width) {
    // The search may find the blank just after a full line, at index `width`, so a word ending
    // exactly at the edge stays whole. With width 5, "abcde fg" gives "abcde" and "fg". Without a
    // usable blank the line is cut hard at `width`; a cut at 0 would add an empty line.
    size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = formats::Trim(rest.substr(cut));
  }
  if (!rest.empty()) lines.push_back(rest);
  return lines;
}

// Holds the loaded data and the place in the player list. References into players_ and champs_
// last only until the next Load, so the screens fetch them anew on each pass of their loops.
class Editor {
 public:
  Editor(door::Session& s, int hands_per_day)
      : s_(s), env_(s.env), screen_(s.screen), hands_per_day_(hands_per_day) {}

  void Run();

 private:
  void Load();
  bool InPlay(const PlayerRecord& p) const {
    return std::find(in_play_.begin(), in_play_.end(), p.Key()) != in_play_.end();
  }
  void ShowScreen(int entry) {
    screen_.SetCursorVisible(false);
    setup::ShowMessage(env_, screen_, entry, true);
  }
  void DrawPlayers();
  // Makes `to` the current player, held within the list, and scrolls just enough to show it: with
  // the top at 0, moving to 16 puts the top at 1. For an empty list `last` is -1, and the inner
  // max keeps the clamp's upper bound from falling below its lower one.
  void Move(int to) {
    const int last = static_cast<int>(players_.size()) - 1;
    current_ = std::clamp(to, 0, std::max(last, 0));
    if (current_ < top_) top_ = current_;
    if (current_ >= top_ + kListRows) top_ = current_ - kListRows + 1;
  }
  void Days(int record_no);
  void Champions();
  void Rename(int record_no);
  // Asks question `entry` with `lines` written into its box (from its second
  // line on); true for Y, false for N or Esc.
  bool Ask(int entry, const std::vector<std::string>& lines);
  void ShowOutcome(const EditResult& result);
  const ChampRecord& Champs() const { return *champs_; }

  door::Session& s_;
  platform::Env& env_;
  platform::TextScreen& screen_;
  int hands_per_day_;
  std::vector<PlayerRecord> players_;
  // Empty when there is no champions file; Champs() may be called only when it holds a record.
  std::optional<ChampRecord> champs_;
  std::vector<std::string> in_play_;
  int current_ = 0;  // the current player, 0-based
  int top_ = 0;      // the first one shown
};

void Editor::Load() {
  players_ = records::ReadPlayers(s_);
  champs_.reset();
  if (env_.Exists(records::ChampionsFile(s_))) champs_ = records::ReadChamps(s_);
  in_play_ = records::NamesInPlay(s_);
  // The list may have become shorter, so the old position is clamped again and the scrolling
  // follows it.
  Move(current_);
}

void Editor::DrawPlayers() {
  ShowScreen(kPlayersScreen);
  std::string month = champs_ ? MonthText(Champs()) : "";
  month += (month.empty() ? "" : ", ") + std::to_string(players_.size()) +
           (players_.size() == 1 ? " player" : " players");
  Put(screen_, kInfoTop + 1, kLeftColumn, records::PlayersFile(s_) + ": " + month, kInfoAttr);
  if (players_.empty()) setup::ShowMessage(env_, screen_, kNoPlayersNote, false);
  for (int row = 0; row < kListRows; ++row) {
    const int i = top_ + row;
    if (i >= static_cast<int>(players_.size())) break;
    const PlayerRecord& p = players_[static_cast<size_t>(i)];
    Put(screen_, kListTop + row, kLeftColumn, Padded(PlayerLine(p, i + 1, InPlay(p)), 78),
        i == current_ ? kCurrentAttr : kLineAttr);
  }
}

void Editor::Run() {
  Load();
  for (;;) {
    DrawPlayers();
    const Key key = setup::WaitKey(env_, screen_);
    const Key letter = key.Upper();
    if (key == Key::kEsc) break;
    if (letter == 'C') {
      Champions();
      continue;
    }
    // The keys below need a current player; with an empty list only C and Esc do anything.
    if (players_.empty()) continue;
    const int record_no = current_ + 1;
    if (key == NamedKey::kUp) {
      Move(current_ - 1);
    } else if (key == NamedKey::kDown) {
      Move(current_ + 1);
    } else if (key == NamedKey::kPageUp) {
      Move(current_ - kListRows);
    } else if (key == NamedKey::kPageDown) {
      Move(current_ + kListRows);
    } else if (key == NamedKey::kHome) {
      Move(0);
    } else if (key == NamedKey::kEnd) {
      Move(static_cast<int>(players_.size()) - 1);
    } else if (key == Key::kEnter) {
      Days(record_no);
    } else if (letter == 'R') {
      Rename(record_no);
    } else if (letter == 'D' || key == NamedKey::kDelete) {
      // A copy, so that the name asked about and the name deleted are the same and do not hang on
      // players_, which is replaced by Load.
      const PlayerRecord p = players_[static_cast<size_t>(current_)];
      if (Ask(kDeleteQuestion, {Shown(p.PlayerName) + ", record " + std::to_string(record_no) +
                                " of " + std::to_string(players_.size())}))
        ShowOutcome(records::DeletePlayer(s_, p.PlayerName));
    }
  }
  screen_.SetAttr(7);
  screen_.ClearWindow();
}

void Editor::Days(int record_no) {
  // Without a champions file the month is unknown, so all 31 days are offered.
  const int days = champs_ ? DaysOf(Champs()) : 31;
  const ChampRecord none;
  int day = 1;
  for (;;) {
    // A reset ends in Load, which may bring back a shorter list than the one this screen was
    // opened with.
    if (record_no > static_cast<int>(players_.size())) return;  // gone meanwhile
    const PlayerRecord& p = players_[static_cast<size_t>(record_no - 1)];
    const ChampRecord& c = champs_ ? Champs() : none;
    ShowScreen(kDaysScreen);
    const std::vector<std::string> summary = PlayerSummary(p, record_no, players_.size(), c);
    for (size_t i = 0; i < summary.size(); ++i)
      Put(screen_, kInfoTop + static_cast<int>(i), kLeftColumn, summary[i],
          i == 0 ? kNameAttr : kInfoAttr);
    for (int d = 1; d <= days; ++d) {
      const int col = d <= kGridRows ? kLeftColumn : kRightColumn;
      // Days 1-16 run down the left column and the rest down the right: day 16 lands on row 22,
      // day 17 on row 7 again.
      Put(screen_, kGridTop + (d - 1) % kGridRows, col,
          Padded(DayLine(p, record_no, c, d), kCellWidth), d == day ? kCurrentAttr : kLineAttr);
    }
    const Key key = setup::WaitKey(env_, screen_);
    if (key == Key::kEsc) return;
    if (key == NamedKey::kUp) {
      day = std::max(1, day - 1);
    } else if (key == NamedKey::kDown) {
      day = std::min(days, day + 1);
    } else if (key == NamedKey::kLeft && day > kGridRows) {
      // Left and Right keep the row and change the column, 16 days apart, and do nothing where no
      // such day exists. In a month of 31 days, Right goes from 15 to 31 but leaves 16 where it
      // is.
      day -= kGridRows;
    } else if (key == NamedKey::kRight && day + kGridRows <= days) {
      day += kGridRows;
    } else if (key == NamedKey::kHome) {
      day = 1;
    } else if (key == NamedKey::kEnd) {
      day = days;
    } else if (key.Upper() == 'D' || key == NamedKey::kDelete) {
      const std::string name = p.PlayerName;
      if (Ask(kResetQuestion, {"day " + std::to_string(day) + " of " + Shown(name)}))
        ShowOutcome(records::ResetDay(s_, name, day, hands_per_day_));
    }
  }
}

void Editor::Champions() {
  for (;;) {
    // Tested on every pass, since the Load after a recomputation may find the file gone.
    if (!champs_) {
      ShowOutcome({EditOutcome::kRefused,
                   "There are no game data here yet (no " + records::ChampionsFile(s_) + ")"});
      return;
    }
    const ChampRecord& c = Champs();
    // What the player file gives, for the marks.
    ChampRecord given = c;
    std::vector<int> days;
    for (int d = 1; d <= DaysOf(c); ++d) days.push_back(d);
    // Works on the copy, so the titles as loaded remain to be compared with it; this writes
    // nothing to the champions file by way of champs_.
    records::RetitleDays(given, players_, days);
    ShowScreen(kChampionsScreen);
    const std::vector<std::string> lines = ChampionLines(c);
    for (size_t i = 0; i < lines.size(); ++i)
      Put(screen_, kInfoTop + static_cast<int>(i), kLeftColumn, lines[i], kInfoAttr);
    for (int d : days) {
      // A title is marked when either its name or its score differs; names are compared in the
      // form they are shown in.
      const bool differs = Shown(given.DayChampName[d]) != Shown(c.DayChampName[d]) ||
                           given.DayChampScore[d] != c.DayChampScore[d];
      const int col = d <= kGridRows ? kLeftColumn : kRightColumn;
      Put(screen_, kGridTop + (d - 1) % kGridRows, col,
          Padded(TitleLine(c, d, differs), kCellWidth), differs ? kNameAttr : kLineAttr);
    }
    const Key key = setup::WaitKey(env_, screen_);
    if (key == Key::kEsc) return;
    if (key.Upper() == 'R' && Ask(kRecomputeQuestion, {}))
      ShowOutcome(records::RecomputeChamps(s_));
  }
}

void Editor::Rename(int record_no) {
  const std::string old_name = players_[static_cast<size_t>(record_no - 1)].PlayerName;
  setup::ShowMessage(env_, screen_, kNewNameBox, false);
  Put(screen_, 11, kBoxName, Shown(old_name), kNameAttr);
  std::string text = Padded(Shown(old_name), records::kNameSize);
  // Only Esc and Enter leave the field. After any other exit key it opens again with the text
  // typed so far.
  for (;;) {
    const setup::EditResult typed = setup::EditField(env_, screen_,
                                                     {.text = text,
                                                      .row = kNameRow,
                                                      .col = kNameColumn,
                                                      .capitals = true,
                                                      .numeric = false,
                                                      .normal_attr = kInfoAttr,
                                                      .edit_attr = kEditAttr});
    text = typed.text;
    if (typed.exit_key == Key::kEsc) return;  // nothing written
    if (typed.exit_key == Key::kEnter) break;
  }
  screen_.SetCursorVisible(false);
  const std::string new_name = formats::Trim(text);
  // The empty middle line leaves row 12 of the box alone, so the old name stands on row 11 and the
  // new one on row 13.
  if (Ask(kRenameQuestion, {Shown(old_name), "", Shown(new_name)}))
    ShowOutcome(records::RenamePlayer(s_, old_name, new_name));
}

bool Editor::Ask(int entry, const std::vector<std::string>& lines) {
  setup::ShowMessage(env_, screen_, entry, false);
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty()) Put(screen_, 11 + static_cast<int>(i), kBoxName, lines[i], kNameAttr);
  // Keys other than Y, N and Esc are ignored, so a stray one cannot answer the question.
  for (;;) {
    const Key key = setup::WaitFreshKey(env_, screen_).Upper();
    if (key == 'Y') return true;
    if (key == 'N' || key == Key::kEsc) return false;
  }
}

// Shows at most four lines of the text, on rows 10-13, a refusal in light red, and waits for a
// key. It then loads everything again, after a refusal too, so callers must not use earlier
// references into the data afterwards.
void Editor::ShowOutcome(const EditResult& result) {
  setup::ShowMessage(env_, screen_, kOutcomeBox, false);
  const std::vector<std::string> lines = Wrapped(result.text, kBoxWidth);
  for (size_t i = 0; i < lines.size() && i < 4; ++i)
    Put(screen_, 10 + static_cast<int>(i), kBoxText, lines[i],
        result.outcome == EditOutcome::kRefused ? kRefusedAttr : kInfoAttr);
  setup::WaitFreshKey(env_, screen_);
  Load();
}

}  // namespace

// Returns the exit status: 1 when the terminal will not do or a RunError stops the editor, the
// status carried by a ProgramEnd, otherwise 0. The terminal is tested before the editor draws
// anything.
int RunEditor(door::Session& s, int hands_per_day) {
  platform::Console& console = s.env.console();
  if (!console.HasTerminal()) {
    s.env.WriteError(kNoTerminalNotice);
    return 1;
  }
  if (console.SmallerThanScreen()) {
    s.env.WriteError(kTooSmallNotice);
    return 1;
  }
  int status = 0;
  try {
    Editor(s, hands_per_day).Run();
  } catch (const platform::ProgramEnd& end) {
    status = end.exit_status;
  } catch (const platform::RunError& e) {
    // The editor's screen is cleared before the error is written, and the common Paint below then
    // shows the cleared screen.
    s.screen.SetAttr(7);
    s.screen.ClearWindow();
    s.env.WriteError("rc_edit: " + Utf8(e.what()));
    status = 1;
  }
  console.Paint(s.screen);
  return status;
}

}  // namespace edit
