/*
 * Shows the node table as a ten-row scrolling list and edits the chosen record in place.
 * EditDoorInfo saves the area under the list, draws the frame and help, and hands over to
 * NodeTable, whose Run moves the highlight and calls EditRecord. List rows are read from the file
 * each time they are drawn, so no copy of the table is kept in memory. A record being edited lives
 * in a local copy until EditRecord writes it, and only then does the list read it back.
 */
#include "setup/node_table_editor.h"

#include <memory>

#include "formats/config_file.h"
#include "formats/text.h"
#include "setup/config_editor.h"
#include "setup/edit_field.h"
#include "setup/message_display.h"

namespace setup {

namespace {

using formats::Padded;
using platform::Key;
using platform::NamedKey;

constexpr int kTopRow = 6, kBottomRow = 15;
constexpr int kListCol = 10, kListWidth = 62;
// These columns follow from ListLine: its port starts at offset 8, its interrupt line at 16 and
// its directory at 21, each counted from kListCol. Change them together.
constexpr int kPortCol = 18, kIrqCol = 26, kDirCol = 31;
constexpr uint8_t kListAttr = 0x07, kCurrentAttr = 0x4F;
constexpr char kBar = static_cast<char>(179);

// Builds exactly kListWidth characters, which DrawLine relies on when it indexes the line. Node 7
// shows as "007"; a number of more than three digits would make the padding count wrap round.
std::string ListLine(int node, const formats::NodeRecord& r) {
  std::string number = std::to_string(node);
  number.insert(0, 3 - number.size(), '0');
  return "  " + number + " " + kBar + " " + Padded(r.port, 4) + " " + kBar + "  " +
         Padded(r.irq, 2) + " " + kBar + " " + Padded(r.directory, 40) + " ";
}

// Holds the open file and the place in the list. The record on the top row is current_ - (row_ -
// kTopRow), so current_ and row_ must change together.
class NodeTable {
 public:
  // The board type is trimmed because EditRecord compares it exactly, letter case included.
  NodeTable(platform::Env& env, platform::TextScreen& screen, const std::string& file,
            const std::string& bbs_type)
      : env_(env), screen_(screen), bbs_type_(formats::Trim(bbs_type)) {
    file_ = env.Open(env.ResolveName(file), platform::OpenMode::kUpdate,
                     platform::Sharing::kNoLocks);
  }

  void Run();

 private:
  // A record the file does not hold reads as its default; one it cuts short
  // as far as it goes, filled with blanks.
  formats::NodeRecord Read(int node) {
    std::string bytes = file_->ReadAt(static_cast<int64_t>(node - 1) * formats::kNodeRecordSize,
                                      formats::kNodeRecordSize);
    if (bytes.empty()) return formats::DefaultNodeRecord(node);
    bytes.resize(formats::kNodeRecordSize, ' ');
    return {bytes.substr(0, 4), bytes.substr(4, 2), bytes.substr(6, 40)};
  }
  // A file shorter than the table is completed first, with the records as
  // they were shown.
  void Write(int node, const formats::NodeRecord& r) {
    Complete();
    file_->WriteAt(static_cast<int64_t>(node - 1) * formats::kNodeRecordSize, r.Encode());
  }
  void Complete() {
    const int64_t length = file_->Length();
    // Rounded up, so a record cut short counts as begun. With two and a half records on file this
    // is 3: half a record of blanks completes the third, and defaults follow from the fourth.
    // Bytes already there are not rewritten.
    const int64_t begun = (length + formats::kNodeRecordSize - 1) / formats::kNodeRecordSize;
    if (begun >= formats::kNodeRecordCount) return;
    std::string bytes(static_cast<size_t>(begun * formats::kNodeRecordSize - length), ' ');
    for (int64_t node = begun + 1; node <= formats::kNodeRecordCount; ++node)
      bytes += formats::DefaultNodeRecord(static_cast<int>(node)).Encode();
    file_->WriteAt(length, bytes);
  }
  void Draw(int node, int row, uint8_t attr) { DrawLine(node, Read(node), row, attr); }
  void DrawLine(int node, const formats::NodeRecord& r, int row, uint8_t attr) {
    const std::string line = ListLine(node, r);
    for (int k = 0; k < kListWidth; ++k)
      screen_.Set(row, kListCol + k, platform::Cell{static_cast<uint8_t>(line[k]), attr});
  }
  void DrawPage(int first) {
    for (int k = 0; k < 10; ++k) Draw(first + k, kTopRow + k, kListAttr);
  }
  void EditRecord();
  // Edits a value of the current record, on its row in the list's colours.
  EditResult Edit(Field field) {
    field.row = row_;
    field.normal_attr = kListAttr;
    field.edit_attr = kEditAttr;
    return EditField(env_, screen_, field);
  }

  platform::Env& env_;
  platform::TextScreen& screen_;
  std::string bbs_type_;
  std::unique_ptr<platform::File> file_;
  int current_ = 1;
  int row_ = kTopRow;
};

// Starts on node 1 and returns only on Esc; keys without a use here are ignored.
void NodeTable::Run() {
  DrawPage(1);
  Draw(1, kTopRow, kCurrentAttr);
  for (;;) {
    const Key key = WaitFreshKey(env_, screen_);
    if (key == Key::kEnter || key == NamedKey::kInsert) {
      EditRecord();
    } else if (key == NamedKey::kHome) {
      if (current_ != 1) {
        current_ = 1;
        row_ = kTopRow;
        DrawPage(1);
        Draw(current_, row_, kCurrentAttr);
      }
    } else if (key == NamedKey::kEnd) {
      if (current_ != formats::kNodeRecordCount) {
        current_ = formats::kNodeRecordCount;
        row_ = kBottomRow;
        // The last page starts nine records before the end, at node 241 of 250, which puts the
        // last node on kBottomRow.
        DrawPage(formats::kNodeRecordCount - 9);
        Draw(current_, row_, kCurrentAttr);
      }
    } else if (key == NamedKey::kUp) {
      if (current_ == 1) continue;
      Draw(current_, row_, kListAttr);  // one line highlighted, also after a scroll
      if (row_ > kTopRow) {
        --row_;
      } else {
        // At the top edge the rows move down by one and row_ stays; the draw below then fills the
        // freed row with the previous record.
        screen_.Scroll(kTopRow, kListCol, kBottomRow, kListCol + kListWidth - 1, -1, kListAttr);
      }
      Draw(--current_, row_, kCurrentAttr);
    } else if (key == NamedKey::kDown) {
      if (current_ == formats::kNodeRecordCount) continue;
      Draw(current_, row_, kListAttr);
      if (row_ < kBottomRow) {
        ++row_;
      } else {
        screen_.Scroll(kTopRow, kListCol, kBottomRow, kListCol + kListWidth - 1, 1, kListAttr);
      }
      Draw(++current_, row_, kCurrentAttr);
    } else if (key == Key::kEsc) {
      file_->Close();
      return;
    }
  }
}

// Cycles through port, interrupt line and directory, with help entries 70 to 72, until Esc, Up or
// Down. None of these keys cancels: what was changed by then is still written.
void NodeTable::EditRecord() {
  Draw(current_, row_, kListAttr);
  const formats::NodeRecord stored = Read(current_);
  formats::NodeRecord r = stored;
  int value = 1;
  for (;;) {
    ClearHelpBox(screen_);
    ShowMessage(env_, screen_, 69 + value, false);
    Key key;
    if (value == 1) {
      EditResult e = Edit({.text = Padded(r.port, 4), .col = kPortCol, .capitals = true});
      r.port = e.text;
      key = e.exit_key;
    } else if (value == 2) {
      EditResult e =
          Edit({.text = Padded(r.irq, 2), .col = kIrqCol, .capitals = true, .numeric = true});
      r.irq = e.text;
      key = e.exit_key;
    } else {
      // A proposal goes into the record at once and so differs from the stored value. Leaving the
      // field with it untouched is enough to have it saved.
      if (formats::Trim(r.directory).empty()) {
        const std::string node = std::to_string(current_);
        // The boards' own layouts of their node directories, in Linux form.
        if (bbs_type_ == "Wildcat") r.directory = "/wc30/wcwork/node" + node + "/";
        if (bbs_type_ == "PCBoard") r.directory = "/pcb/node" + node + "/";
      }
      // Kept for comparison with the edited text, to tell whether the sysop changed anything.
      const std::string shown = Padded(r.directory, 40);
      EditResult e = Edit({.text = shown, .col = kDirCol});
      // A directory left as the file holds it stays so (blanks and all); one
      // typed or proposed is stored trimmed and with its trailing separator.
      if (e.text != shown || r.directory != stored.directory) {
        std::string dir = formats::Trim(e.text);
        if (!dir.empty() && dir.back() != formats::kPathSeparator) dir += formats::kPathSeparator;
        r.directory = Padded(dir, 40);
      }
      key = e.exit_key;
    }
    // Drawn from the local copy, since Draw would read the file and show the old values.
    DrawLine(current_, r, row_, kListAttr);
    if (key == Key::kEnter || key == NamedKey::kRight) {
      // Runs 1, 2, 3 and back to 1. Any other key that ended the field, such as Left at its start,
      // opens the same value again.
      value = value % 3 + 1;
    } else if (key == Key::kEsc || key == NamedKey::kUp || key == NamedKey::kDown) {
      break;
    }
  }
  // Only a record the sysop changed is written.
  if (r.Encode() != stored.Encode()) Write(current_, r);
  Draw(current_, row_, kCurrentAttr);
  ClearHelpBox(screen_);
  ShowMessage(env_, screen_, 69, false);
}

}  // namespace

void EditDoorInfo(platform::Env& env, platform::TextScreen& screen, const std::string& file,
                  const std::string& bbs_type) {
  const platform::SavedArea area = screen.Save(3, 8, 19, 73);
  ShowMessage(env, screen, 68, false);
  ClearHelpBox(screen);
  ShowMessage(env, screen, 69, false);
  // The constructor opens the file, so a failure there is thrown past the Restore below.
  NodeTable(env, screen, file, bbs_type).Run();
  screen.Restore(area);
}

}  // namespace setup
