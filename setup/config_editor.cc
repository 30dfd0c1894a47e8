/*
 * Runs the full-screen form in which the sysop edits the configuration file. Editor::Run loads the
 * lines into memory, then loops: show the field's help, edit it, let Act check or complete the
 * value, and move on by the key that Act returns. An empty key from Act keeps the sysop on the
 * field. The configuration is written only from SaveQuestion, so until then the changes live in
 * the editor alone; a node table, however, is created or edited at once. The form is drawn into a
 * TextScreen, which the waiting helpers show on the console.
 */
#include "setup/config_editor.h"

#include "formats/text.h"
#include "platform/run_error.h"
#include "setup/edit_field.h"
#include "setup/message_display.h"

namespace setup {

// Indexed by field number less one and in field order, which is not the order on the screen: field
// 15, the last entry, sits on row 13, between field 11 on row 12 and field 12 on row 14.
// kFieldOrder has to agree with these rows.
const FormField kFormFields[formats::kAllConfigLines] = {
    {2, 40, false, false},  {3, 40, false, false},  {4, 1, true, false},
    {5, 1, true, false},    {6, 20, false, false},  {7, 12, true, false},
    {8, 40, false, false},  {9, 40, false, false},  {10, 50, false, false},
    {11, 20, true, false},  {12, 40, false, false}, {14, 2, false, true},
    {15, 2, false, true},   {16, 2, false, true},   {13, 40, false, false},
};

namespace {

using platform::Key;
using platform::NamedKey;

constexpr int kTicksPerTenSeconds = 182;  // the PC clock: 18.2 ticks a second
constexpr int kNoticeRow = 20, kNoticeCol = 16;
constexpr int kConfirmRow = 21, kConfirmCol = 27;
constexpr char kNotFound[] = " Configuration File Not Found, Editing New File ";
constexpr char kWriteFailed[] = " The configuration file could not be written ";
// The help of fields 1-14 is entry 51 + the field; field 15's is its own.
constexpr int kWebDirectoryHelp = 90;
constexpr int kNoSuchDirectory = 74;
// The fields from the top of the form down.
constexpr int kFieldOrder[formats::kAllConfigLines] = {1, 2,  3,  4,  5,  6,  7, 8,
                                                       9, 10, 11, 15, 12, 13, 14};

// Field 1 has entry 52 and field 14 has 65. By the same sum field 15 would get 66, which is the
// question ActDoorInfo asks.
int HelpEntry(int field) {
  return formats::ConfigLine{field} == formats::ConfigLine::kWebDirectory ? kWebDirectoryHelp
                                                                          : 51 + field;
}

// The field `step` places further down the form (up when negative), round
// from the last to the first.
int FieldAfter(int field, int step) {
  constexpr int count = formats::kAllConfigLines;
  // The search has no end test, so `field` must be one that kFieldOrder lists.
  int at = 0;
  while (kFieldOrder[at] != field) ++at;
  // In C++ the remainder of a negative number is negative, hence the second addition. Going up
  // from the top, (0 - 1) % 15 is -1, plus 15 is 14, the last place, field 14.
  return kFieldOrder[((at + step) % count + count) % count];
}

void Put(platform::TextScreen& screen, int row, int col, const std::string& text, uint8_t attr) {
  for (size_t k = 0; k < text.size(); ++k) {
    int c = col + static_cast<int>(k);
    // Text running past the right edge is cut, not wrapped.
    if (c > platform::TextScreen::kCols) break;
    screen.Set(row, c, platform::Cell{static_cast<uint8_t>(text[k]), attr});
  }
}

using formats::ConfigLine;

uint8_t FieldAttr(int field) {
  return ConfigLine{field} == ConfigLine::kDoorInfoPath ? kDoorInfoAttr : kValueAttr;
}

// What the field shows of `value`: filled with blanks to the width, or, when
// longer, cut with "»" in its last column.
std::string Shown(const std::string& value, int width) {
  // With a width of 20, a value of 20 characters is shown whole, and one of 21 as its first 19 and
  // the mark.
  if (static_cast<int>(value.size()) <= width) return value + std::string(width - value.size(), ' ');
  return value.substr(0, width - 1) + static_cast<char>(kMoreMark);
}

// Holds the form's values in lines_ for one run. Value returns a reference into them, so assigning
// to it is the edit; the screen follows only when ShowValue is called. The environment, screen and
// node table editor are held by reference and must outlive the object.
class Editor {
 public:
  Editor(platform::Env& env, platform::TextScreen& screen, const NodeTableEditor& node_table,
         const std::string& config_name)
      : env_(env), screen_(screen), node_table_(node_table), config_name_(config_name) {}

  void Run();

 private:
  std::string& Value(ConfigLine line) { return formats::LineOf(lines_, line); }
  std::string& Value(int field) { return Value(ConfigLine{field}); }
  void ShowValue(int field) {
    Put(screen_, kFormFields[field - 1].row, kFieldColumn,
        Shown(Value(field), kFormFields[field - 1].width), FieldAttr(field));
  }
  void ShowValue(ConfigLine line) { ShowValue(static_cast<int>(line)); }
  // Field actions; returns the exit key, or no key to stay on the field.
  platform::Key Act(int field, platform::Key key);
  platform::Key ActDoorInfo(platform::Key key);
  platform::Key ActWebDirectory(platform::Key key);
  // The save question; true when the program is to end.
  bool SaveQuestion();

  platform::Env& env_;
  platform::TextScreen& screen_;
  const NodeTableEditor& node_table_;
  std::string config_name_;
  formats::ConfigLines lines_;
};

void Editor::Run() {
  ShowMessage(env_, screen_, 51, true);
  formats::SetupConfig config = formats::ReadSetupConfig(env_, config_name_);
  lines_ = config.lines;
  if (config.found) {
    for (int field = 1; field <= formats::kAllConfigLines; ++field) ShowValue(field);
  } else {
    Put(screen_, kNoticeRow, kNoticeCol, kNotFound, 0x4F);
    WaitTicks(env_, screen_, 54);
    // The 48 blanks are the length of kNotFound.
    Put(screen_, kNoticeRow, kNoticeCol, std::string(48, ' '), kValueAttr);
  }

  int field = 1;
  for (;;) {
    ClearHelpBox(screen_);
    ShowMessage(env_, screen_, HelpEntry(field), false);
    const FormField& f = kFormFields[field - 1];
    // Kept for the comparison after editing: the field is given this padded or cut form, and only
    // a text that differs from it replaces the value.
    const std::string shown = Shown(Value(field), f.width);
    EditResult r = EditField(env_, screen_,
                             {.text = shown,
                              .row = f.row,
                              .col = kFieldColumn,
                              .capitals = f.capitals,
                              .numeric = f.numeric,
                              .normal_attr = FieldAttr(field),
                              .edit_attr = kEditAttr});
    // A long value the sysop left alone is kept whole.
    if (r.text != shown) Value(field) = r.text;
    platform::Key key = r.exit_key;
    // The field's action runs only for keys that would leave the field. With any other key, or
    // when Act returns none, no branch below applies and the same field is edited again.
    if (key == Key::kEnter || key == Key::kEsc || key == NamedKey::kUp || key == NamedKey::kDown)
      key = Act(field, key);
    if (key == Key::kEnter || key == NamedKey::kDown) {
      field = FieldAfter(field, 1);
    } else if (key == NamedKey::kUp) {
      field = FieldAfter(field, -1);
    } else if (key == Key::kEsc) {
      // A false answer returns to the field the sysop was on, with every value kept.
      if (SaveQuestion()) return;
    }
  }
}

platform::Key Editor::Act(int field, platform::Key key) {
  using enum ConfigLine;
  switch (ConfigLine{field}) {
    case kBBSType: {
      const formats::BoardType* board =
          formats::FindBoardType(formats::DecimalValue(formats::Trim(Value(kBBSType))));
      // A number that is no known board leaves the value as typed. A known one is replaced by the
      // board's name and fills in the drop file as well; the node variable is overwritten only if
      // the board has one of its own.
      if (board) {
        Value(kBBSType) = board->name;
        Value(kDropFileName) = board->drop_file;
        if (board->node_variable) Value(kNodeVariable) = board->node_variable;
        ShowValue(kBBSType);
        ShowValue(kDropFileName);
        ShowValue(kNodeVariable);
      }
      return key;
    }
    case kDropFileName: {
      const std::string& v = Value(kDropFileName);
      // A first character from 1 to 5 picks a standard name and replaces the whole value; anything
      // else is taken as a file name.
      if (!v.empty() && v[0] >= '1' && v[0] <= '5') {
        Value(kDropFileName) = formats::FindDropFileName(v[0] - '0');
        ShowValue(kDropFileName);
      }
      // Tests for a name beginning with DORINFO, after the digit has been replaced, so a name
      // picked by number brings up the notice too. The notice covers part of the form, hence the
      // area saved and restored.
      if (Value(kDropFileName).rfind("DORINFO", 0) == 0) {
        const platform::SavedArea area = screen_.Save(7, 41, 11, 77);
        ShowMessage(env_, screen_, 67, false);
        WaitFreshKey(env_, screen_);
        screen_.Restore(area);
      }
      return key;
    }
    case kTextBulletin: {
      std::string proposal =
          formats::ProposeAnsiBulletin(Value(kTextBulletin), Value(kAnsiBulletin));
      if (proposal != Value(kAnsiBulletin)) {
        Value(kAnsiBulletin) = proposal;
        ShowValue(kAnsiBulletin);
      }
      return key;
    }
    case kDoorInfoPath:
      return ActDoorInfo(key);
    case kWebDirectory:
      return ActWebDirectory(key);
    default:
      return key;
  }
}

platform::Key Editor::ActDoorInfo(platform::Key key) {
  using enum ConfigLine;
  // The value is brought to directory form first, because the file name is appended directly to it
  // below.
  Value(kDoorInfoPath) = DoorInfoDirectory(Value(kDoorInfoPath));
  ShowValue(kDoorInfoPath);
  const std::string dir = Value(kDoorInfoPath);
  // An existing node table counts in any letter case (doorinfo.dat).
  const std::string file = env_.ResolveName(dir + formats::kDoorInfoName);
  auto run_node_table = [&] {
    screen_.SetCursorVisible(false);
    // The node table editor is optional: with none given this does nothing.
    if (node_table_) node_table_(file, Value(kBBSType));
    screen_.SetCursorVisible(true);
  };
  if (env_.Exists(file)) {
    // With a table in place Enter opens it and stays on the field, while the arrows and Esc leave
    // without opening it.
    if (key != Key::kEnter) return key;
    run_node_table();
    return {};
  }
  // Without a node table the field is not left, but Esc, once the question
  // or the notice is answered, goes on to the save question: there is
  // always a way out.
  const Key next = key == Key::kEsc ? key : Key();
  const platform::SavedArea area = screen_.Save(13, 28, 17, 65);
  if (env_.DirectoryExists(dir)) {
    ShowMessage(env_, screen_, 66, false);
    Key answer;
    // Only Y or N ends this question; even Esc is passed over here and takes effect through `next`
    // afterwards.
    do {
      answer = WaitFreshKey(env_, screen_).Upper();
    } while (answer != 'Y' && answer != 'N');
    if (answer == 'Y') {
      formats::CreateDoorInfo(env_, dir);
      // The question is taken off the form before the node table editor starts.
      screen_.Restore(area);
      run_node_table();
      return next;
    }
  } else {
    ShowMessage(env_, screen_, kNoSuchDirectory, false);
    WaitFreshKey(env_, screen_);
  }
  screen_.Restore(area);
  // Reached after N and after the notice of a missing directory: the path is emptied, so no
  // directory without a node table stays in the form.
  Value(kDoorInfoPath).clear();
  ShowValue(kDoorInfoPath);
  return next;
}

platform::Key Editor::ActWebDirectory(platform::Key key) {
  using enum ConfigLine;
  // A reference into lines_, so trimming and clearing change the value that will be saved.
  std::string& dir = Value(kWebDirectory);
  dir = formats::Trim(dir);
  ShowValue(kWebDirectory);
  if (dir.empty() || env_.DirectoryExists(dir)) return key;
  // A directory that is not there would fail the end of every call: the
  // sysop types another, or leaves the field empty. Esc goes on to the save
  // question all the same.
  const platform::SavedArea area = screen_.Save(13, 28, 17, 65);
  ShowMessage(env_, screen_, kNoSuchDirectory, false);
  WaitFreshKey(env_, screen_);
  screen_.Restore(area);
  dir.clear();
  ShowValue(kWebDirectory);
  return key == Key::kEsc ? key : Key();
}

// True ends the program, with the file written or, after N, without; Esc goes back to the form and
// other keys are ignored.
bool Editor::SaveQuestion() {
  ClearHelpBox(screen_);
  ShowMessage(env_, screen_, 75, false);
  for (;;) {
    const Key key = WaitFreshKey(env_, screen_);
    if (key == Key::kEsc) return false;
    if (key == 'N' || key == 'n') {
      screen_.SetAttr(7);
      screen_.ClearWindow();
      return true;
    }
    if (key == 'Y' || key == 'y') break;
  }
  ClearHelpBox(screen_);
  ShowMessage(env_, screen_, 76, false);
  try {
    formats::WriteSetupConfig(env_, config_name_, lines_);
  } catch (const platform::RunError&) {
    // The failure is shown and false returned, so the form goes on with its values intact and the
    // sysop can try again.
    ClearHelpBox(screen_);
    Put(screen_, kNoticeRow, kNoticeCol, kWriteFailed, 0x4F);
    WaitTicks(env_, screen_, 54);
    // sizeof counts the terminating zero, so one less gives as many blanks as the notice has
    // characters.
    Put(screen_, kNoticeRow, kNoticeCol, std::string(sizeof kWriteFailed - 1, ' '), kValueAttr);
    return false;
  }
  Put(screen_, kConfirmRow, kConfirmCol, "Configuration file written.", 7);
  WaitTicks(env_, screen_, 54);
  ShowMessage(env_, screen_, 73, true);
  return true;
}

}  // namespace

void WaitTicks(platform::Env& env, platform::TextScreen& screen, int ticks) {
  // Painted before sleeping, or what was just put into the screen buffer would not be seen during
  // the pause. 54 ticks are 540 / 182, close to 3 seconds.
  env.console().Paint(screen);
  env.Sleep(ticks * 10.0 / kTicksPerTenSeconds);
}

platform::Key WaitFreshKey(platform::Env& env, platform::TextScreen& screen) {
  // Keys typed before the question appeared are thrown away, so that none of them answers it.
  while (env.console().ReadKey()) {
  }
  return WaitKey(env, screen);
}

void ClearHelpBox(platform::TextScreen& screen) {
  for (int row = 18; row <= 22; ++row)
    for (int col = 4; col <= 77; ++col) {
      platform::Cell cell = screen.At(row, col);
      // Only the character is blanked; the cell keeps its attribute, and so the box its colours.
      cell.ch = ' ';
      screen.Set(row, col, cell);
    }
}

std::string DoorInfoDirectory(const std::string& value) {
  std::string dir = formats::Trim(value);
  // The search runs on an upper-case copy, so the file name is found in any letter case; the
  // position is then used on the original, and everything from there on is cut.
  const size_t at = formats::Upper(dir).find(formats::kDoorInfoName);
  if (at != std::string::npos) dir.erase(at);
  // An empty value stays empty instead of becoming a lone separator.
  if (!dir.empty() && dir.back() != formats::kPathSeparator) dir += formats::kPathSeparator;
  return dir;
}

void EditConfiguration(platform::Env& env, platform::TextScreen& screen,
                       const NodeTableEditor& edit_node_table, const std::string& config_name) {
  Editor(env, screen, edit_node_table, config_name).Run();
}

}  // namespace setup
