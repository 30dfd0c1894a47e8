#include "door/screen_files.h"

#include <gtest/gtest.h>

#include "door/output.h"
#include "formats/installation.h"
#include "formats/message_file.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

using testing::DoorTest;

// A caller's line that records each write and types a key after the n-th.
class ScriptedLine : public platform::Line {
 public:
  bool CarrierLost() override { return false; }
  bool DataWaiting() override { return !input.empty(); }
  int ReadByte() override {
    if (input.empty()) return -1;
    int c = static_cast<unsigned char>(input.front());
    input.erase(0, 1);
    return c;
  }
  std::string_view Peek() override { return input; }
  void Skip(size_t count) override { input.erase(0, count); }
  void Send(std::string_view bytes) override {
    if (bytes.empty()) return;
    writes.emplace_back(bytes);
    if (static_cast<int>(writes.size()) == key_after) input.push_back(key);
  }
  void Purge() override { input.clear(); }
  void Close() override {}
  // Everything sent, in one piece.
  std::string Joined() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }

  std::vector<std::string> writes;
  std::string input;
  int key_after = -1;
  char key = 0;
};

class ScreenFilesTest : public DoorTest {
 protected:
  // A screen file of `length` bytes in all, its last byte the end-of-file mark.
  static std::string File(size_t length) {
    std::string f;
    for (size_t i = 0; i + 1 < length; ++i) f += static_cast<char>('a' + i % 26);
    return f + '\x1a';
  }
  ScriptedLine& UseScriptedLine() {
    auto line = std::make_unique<ScriptedLine>();
    ScriptedLine& ref = *line;
    s.caller.line = std::move(line);
    return ref;
  }
};

TEST_F(ScreenFilesTest, PieceArithmetic) {
  struct Case {
    size_t shown, piece, rest;
  } cases[] = {{2299, 99, 22}, {99, 4, 7}, {23, 1, 0}, {22, 0, 22}, {0, 0, 0}, {230, 10, 0}};
  for (const Case& c : cases) {
    ScreenFileSplit split = SplitScreenFile(c.shown);
    EXPECT_EQ(split.piece, c.piece) << c.shown;
    EXPECT_EQ(split.rest, c.rest) << c.shown;
  }
}

TEST_F(ScreenFilesTest, OnlyTheFirstClearScreenIsCut) {
  EXPECT_EQ(ScreenFileBytes("a\x1b[2Jb\x1b[2Jc\x1a"), "ab\x1b[2Jc");
  EXPECT_EQ(ScreenFileBytes("no clear!\x1a"), "no clear!");  // the end mark is never shown
  EXPECT_EQ(ScreenFileBytes("no mark\x1b[0m"), "no mark\x1b[0m");  // a file without one
  EXPECT_EQ(ScreenFileBytes(""), "");
}

TEST_F(ScreenFilesTest, A2300ByteFileGoesOutIn23PiecesAndTheRest) {
  const std::string file = File(2300);
  env.FileText("RIDGE-C.ANS") = file;
  ScriptedLine& line = UseScriptedLine();
  DisplayAnsAsc(s);
  // The clear with the first of 23 pieces of 99 bytes, then the other 22
  // pieces and 22 left-over bytes.
  const std::string clear = "\x1b[40m\x1b[2J\x1b[1;1H";
  ASSERT_EQ(line.writes.size(), 23u + 1u);
  EXPECT_EQ(line.writes[0].substr(0, clear.size()), clear);
  line.writes[0].erase(0, clear.size());
  std::string sent;
  for (size_t k = 0; k < line.writes.size(); ++k) {
    if (k < 23) {
      EXPECT_EQ(line.writes[k].size(), 99u);
    }
    sent += line.writes[k];
  }
  EXPECT_EQ(line.writes.back().size(), 22u);
  EXPECT_EQ(sent, file.substr(0, 2299));
  EXPECT_GE(env.slept, 5.0);  // the wait, then the wipe
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << r;
}

TEST_F(ScreenFilesTest, SmallFilesGoOutAsTheLeftOverPiece) {
  env.FileText("RIDGE-C.ANS") = File(100);
  ScriptedLine& line = UseScriptedLine();
  DisplayAnsAsc(s);
  ASSERT_EQ(line.writes.size(), 23u + 1u);
  EXPECT_EQ(line.writes[1].size(), 4u);
  EXPECT_EQ(line.writes.back(), File(100).substr(92, 7));

  env.FileText("RIDGE-C.ANS") = File(20);
  line.writes.clear();
  DisplayAnsAsc(s);
  std::string sent = line.Joined();
  EXPECT_EQ(sent, "\x1b[40m\x1b[2J\x1b[1;1H" + File(20).substr(0, 19));
}

TEST_F(ScreenFilesTest, TheCallerSkipsWithS) {
  env.FileText("RIDGE-C.ANS") = File(2300);
  ScriptedLine& line = UseScriptedLine();
  line.key_after = 1;  // "s" arrives after the first piece: seen with the second
  line.key = 's';
  DisplayAnsAsc(s);
  EXPECT_EQ(line.writes.size(), 2u);  // the clear with the first piece, and the second
  EXPECT_EQ(env.slept, 0.0);          // no wait, no wipe
  EXPECT_NE(Row(1), std::string(80, ' '));
}

TEST_F(ScreenFilesTest, LocalKeysCountOnlyInALocalCall) {
  env.FileText("RIDGE-C.ANS") = File(2300);
  ScriptedLine& line = UseScriptedLine();
  env.fake_console().Press('S');
  DisplayAnsAsc(s);
  EXPECT_EQ(line.writes.size(), 24u);  // the sysop's key does not skip a caller's screen

  Local();
  env.fake_console().Press(platform::Key());
  env.fake_console().Press('S');
  const double before = env.slept;
  DisplayAnsAsc(s);
  EXPECT_EQ(env.slept, before);  // skipped after the second piece
}

TEST_F(ScreenFilesTest, WhichFileByDisplayMode) {
  env.FileText("RIDGE-C.ASC") = "mono\x1a";
  ScriptedLine& line = UseScriptedLine();
  DisplayAnsAsc(s);  // colour: no .ANS, nothing happens
  EXPECT_TRUE(line.writes.empty());
  s.term.graphics = GraphicsMode::kPlain;
  DisplayAnsAsc(s);
  EXPECT_TRUE(line.writes.empty());
  s.term.graphics = GraphicsMode::kMono;
  DisplayAnsAsc(s);
  std::string sent = line.Joined();
  EXPECT_EQ(sent, "\x1b[40m\x1b[2J\x1b[1;1Hmono");
  // An empty file is nothing to show, like a missing one.
  env.FileText("RIDGE-C.ASC") = "";
  line.writes.clear();
  DisplayAnsAsc(s);
  EXPECT_TRUE(line.writes.empty());
}

TEST_F(ScreenFilesTest, ABoardWithoutItsOwnScreenShowsTheShippedOne) {
  env.SetVar(formats::kSharedDirectoryVariable, "/usr/share/ridgecard");
  env.FileText("/usr/share/ridgecard/RIDGE-C.ANS") = "shipped\x1a";
  ScriptedLine& line = UseScriptedLine();
  DisplayAnsAsc(s);
  EXPECT_EQ(line.Joined(), "\x1b[40m\x1b[2J\x1b[1;1Hshipped");
  env.FileText("RIDGE-C.ANS") = "own\x1a";
  line.writes.clear();
  DisplayAnsAsc(s);
  EXPECT_EQ(line.Joined(), "\x1b[40m\x1b[2J\x1b[1;1Hown");
}

TEST_F(ScreenFilesTest, TheLocalCopyIsDrawnFromItsAnsiCodes) {
  // 23 pieces of 2 bytes: the sysop's "S" at the last piece stops before the
  // wipe, so the picture can be read off the local screen.
  std::string picture = "\x1b[1;31mRED\x1b[5;10H\x1b[44mX\x1b[0m\r\nnext";
  picture.resize(46, ' ');
  env.FileText("RIDGE-C.ANS") = "\x1b[2J" + picture + '\x1a';
  Local();
  for (int k = 0; k < 22; ++k) env.fake_console().Press(platform::Key());
  env.fake_console().Press('s');
  DisplayAnsAsc(s);
  EXPECT_EQ(Row(1).substr(0, 3), "RED");
  EXPECT_EQ(s.screen.At(1, 1).attr, 0x0C);  // bold red
  EXPECT_EQ(s.screen.At(5, 10).ch, 'X');
  EXPECT_EQ(s.screen.At(5, 10).attr, 0x1C);
  EXPECT_EQ(Row(6).substr(0, 4), "next");
}

TEST_F(ScreenFilesTest, ScrollTenWipesRowsOneTo23InTenBands) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) s.screen.Set(r, c, platform::Cell{static_cast<uint8_t>('A' + r), 0x1F});
  platform::TextScreen after_first_step;
  env.Schedule(0.001, [&] { after_first_step = s.screen; });
  ScrollTen(s);
  // After one step: rows 1-12 of columns 1-16 moved down, of 17-32 up;
  // rows 13-23 the other way round.
  EXPECT_EQ(after_first_step.At(1, 1).ch, ' ');
  EXPECT_EQ(after_first_step.At(2, 1).ch, 'A' + 1);
  EXPECT_EQ(after_first_step.At(1, 17).ch, 'A' + 2);
  EXPECT_EQ(after_first_step.At(12, 17).ch, ' ');
  EXPECT_EQ(after_first_step.At(13, 1).ch, 'A' + 14);
  EXPECT_EQ(after_first_step.At(13, 17).ch, ' ');
  EXPECT_EQ(after_first_step.At(1, 33).ch, ' ');
  EXPECT_EQ(after_first_step.At(1, 80).ch, ' ');
  EXPECT_EQ(after_first_step.At(1, 1).attr, 7);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(s.screen.At(24, 1).ch, 'A' + 24);  // the status lines stay
  EXPECT_EQ(s.screen.At(25, 80).ch, 'A' + 25);
  EXPECT_TRUE(Sent().empty());  // the caller's screen is not touched
}

TEST_F(ScreenFilesTest, ScrollTenPausesOnlyForTheSysopsEyes) {
  for (const bool sysop_terminal : {true, false}) {
    SCOPED_TRACE(sysop_terminal ? "a sysop's terminal" : "none");
    env.fake_console().has_terminal = sysop_terminal;
    s.screen.Set(5, 5, platform::Cell{'X', 0x1F});
    const double before = env.Monotonic();
    ScrollTen(s);
    // Twelve steps of a tick each with the sysop there to see them; at once
    // without him, the screen kept in memory wiped all the same.
    EXPECT_NEAR(env.Monotonic() - before, sysop_terminal ? 12 * 0.0075 : 0.0, 1e-9);
    EXPECT_EQ(Row(5), std::string(80, ' '));
  }
}

class ViewHelpTest : public DoorTest {
 protected:
  ViewHelpTest() {
    std::vector<formats::LibraryEntry> entries;
    for (int n : {18, 19, 20, 77, 78, 79, 80})
      entries.push_back({n, "", "\x1bP\x0a\x01<" + std::to_string(n) + ">"});
    env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary(entries);
    s.clock.ShowTimeLeft = true;
  }
  // The entries shown, in order, from what the caller received.
  std::vector<int> Shown() {
    std::vector<int> seen;
    std::string sent = Sent();
    for (size_t at = sent.find('<'); at != std::string::npos; at = sent.find('<', at + 1))
      seen.push_back(std::stoi(sent.substr(at + 1)));
    return seen;
  }
};

TEST_F(ViewHelpTest, PagesWithPromptsBetween) {
  env.line().Type("xyzq");
  ViewHelp(s, 4, 77);
  EXPECT_EQ(Shown(), (std::vector<int>{18, 77, 19, 78, 19, 79, 19, 80, 20}));
  EXPECT_FALSE(s.clock.ShowTimeLeft);
  EXPECT_TRUE(env.line().input.empty());  // one key per prompt
  EXPECT_EQ(Row(10).substr(0, 4), "<20>");
  EXPECT_EQ(Row(23), std::string(80, ' '));
}

TEST_F(ViewHelpTest, AAtTheFirstPromptEndsHelp) {
  for (const char* key : {"A", "a"}) {
    env.line().Type(key);
    env.line().Type("left over");
    ViewHelp(s, 4, 77);
    EXPECT_EQ(Shown(), (std::vector<int>{18, 77, 19})) << key;
    EXPECT_EQ(env.line().input.size(), 9u);
    env.line().input.clear();
  }
}

}  // namespace
}  // namespace door
