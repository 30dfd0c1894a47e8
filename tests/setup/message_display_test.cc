/*
 * Draws numbered entries of the library RIDGE-C.SLB on a text screen and checks the resulting
 * cells. The tests lay out a library in memory, store it as a file of the fake environment, call
 * ShowMessage through the fixture and read characters and attributes back. They cover the escape
 * codes for position, colour and skips, the screen's edges, damaged entries, and the choice
 * between the program's own library and the shared one. A library that is missing or cannot be
 * opened must end the program.
 */
#include "setup/message_display.h"

#include <gtest/gtest.h>

#include "platform/fake_env.h"
#include "formats/installation.h"
#include "formats/message_file.h"
#include "platform/run_error.h"

namespace setup {
namespace {

class SetupMessageTest : public ::testing::Test {
 protected:
  // Until this is called the environment has no such file, which the test for the missing library
  // relies on.
  void Library(std::vector<formats::LibraryEntry> entries) {
    env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary(entries);
  }
  void Show(int number, bool clear_first = false) { ShowMessage(env, screen, number, clear_first); }
  std::string Row(int row) { return screen.RowText(row); }
  uint8_t Attr(int row, int col) { return screen.At(row, col).attr; }
  platform::FakeEnv env;
  platform::TextScreen screen;
};

TEST_F(SetupMessageTest, CodesPlaceAndColourTheText) {
  // Position 18,5 puts "Help" in columns 5 to 8 and "x" in 9; the skip of 3 covers 10 to 12, so
  // "y" lands in 13 and "z" in 14.
  Library({{52, "", "\x1bP\x12\x05\x1b" "F\x0e\x1b" "B\x01" "Help\x1b" "F0\x1b" "B\x07" "x\x1bJ\x03y"
                    "\x1b" "F\x1c\x1b" "B\x09" "z"}});
  screen.Locate(3, 3);
  Show(52);
  EXPECT_EQ(Row(18).substr(4, 10), "Helpx   yz");
  EXPECT_EQ(Attr(18, 5), 0x1E);  // yellow on blue
  EXPECT_EQ(Attr(18, 9), 0x70);  // "0" stands for black
  EXPECT_EQ(Attr(18, 10), 0x70);  // the skip blanks take the attribute
  // 28 is 16 + 12: 16 sets the blink bit 0x80, 12 is the foreground, and 9 mod 8 = 1 gives the
  // background 0x10, together 0x9C.
  EXPECT_EQ(Attr(18, 14), 0x9C);  // 28: blinking light red; background 9 taken mod 8
  EXPECT_EQ(screen.row(), 3);     // the cursor is not moved
  EXPECT_EQ(screen.col(), 3);
}

TEST_F(SetupMessageTest, EverythingElseIsWrittenAsItStands) {
  // CR and LF take a cell each, and an escape before a letter that starts no code vanishes while
  // the letter is drawn.
  Library({{53, "", "\x1bP\x02\x01\x1b" "F\x07@SYSOP@ a\r\nb\x1bXy"}});
  Show(53);
  EXPECT_EQ(Row(2).substr(0, 14), "@SYSOP@ a\r\nbXy");
}

TEST_F(SetupMessageTest, NoWrappingAndNothingOffTheScreen) {
  Library({{54, "", "before\x1bP\x05\x4e\x1b" "F\x0f" "abcdef\x1bP\x06\x01" "ok"}});
  Show(54);
  EXPECT_EQ(Row(5).substr(77), "abc");  // cut at column 80
  EXPECT_EQ(Row(6).substr(0, 3), "ok ");
  EXPECT_EQ(Row(1), std::string(80, ' '));  // text before the first position has no place
}

TEST_F(SetupMessageTest, ClearFirst) {
  Library({{51, "", ""}});
  screen.SetAttr(0x1F);
  screen.Set(10, 10, platform::Cell{'#', 0x4F});
  Show(51, true);
  // Clearing uses attribute 7, not the current 0x1F.
  EXPECT_EQ(screen.At(10, 10), (platform::Cell{' ', 7}));
}

TEST_F(SetupMessageTest, DamagedEntriesShowWhatIsSound) {
  // Entry 60 ends in a position code without its column byte; what comes before it must still be
  // drawn.
  Library({{60, "", "\x1bP\x03\x01\x1b" "F\x0fsound part\x1bP\x04"}, {61, "", "y"}});
  Show(60);
  EXPECT_EQ(Row(3).substr(0, 10), "sound part");
  Show(62);   // beyond the index
  Show(500);
  // Records are 28 bytes long, so entry 61's starts at 60 * 28 = 1680.
  env.FileText("RIDGE-C.SLB")[60 * 28 + 4] = 120;  // entry 61 points past the end
  Show(61);
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << r;
}

TEST_F(SetupMessageTest, MissingLibraryEndsTheProgramWithAMessage) {
  screen.Set(5, 5, platform::Cell{'#', 0x1F});
  try {
    Show(51, false);
    FAIL() << "the program went on";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_NE(end.exit_status, 0);
  }
  EXPECT_EQ(Row(1).substr(0, 53), "RIDGE-C.SLB file does not exist and is needed to run.");
  EXPECT_EQ(Attr(1, 1), 7);
  EXPECT_EQ(screen.At(5, 5).ch, ' ');  // the screen was cleared
  // The message must be painted before the program ends, or nobody would see it.
  EXPECT_GE(env.fake_console().paints, 1);
}

TEST_F(SetupMessageTest, WithoutItsOwnLibraryTheShippedOneIsShown) {
  env.SetVar(formats::kSharedDirectoryVariable, "/usr/share/ridgecard");
  env.FileText("/usr/share/ridgecard/RIDGE-C.SLB") =
      formats::LayOutLibrary({{51, "", "\x1bP\x01\x01\x1b" "F\x07shipped"}});
  Show(51, true);
  EXPECT_EQ(Row(1).substr(0, 7), "shipped");
  Library({{51, "", "\x1bP\x01\x01\x1b" "F\x07own    "}});
  Show(51, true);
  EXPECT_EQ(Row(1).substr(0, 7), "own    ");
}

TEST_F(SetupMessageTest, UnopenableLibraryEndsTheProgramSilently) {
  Library({{51, "", "x"}});
  env.InjectConflicts("RIDGE-C.SLB", 1);
  screen.Set(5, 5, platform::Cell{'#', 0x1F});
  EXPECT_THROW(Show(51), platform::ProgramEnd);
  // Unlike with a missing library, the screen is neither cleared nor written to.
  EXPECT_EQ(screen.At(5, 5).ch, '#');
  EXPECT_EQ(Row(1), std::string(80, ' '));
}

}  // namespace
}  // namespace setup
