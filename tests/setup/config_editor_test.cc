#include "setup/config_editor.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "formats/message_file.h"
#include "platform/fake_env.h"
#include "platform/run_error.h"
#include "setup/edit_field.h"
#include "setup/rc_setup.h"
#include "tests/setup/script_env.h"

namespace setup {
namespace {

using platform::Key;
constexpr Key kEnter = Key::kEnter, kEsc = Key::kEsc;
constexpr Key kUp = platform::NamedKey::kUp, kDown = platform::NamedKey::kDown;

// An entry that writes "E<number>" at (row, col) in grey.
formats::LibraryEntry Marker(int number, int row, int col) {
  return {number, "",
          std::string("\x1bP") + static_cast<char>(row) + static_cast<char>(col) + "\x1b" "F\x07" +
              "E" + std::to_string(number)};
}

std::string Cfg(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

class ConfigEditorTest : public ::testing::Test {
 protected:
  ConfigEditorTest() {
    std::vector<formats::LibraryEntry> entries;
    for (int n = 51; n <= 76; ++n) entries.push_back(Marker(n, 18, 5));
    entries[66 - 51] = Marker(66, 13, 28);
    entries[74 - 51] = Marker(74, 13, 28);
    entries[67 - 51] = Marker(67, 7, 41);
    entries[51 - 51] = Marker(51, 1, 1);
    entries[73 - 51] = Marker(73, 1, 1);
    entries.push_back(Marker(90, 18, 5));
    env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary(entries);
  }
  void Keys(const std::vector<Stroke>& keys) {
    for (const Stroke& k : keys) env.fake_console().Press(k.key);
  }
  void Type(const std::string& text) {
    for (char c : text) env.fake_console().Press(c);
  }
  // Runs the editor to its end; false when it ran out of keys first (or was
  // ended otherwise: end_status says how).
  bool Run() {
    bool ended = true;
    end_status = -1;
    try {
      EditConfiguration(env, screen, [this](const std::string& file, const std::string& type) {
        node_table_runs.push_back(file + "|" + type);
        EXPECT_FALSE(screen.cursor_visible());
      });
    } catch (const platform::ProgramEnd& end) {
      ended = false;
      end_status = end.exit_status;
    }
    EXPECT_TRUE(env.fake_console().keys.empty());
    return ended;
  }
  std::string Field(int row, int width) { return screen.RowText(row).substr(27, width); }
  void Down(int n) {
    for (int i = 0; i < n; ++i) Keys({kDown});
  }
  void SaveAndLeave() { Keys({kEsc, "y"}); }

  ScriptEnv env;
  platform::TextScreen screen;
  std::vector<std::string> node_table_runs;
  int end_status = -1;
  const std::vector<std::string> kOld = {"Ridge BBS", "Jo", "N", "LOG", "GAP", "DOOR.SYS",
                                         "/bbs/r.txt", "/bbs/r.ans", "Hi", "", "", "3", "1",
                                         "20"};
};

TEST_F(ConfigEditorTest, NewFileSavedWithoutInputHoldsThirteenEmptyLinesAndNolog) {
  SaveAndLeave();
  EXPECT_TRUE(Run());
  EXPECT_EQ(env.FileText("RIDGE-C.CFG"),
            Cfg({"", "", "", "NOLOG", "", "", "", "", "", "", "", "", "", ""}));
  EXPECT_FALSE(env.Exists("RIDGE-C.CFG.new"));
  // The notice, then the confirmation, each 54 ticks.
  EXPECT_GE(env.slept, 2 * 54 / 18.2);
  EXPECT_EQ(screen.RowText(1).substr(0, 3), "E73");  // the closing screen, cleared first
  EXPECT_EQ(screen.RowText(21).find("Configuration file written."), std::string::npos);
}

TEST_F(ConfigEditorTest, NewFileShowsTheNoticeAndSavingConfirms) {
  Keys({kEsc});
  EXPECT_FALSE(Run());  // out of keys in the save question
  EXPECT_EQ(screen.RowText(20).substr(15, 48), std::string(48, ' '));
  EXPECT_EQ(screen.At(20, 16).attr, 0x0F);
  EXPECT_EQ(screen.RowText(18).substr(4, 3), "E75");
  EXPECT_FALSE(env.Exists("RIDGE-C.CFG"));
}

TEST_F(ConfigEditorTest, EscEscReturnsToTheSameFieldWithNothingWritten) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  Keys({kEnter, kEnter});  // to field 3
  Keys({kEsc, kEsc});      // the question, and back
  Keys({"y"});             // the one-character field ends at once, edited again
  Keys({kEsc, "n"});
  EXPECT_TRUE(Run());
  EXPECT_EQ(env.FileText("RIDGE-C.CFG"), Cfg(kOld));
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));  // cleared on leaving
  EXPECT_EQ(screen.At(1, 1).attr, 7);
}

TEST_F(ConfigEditorTest, TheFieldAfterEscEscIsTheSameField) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  Keys({kEnter, kEnter, kEsc, kEsc, "y", kEnter});  // field 3 takes "Y", then field 4
  Keys({"n", kEsc, "Y"});
  EXPECT_TRUE(Run());
  std::vector<std::string> expected = kOld;
  expected[2] = "Y";
  expected[3] = "NOLOG";
  EXPECT_EQ(env.FileText("RIDGE-C.CFG"), Cfg(expected));
}

TEST_F(ConfigEditorTest, UpAndDownWrapAround) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  Keys({kUp, "7", kDown, "x", kEnter});  // field 14, then field 1
  SaveAndLeave();
  EXPECT_TRUE(Run());
  std::vector<std::string> expected = kOld;
  expected[13] = "70";
  expected[0] = "xidge BBS";
  EXPECT_EQ(env.FileText("RIDGE-C.CFG"), Cfg(expected));
}

TEST_F(ConfigEditorTest, FieldFifteenComesBetweenElevenAndTwelveWithItsHelp) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  env.FileText("DOORINFO.DAT") = "x";  // field 11 can be left
  env.MakeDirectory("/srv/www");
  Down(11);  // fields 1-11, then 15
  Type("  /srv/www ");
  Keys({kEnter});    // to field 12
  Type("4");
  Keys({kUp, kUp});  // back to 15, then to 11
  Keys({kDown});     // 15 again
  SaveAndLeave();
  EXPECT_TRUE(Run());
  std::vector<std::string> expected = kOld;
  expected[11] = "4";
  expected.push_back("/srv/www");
  EXPECT_EQ(env.FileText("RIDGE-C.CFG"), Cfg(expected));

  // Edited again, on row 13 with its own help.
  Down(11);
  EXPECT_FALSE(Run());  // out of keys in field 15
  EXPECT_EQ(screen.RowText(18).substr(4, 3), "E90");
  EXPECT_EQ(Field(13, 40), "/srv/www" + std::string(32, ' '));
  EXPECT_EQ(screen.At(13, 28).attr, kEditAttr);
}

TEST_F(ConfigEditorTest, AWebDirectoryThatIsNotThereIsToldAndEmptied) {
  std::vector<std::string> old = kOld;
  old.push_back("/srv/www");
  env.FileText("RIDGE-C.CFG") = Cfg(old);
  env.FileText("DOORINFO.DAT") = "x";
  auto type_a_directory_not_there = [&] {
    Down(11);
    Keys({Key::Char('C', Key::kAlt)});
    Type("/no/such/dir");
    Keys({kEnter});
  };
  type_a_directory_not_there();
  EXPECT_FALSE(Run());  // the notice waits for a key
  EXPECT_EQ(screen.RowText(13).substr(27, 3), "E74");

  // A key answers the notice; the field is empty and edited again.
  type_a_directory_not_there();
  Keys({"q", kEnter});
  Type("4");  // field 12
  SaveAndLeave();
  EXPECT_TRUE(Run());
  std::vector<std::string> expected = kOld;
  expected[11] = "4";
  EXPECT_EQ(env.FileText("RIDGE-C.CFG"), Cfg(expected));  // 14 lines: no web directory
}

TEST_F(ConfigEditorTest, BoardNumbersFillTheBoardDropFileAndNodeVariable) {
  struct Case {
    std::string typed, type, drop, node_var;
  } cases[] = {
      {"3", "PCBoard", "DOOR.SYS", "PCBNODE"},
      {"1", "Wildcat", "DOOR.SYS", "WCNODEID"},
      {"10", "WWIV", "CHAIN.TXT", "OLDVAR"},
      {"19", "19", "SFDOORS.DAT", "OLDVAR"},
      {"abc", "abc", "SFDOORS.DAT", "OLDVAR"},
      {"0", "0", "SFDOORS.DAT", "OLDVAR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string lib = env.FileText("RIDGE-C.SLB");
    env.~ScriptEnv();
    new (&env) ScriptEnv();
    env.FileText("RIDGE-C.SLB") = lib;
    env.FileText("RIDGE-C.CFG") =
        Cfg({"", "", "", "", "Spitfire", "SFDOORS.DAT", "", "", "", "OLDVAR", "", "", "", ""});
    Down(4);
    Keys({Key::Char('C', Key::kAlt)});  // Alt+C blanks the field
    Type(c.typed);
    Keys({kEnter});
    SaveAndLeave();
    EXPECT_TRUE(Run());
    formats::ConfigLines lines = formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines;
    EXPECT_EQ(lines[4], c.type);
    EXPECT_EQ(lines[5], c.drop);
    EXPECT_EQ(lines[9], c.node_var);
  }
}

TEST_F(ConfigEditorTest, DropFileNumberAndTheDorinfoNote) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  Down(5);
  Keys({"4", kEnter});
  Keys({"q"});  // the note waits for a key: "q" goes to it, not to field 7
  Keys({kEsc, "y"});
  EXPECT_TRUE(Run());
  formats::ConfigLines lines = formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines;
  EXPECT_EQ(lines[5], "DORINFO1.DEF");
  EXPECT_EQ(lines[6], "/bbs/r.txt");
  // The note's area is put back.
  EXPECT_EQ(screen.RowText(7).substr(40, 3), "   ");
}

TEST_F(ConfigEditorTest, DropFileNumbersAndNoNoteForOthers) {
  const char* names[] = {"DOOR.SYS", "CALLINFO.BBS", "SFDOORS.DAT", "DORINFO1.DEF", "CHAIN.TXT"};
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const std::string lib = env.FileText("RIDGE-C.SLB");
    env.~ScriptEnv();
    new (&env) ScriptEnv();
    env.FileText("RIDGE-C.SLB") = lib;
    env.FileText("RIDGE-C.CFG") = Cfg(kOld);
    Down(5);
    Keys({std::to_string(n), kEnter});
    if (n == 4) Keys({"q"});
    SaveAndLeave();
    EXPECT_TRUE(Run());
    EXPECT_EQ(formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines[5], names[n - 1]);
  }
}

TEST_F(ConfigEditorTest, LineEightIsProposedFromLineSevenKeepingItsCase) {
  env.FileText("RIDGE-C.CFG") = Cfg({"", "", "", "", "", "", "", "", "", "", "", "", "", ""});
  Down(6);
  Type("/home/bbs.d/Ridge.blt");
  Keys({kEnter});
  SaveAndLeave();
  EXPECT_TRUE(Run());
  formats::ConfigLines lines = formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines;
  EXPECT_EQ(lines[6], "/home/bbs.d/Ridge.blt");
  EXPECT_EQ(lines[7], "/home/bbs.d/Ridge.");
}

TEST_F(ConfigEditorTest, DoorInfoNameIsCutOffInAnyCaseAndTheNodeTableRuns) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  env.FileText("/home/bbs/doors/DOORINFO.DAT") = "x";
  Down(10);
  Type("/home/bbs/doors/doorinfo.dat");
  Keys({kEnter});  // the node table; field 11 stays
  Keys({kDown});   // the file exists: Down leaves
  SaveAndLeave();
  EXPECT_TRUE(Run());
  ASSERT_EQ(node_table_runs.size(), 1u);
  EXPECT_EQ(node_table_runs[0], "/home/bbs/doors/DOORINFO.DAT|GAP");
  EXPECT_EQ(formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines[10], "/home/bbs/doors/");
  EXPECT_TRUE(screen.cursor_visible());
}

TEST_F(ConfigEditorTest, ANodeTableInLowerCaseIsTheNodeTable) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  env.FileText("/srv/doors/doorinfo.dat") = std::string(11500, ' ');
  Down(10);
  Type("/srv/doors");
  Keys({kEnter, kDown});  // the node table, then on to field 12
  SaveAndLeave();
  EXPECT_TRUE(Run());
  EXPECT_EQ(node_table_runs, std::vector<std::string>{"/srv/doors/doorinfo.dat|GAP"});
  EXPECT_FALSE(env.Exists("/srv/doors/DOORINFO.DAT"));
  EXPECT_EQ(formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines[10], "/srv/doors/");
}

TEST_F(ConfigEditorTest, DirectoryWithoutDoorInfoAsksToCreateIt) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  env.MakeDirectory("/srv/bbs");
  Down(10);
  Type("/srv/bbs");
  Keys({kDown});             // not left: the question
  Keys({"x", "n"});          // "x" is ignored; "N" empties the value
  Type("/srv/bbs");
  Keys({kUp, "Y"});          // created, and the node table runs
  Keys({kUp});               // now Up leaves
  SaveAndLeave();
  EXPECT_TRUE(Run());
  EXPECT_EQ(env.FileLength("/srv/bbs/DOORINFO.DAT"), 11500);
  ASSERT_EQ(node_table_runs.size(), 1u);
  EXPECT_EQ(node_table_runs[0], "/srv/bbs/DOORINFO.DAT|GAP");
  EXPECT_EQ(formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines[10], "/srv/bbs/");
  EXPECT_EQ(screen.RowText(13).substr(27, 3), "   ");  // the question box put back
}

TEST_F(ConfigEditorTest, InvalidDirectoryIsToldAndEmptied) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  Down(10);
  Type("/no/such/dir/");
  Keys({kEnter, "z"});  // entry 74, any key: the value is emptied
  Keys({kEnter, "n"});  // the working directory has no DOORINFO.DAT: not created
  Keys({kEsc, "y"});    // Esc asks too: created, the node table runs
  Keys({"y"});          // and Esc goes on to the save question
  EXPECT_TRUE(Run());
  EXPECT_EQ(node_table_runs, std::vector<std::string>{"DOORINFO.DAT|GAP"});
  EXPECT_EQ(formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines[10], "");
  EXPECT_FALSE(env.Exists("/no/such/dir/DOORINFO.DAT"));
  EXPECT_EQ(env.FileLength("DOORINFO.DAT"), 11500);
}

// Without a node table field 11 is left neither by Enter nor by Up or Down,
// but Esc always reaches the save question once the question of the node
// table (or the notice of a directory that does not exist) is answered.
TEST_F(ConfigEditorTest, EscFromFieldElevenWithoutANodeTableReachesTheSaveQuestion) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<Stroke> keys;
    std::string saved;  // line 11 as saved
    bool created;  // DOORINFO.DAT made in the working directory
  } cases[] = {
      {"NThenEsc", "", {kEnter, "n", kEsc, "n", "y"}, "", false},
      {"EscAtOnce", "", {kEsc, "n", "y"}, "", false},
      {"EscQuestionIgnoresOtherKeys", "", {kEsc, "x", kEsc, "N", "y"}, "", false},
      {"EscThenYes", "", {kEsc, "y", "y"}, "", true},
      {"NoSuchDirectory", "/no/such/dir", {kEsc, "z", "y"}, "", false},
      {"SaveQuestionEscBackToFieldEleven", "", {kEsc, "n", kEsc, kDown, "n", kEsc, "n", "y"},
       "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lib = env.FileText("RIDGE-C.SLB");
    env.~ScriptEnv();
    new (&env) ScriptEnv();
    env.FileText("RIDGE-C.SLB") = lib;
    node_table_runs.clear();
    std::vector<std::string> old = kOld;
    old[0] = "Old BBS";
    env.FileText("RIDGE-C.CFG") = Cfg(old);
    Down(10);
    Type(c.typed);
    Keys(c.keys);
    EXPECT_TRUE(Run());
    formats::ConfigLines lines = formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines;
    EXPECT_EQ(lines[10], c.saved);
    EXPECT_EQ(lines[0], "Old BBS");
    EXPECT_EQ(env.Exists("DOORINFO.DAT"), c.created);
    EXPECT_EQ(node_table_runs.size(), c.created ? 1u : 0u);
  }
}

// Ctrl-C, wherever the program waits for a key, ends it at once as an
// interrupted program ends: with nothing written and the screen cleared.
TEST_F(ConfigEditorTest, CtrlCEndsTheProgramWithNothingWritten) {
  const Key kCtrlC = Key::Char('\x03');
  struct Case {
    const char* name;
    std::vector<Stroke> keys;
  } cases[] = {
      {"InAChangedField", {"X", kCtrlC}},
      {"InFieldEleven", {kUp, kUp, kUp, kUp, "/", kCtrlC}},
      {"InTheNodeTableQuestion", {kUp, kUp, kUp, kUp, kEnter, kCtrlC}},
      {"InTheSaveQuestion", {"X", kEsc, kCtrlC}},
      {"InTheDorinfoNote", {kDown, kDown, kDown, kDown, kDown, "4", kEnter, kCtrlC}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lib = env.FileText("RIDGE-C.SLB");
    env.~ScriptEnv();
    new (&env) ScriptEnv();
    env.FileText("RIDGE-C.SLB") = lib;
    env.FileText("RIDGE-C.CFG") = Cfg(kOld);
    Keys(c.keys);
    EXPECT_FALSE(Run());
    EXPECT_EQ(end_status, kInterruptedStatus);  // not 1, as for a console out of keys
    EXPECT_EQ(env.FileText("RIDGE-C.CFG"), Cfg(kOld));
    EXPECT_EQ(env.FileNames(), (std::vector<std::string>{"RIDGE-C.CFG", "RIDGE-C.SLB"}));
    EXPECT_EQ(screen.RowText(2), std::string(80, ' '));
    EXPECT_EQ(screen.At(2, 1).attr, 7);
  }
}

// A line longer than its field, also one longer than the screen, is kept
// byte for byte when another field is changed and the file saved.
TEST_F(ConfigEditorTest, ALineLongerThanTheScreenIsKeptWhole) {
  std::vector<std::string> old = kOld;
  old[4] = "Board " + std::string(200, 'b') + " end";
  old[8] = std::string(81, 'c') + "|" + std::string(120, 'd');
  old[6] = "/srv/" + std::string(100, 't') + "/r.txt";
  env.FileText("RIDGE-C.CFG") = Cfg(old);
  Keys({"X"});  // field 1 changed
  SaveAndLeave();
  EXPECT_TRUE(Run());
  std::vector<std::string> expected = old;
  expected[0] = "Xidge BBS";
  EXPECT_EQ(env.FileText("RIDGE-C.CFG"), Cfg(expected));
}

TEST_F(ConfigEditorTest, LongValueIsKeptWholeUnlessChanged) {
  std::vector<std::string> old = kOld;
  old[0] = std::string(45, 'a') + "tail!";
  old[1] = std::string(45, 'b');
  env.FileText("RIDGE-C.CFG") = Cfg(old);
  EXPECT_FALSE(Run());  // out of keys on field 1
  EXPECT_EQ(static_cast<uint8_t>(screen.At(2, 28 + 39).ch), kMoreMark);
  EXPECT_EQ(Field(2, 39), std::string(39, 'a'));

  env.FileText("RIDGE-C.CFG") = Cfg(old);
  Keys({kEnter, "c", kEnter});
  SaveAndLeave();
  EXPECT_TRUE(Run());
  formats::ConfigLines lines = formats::ReadSetupConfig(env, "RIDGE-C.CFG").lines;
  EXPECT_EQ(lines[0], old[0]);
  EXPECT_EQ(lines[1], "c" + std::string(38, 'b') + static_cast<char>(kMoreMark));
}

TEST_F(ConfigEditorTest, AFailedWriteIsToldAndTheFormStays) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  env.InjectReplaceFailures("RIDGE-C.CFG", 1);
  Keys({"X", kEsc, "y"});  // the write fails
  Keys({kEsc, "y"});       // and is tried again from the same values
  EXPECT_TRUE(Run());
  std::vector<std::string> expected = kOld;
  expected[0] = "Xidge BBS";
  EXPECT_EQ(env.FileText("RIDGE-C.CFG"), Cfg(expected));
  EXPECT_FALSE(env.Exists("RIDGE-C.CFG.new"));
}

TEST_F(ConfigEditorTest, AFailedWriteLeavesTheOldFileAndTheSysopInTheForm) {
  env.FileText("RIDGE-C.CFG") = Cfg(kOld);
  env.InjectReplaceFailures("RIDGE-C.CFG", 1);
  Keys({"X", kEsc, "y"});
  EXPECT_FALSE(Run());  // out of keys back in the form
  EXPECT_EQ(env.FileText("RIDGE-C.CFG"), Cfg(kOld));
  EXPECT_EQ(Field(2, 9), "Xidge BBS");
  EXPECT_EQ(screen.RowText(18).substr(4, 3), "E52");
}

TEST(RunSetupTest, ATerminalSmallerThanTheScreenIsToldAndNothingIsTouched) {
  platform::FakeEnv env;
  platform::TextScreen screen;
  env.fake_console().too_small = true;
  env.fake_console().Press(Key::kEsc);
  env.fake_console().Press('y');
  EXPECT_EQ(RunSetup(env, screen), 1);
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors[0], kTooSmallNotice);
  EXPECT_FALSE(env.Exists("RIDGE-C.CFG"));
  EXPECT_EQ(env.fake_console().keys.size(), 2u);
}

TEST(RunSetupTest, WithoutATerminalItSaysSoAndTouchesNothing) {
  platform::FakeEnv env;
  platform::TextScreen screen;
  env.fake_console().has_terminal = false;
  EXPECT_EQ(RunSetup(env, screen), 1);
  EXPECT_EQ(env.errors, std::vector<std::string>{kNoTerminalNotice});
  EXPECT_TRUE(env.FileNames().empty());
  EXPECT_EQ(env.slept, 0.0);  // no notice waited for on a screen nobody sees
}

TEST(DoorInfoDirectoryTest, Cases) {
  struct Case {
    const char *typed, *kept;
  } cases[] = {
      {"/home/bbs/doors/doorinfo.dat", "/home/bbs/doors/"},
      {"  /home/bbs/Doors  ", "/home/bbs/Doors/"},
      {"/home/bbs/DoorInfo.Dat", "/home/bbs/"},
      {"DOORINFO.DAT", ""},
      {"", ""},
      {"/x/", "/x/"},
  };
  for (const auto& c : cases) EXPECT_EQ(DoorInfoDirectory(c.typed), c.kept) << c.typed;
}

}  // namespace
}  // namespace setup
