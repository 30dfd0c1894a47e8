#include "setup/node_table_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/config_file.h"
#include "formats/message_file.h"
#include "platform/run_error.h"
#include "tests/setup/script_env.h"

namespace setup {
namespace {

using platform::Key;
using platform::NamedKey;
constexpr Key kEnter = Key::kEnter, kEsc = Key::kEsc;
constexpr Key kUp = NamedKey::kUp, kDown = NamedKey::kDown, kHome = NamedKey::kHome,
              kEnd = NamedKey::kEnd, kIns = NamedKey::kInsert, kRight = NamedKey::kRight;
constexpr Key kAltC = Key::Char('C', Key::kAlt);

class NodeTableTest : public ::testing::Test {
 protected:
  NodeTableTest() {
    std::vector<formats::LibraryEntry> entries;
    for (int n = 68; n <= 72; ++n)
      entries.push_back({n, "", std::string("\x1bP\x16\x05\x1b" "F\x07") + "E" +
                                    std::to_string(n)});
    env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary(entries);
    formats::CreateDoorInfo(env, "/bbs/");
    screen.Set(4, 8, platform::Cell{'F', 0x1E});  // the form under the editor
  }
  void Keys(const std::vector<Stroke>& keys) {
    for (const Stroke& k : keys) env.fake_console().Press(k.key);
  }
  void Type(const std::string& text) {
    for (char c : text) env.fake_console().Press(c);
  }
  // Runs the editor; false when it ran out of keys before Esc in the list.
  bool Run(const std::string& bbs_type = "GAP") {
    try {
      EditDoorInfo(env, screen, "/bbs/DOORINFO.DAT", bbs_type);
    } catch (const platform::ProgramEnd&) {
      return false;
    }
    return true;
  }
  // The node shown on a list row, and whether it is highlighted.
  std::string NodeOn(int row) { return screen.RowText(row).substr(11, 3); }
  bool Highlighted(int row) { return screen.At(row, 10).attr == 0x4F; }
  formats::NodeRecord Record(int node) {
    return formats::ReadNodeRecord(env, "/bbs/", node, platform::Sharing::kNoLocks);
  }

  ScriptEnv env;
  platform::TextScreen screen;
};

TEST_F(NodeTableTest, TheListLine) {
  EXPECT_FALSE(Run());
  EXPECT_EQ(screen.RowText(6).substr(9, 62),
            "  001 \xb3 03F8 \xb3  4  \xb3 " + std::string(40, ' ') + " ");
  EXPECT_TRUE(Highlighted(6));
  EXPECT_FALSE(Highlighted(7));
  EXPECT_EQ(NodeOn(15), "010");
  EXPECT_EQ(screen.RowText(22).substr(4, 3), "E69");
}

TEST_F(NodeTableTest, MovesHomeEndAndScroll) {
  struct Case {
    const char* name;
    std::vector<Stroke> keys;
    int highlight_row;
    std::string top, highlighted;
  } cases[] = {
      {"HomeOnOne", {kHome}, 6, "001", "001"},
      {"UpOnOne", {kUp}, 6, "001", "001"},
      {"EndOn250", {kEnd, kEnd}, 15, "241", "250"},
      {"DownOn250", {kEnd, kDown}, 15, "241", "250"},
      {"EndThenUp", {kEnd, kUp}, 14, "241", "249"},
      {"HomeAfterEnd", {kEnd, kHome}, 6, "001", "001"},
      {"ScrollAtTen", {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown}, 15,
       "002", "011"},
      {"ScrollUp", {kEnd, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp}, 6, "240", "240"},
      {"OtherKeysIgnored", {"x", kDown, "\t"}, 7, "001", "002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.fake_console().keys.clear();
    screen = platform::TextScreen();
    Keys(c.keys);
    EXPECT_FALSE(Run());
    EXPECT_EQ(NodeOn(6), c.top);
    EXPECT_EQ(NodeOn(c.highlight_row), c.highlighted);
    for (int row = 6; row <= 15; ++row) EXPECT_EQ(Highlighted(row), row == c.highlight_row);
  }
}

TEST_F(NodeTableTest, EscLeavesAndPutsTheFormBack) {
  Keys({kEsc});
  EXPECT_TRUE(Run());
  EXPECT_EQ(screen.At(4, 8), (platform::Cell{'F', 0x1E}));
  EXPECT_EQ(screen.RowText(6), std::string(80, ' '));
}

TEST_F(NodeTableTest, EditingTheThreeValues) {
  Keys({kDown, kEnter});
  Type("02f8");  // capitals; the last position goes on to the same value
  Keys({kEnter});  // to the interrupt line
  Type("x3");      // letters ignored
  Keys({kEnter});
  Type("/home/bbs/Node2");
  Keys({kEnter, kEsc});  // round to the port again, Esc: back to the list
  Keys({kEsc});
  EXPECT_TRUE(Run());
  formats::NodeRecord r = Record(2);
  EXPECT_EQ(r.port, "02F8");
  EXPECT_EQ(r.irq, "3 ");
  EXPECT_EQ(r.DirectoryTrimmed(), "/home/bbs/Node2/");
  EXPECT_EQ(Record(1).port, "03F8");
}

TEST_F(NodeTableTest, EscOnThePortWritesTheRecordBackAndKeepsTheHighlight) {
  env.FileText("/bbs/DOORINFO.DAT").replace(46 * 2, 4, "ab12");
  Keys({kDown, kDown, kIns, kEsc});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Record(3).port, "ab12");
  EXPECT_TRUE(Highlighted(8));
  EXPECT_EQ(screen.RowText(22).substr(4, 3), "E69");
}

TEST_F(NodeTableTest, DirectoryProposalAndTrailingSeparator) {
  struct Case {
    std::string type;
    std::vector<Stroke> keys;
    std::string stored;
  } cases[] = {
      {"PCBoard", {kEnter, kEnter, kEsc}, "/pcb/node3/"},
      {"Wildcat", {kEnter, kEnter, kEsc}, "/wc30/wcwork/node3/"},
      {"GAP", {kEnter, kEnter, kEsc}, ""},
      {"PCBoard", {kEnter, kEnter, kAltC, kEsc}, ""},  // Alt+C: blank stays blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    formats::CreateDoorInfo(env, "/bbs/");
    screen = platform::TextScreen();
    Keys({kDown, kDown, kEnter});
    Keys(c.keys);
    EXPECT_FALSE(Run(c.type));
    EXPECT_EQ(Record(3).DirectoryTrimmed(), c.stored);
  }
}

// A record the sysop leaves as it was is not written, whatever the keys that
// went through it.
TEST_F(NodeTableTest, LookingAndSteppingThroughANodeWritesNothing) {
  std::string& data = env.FileText("/bbs/DOORINFO.DAT");
  data.replace(46, 46, formats::NodeRecord{"ab12", "3", "/bbs/node2"}.Encode());
  const std::string before = data;
  struct Case {
    const char* name;
    std::vector<Stroke> keys;
  } cases[] = {
      {"LookAndLeave", {kDown, kEnd, kHome, kEsc}},
      {"EnterThroughAll", {kDown, kEnter, kEnter, kEnter, kEnter, kEsc, kEsc}},
      {"RightToTheNext", {kDown, kIns, kEnd, kRight, kUp, kEsc}},
      {"EscOnThePort", {kDown, kEnter, kEsc, kEsc}},
      {"TypedBackAsItWas", {kDown, kEnter, kEnter, "3", kEsc, kEsc}},
      {"ProposalRemovedAgain", {kDown, kDown, kEnter, kEnter, kEnter, kAltC, kDown, kEsc}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen = platform::TextScreen();
    Keys(c.keys);
    env.changes.clear();
    EXPECT_TRUE(Run("PCBoard"));
    EXPECT_EQ(env.changes["/bbs/DOORINFO.DAT"], 0);
    EXPECT_TRUE(env.FileText("/bbs/DOORINFO.DAT") == before);
  }
  // The list shows the record as the file holds it.
  screen = platform::TextScreen();
  EXPECT_FALSE(Run());
  EXPECT_EQ(screen.RowText(7).substr(9, 62),
            "  002 \xb3 ab12 \xb3  3  \xb3 /bbs/node2" + std::string(30, ' ') + " ");
}

// A file shorter than the table (one not made by rc_setup, or cut short) is
// shown with the default records where it ends, and stays as it is until a
// record is changed; only then is it completed, the record it cuts short
// kept as far as it goes.
TEST_F(NodeTableTest, AShortFileIsCompletedOnlyWhenARecordIsChanged) {
  std::string& data = env.FileText("/bbs/DOORINFO.DAT");
  data.replace(46, 46, formats::NodeRecord{"0001", "0", "/bbs/node2/"}.Encode());
  data.resize(46 * 2 + 14);  // node 3 cut short after its port, IRQ and 8 bytes
  data.replace(92 + 6, 8, "/srv/n3/");
  const std::string short_file = data;

  EXPECT_FALSE(Run());  // the list, left open
  EXPECT_EQ(screen.RowText(8).substr(9, 62),
            "  003 \xb3 03E8 \xb3  4  \xb3 /srv/n3/" + std::string(32, ' ') + " ");
  EXPECT_EQ(screen.RowText(9).substr(9, 62),
            "  004 \xb3 02E8 \xb3  3  \xb3 " + std::string(40, ' ') + " ");
  EXPECT_EQ(env.FileText("/bbs/DOORINFO.DAT"), short_file);

  Keys({kDown, kDown, kEnter, kEnter, kEnter, kEsc});  // node 3 stepped through
  Keys({kDown, kEnter, kEsc, kEsc});                     // node 4 too
  EXPECT_TRUE(Run());
  EXPECT_EQ(env.FileText("/bbs/DOORINFO.DAT"), short_file);

  Keys({kEnd, kEnter});
  Type("02f8");
  Keys({kEsc, kEsc});
  EXPECT_TRUE(Run());
  const std::string& done = env.FileText("/bbs/DOORINFO.DAT");
  ASSERT_EQ(done.size(), 11500u);
  EXPECT_EQ(done.substr(0, 92), short_file.substr(0, 92));
  EXPECT_EQ(done.substr(92, 46), (formats::NodeRecord{"03E8", "4 ", "/srv/n3/"}.Encode()));
  EXPECT_EQ(done.substr(46 * 3, 6), "02E83 ");
  EXPECT_EQ(done.substr(46 * 248, 6), "00000 ");
  EXPECT_EQ(done.substr(46 * 249, 6), "02F80 ");
}

}  // namespace
}  // namespace setup
