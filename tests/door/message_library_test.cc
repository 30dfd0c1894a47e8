#include "door/message_library.h"

#include <gtest/gtest.h>

#include "door/output.h"
#include "formats/installation.h"
#include "formats/message_file.h"
#include "tests/door/door_fixture.h"

namespace door {
namespace {

using namespace std::string_literals;
using testing::DoorTest;

class MessageLibraryTest : public DoorTest {
 protected:
  MessageLibraryTest() {
    s.settings.BBSName = "Crystal";  // 7 characters
    s.settings.SysopName = "Ada Byron";  // 9 characters
    s.settings.BBSType = "Synchronet";
    s.settings.Comment = std::string(60, 'c');
    s.clock.AdjustedMinutes = 45;
  }
  // Puts `text` into the library as entry `number` (entry 1 is always there).
  void Library(std::vector<formats::LibraryEntry> entries) {
    env.FileText("RIDGE-C.SLB") = formats::LayOutLibrary(entries);
  }
  // Shows `text` as entry 5 at the top left and returns what row 1 shows.
  std::string Shown(const std::string& text) {
    Library({{5, "", "\x1bP\x01\x01" + text}});
    ShowMessage(s, 5, true);
    return Row(1);
  }
};

TEST_F(MessageLibraryTest, EmptyEntryWithClearFirstOnlyClears) {
  Library({{1, "", "x"}, {2, "", ""}});
  s.screen.Set(5, 5, platform::Cell{'#', 0x1F});
  Sent();
  ShowMessage(s, 2, true);
  EXPECT_EQ(Sent(), "\x1b[40m\x1b[2J\x1b[1;1H");
  EXPECT_EQ(Row(5), std::string(80, ' '));
}

TEST_F(MessageLibraryTest, CodesGoToBothScreens) {
  Library({{3, "", "A\x1b" "F\x0e" "B\x1b" "B\x01" "C\x1bJ\x05" "D\x1bP\x17\x02" "E\x1b" "F0F"}});
  s.screen.Locate(1, 1);
  Sent();
  ShowMessage(s, 3, false);
  EXPECT_EQ(Sent(), "A\x1b[1;33mB\x1b[44mC\x1b[5CD\x1b[23;2HE\x1b[0;30m\x1b[44mF");
  EXPECT_EQ(Row(1).substr(0, 9), "ABC     D");
  EXPECT_EQ(s.screen.At(1, 2).attr, 0x0E);
  EXPECT_EQ(s.screen.At(1, 3).attr, 0x1E);
  EXPECT_EQ(Row(23).substr(0, 3), " EF");
  EXPECT_EQ(s.screen.At(23, 3).attr, 0x10);  // black on the blue left standing
  // The colours stay in force after the call.
  EXPECT_EQ(s.term.CurrentFg, 0);
  EXPECT_EQ(s.term.CurrentBg, 1);
}

TEST_F(MessageLibraryTest, ClearCodeAndColoursAboveSixteen) {
  Library({{4, "", "old\x1b" "F\x10new\x1b" "F\x20same"}});
  ShowMessage(s, 4, false);
  EXPECT_EQ(Row(1).substr(0, 7), "newsame");
  EXPECT_EQ(s.term.CurrentFg, 7);
}

TEST_F(MessageLibraryTest, TokenFields) {
  struct Case {
    std::string token;
    std::string field;
  } cases[] = {
      {"@GAMENAME@", "Ridgecard "},
      {"@~GAMENAME~      @", "    Ridgecard     "},
      {"@~SYSOP~ @", "Ada Byron "},        // (10 - 9 + 1) div 2 = 1
      {"@~BBS~@", "Crystal"},              // the name fills the field
      {"@ADJ       @", "45"},              // exactly the digits
      {"@~ADJ~ @", "45"},
      {"@CONFIGSYSOP@", "Ada Byron    "},  // before SYSOP's rule
      {"@BBSTYPE@", "Synchrone"},  // before BBS's rule; cut at the field
      {"@CONFIGBBS  @", "Crystal      "},
      {"@VERSION      @", "Version 4.2\xab A "},
      {"@FN     @", "RIDGE-C  "},
      {"@FN@", "RIDG"},
      {"@COPYRIGHT@", "Copyright ("},
      {"@~COPYRIGHT~@", "Copyright (c)"},  // too long to centre: from the first column
      {"@nothing@", "         "},       // no keyword, first token: blanks
  };
  for (const Case& c : cases) {
    std::string row = Shown("[" + c.token + "]");
    EXPECT_EQ(row.substr(0, c.field.size() + 2), "[" + c.field + "]") << c.token;
  }
  std::string comment = Shown("@COMMENT" + std::string(50, ' ') + "@");
  EXPECT_EQ(comment.substr(0, 60), std::string(50, 'c') + std::string(10, ' '));
}

TEST_F(MessageLibraryTest, TokenWithoutKeywordRepeatsThePreviousValue) {
  EXPECT_EQ(Shown("@SYSOP@|@~ ~         @|@x@").substr(0, 27), "Ada Byr|  Ada Byron   |Ada ");
}

TEST_F(MessageLibraryTest, EscapeEdgeCases) {
  EXPECT_EQ(Shown("a\x1bXb").substr(0, 3), "aXb");  // the escape is dropped
  EXPECT_EQ(Shown("ab\x1b").substr(0, 3), "ab ");
  // Parameters running past the end: the sound part is shown.
  EXPECT_EQ(Shown("sound\x1bP\x05").substr(0, 6), "sound ");
  EXPECT_EQ(Shown("sound\x1b" "F").substr(0, 6), "sound ");
  // An "@" left open: the text before it is shown.
  EXPECT_EQ(Shown("before @BBS after").substr(0, 12), "before      ");
}

TEST_F(MessageLibraryTest, DamagedLibraryShowsNothingOfTheBadEntry) {
  Library({{1, "", "one"}, {2, "", "two"}});
  std::string& bytes = env.FileText("RIDGE-C.SLB");
  bytes[28 + 4] = 90;  // entry 2's length reaches past the end of the file
  s.screen.Locate(1, 1);
  ShowMessage(s, 2, false);
  ShowMessage(s, 3, false);   // beyond the index
  ShowMessage(s, 99, false);  // far beyond the file
  ShowMessage(s, 0, false);
  EXPECT_EQ(Row(1).substr(0, 3), "   ");
  ShowMessage(s, 1, false);
  EXPECT_EQ(Row(1).substr(0, 3), "one");
}

TEST_F(MessageLibraryTest, MissingLibraryIsRunError53) {
  env.Remove("RIDGE-C.SLB");
  try {
    ShowMessage(s, 1, false);
    FAIL() << "no error";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.code(), platform::kFileNotFound);
  }
}

TEST_F(MessageLibraryTest, ABoardWithoutItsOwnLibraryUsesTheShippedOne) {
  env.Remove("RIDGE-C.SLB");
  env.SetVar(formats::kSharedDirectoryVariable, "/usr/share/ridgecard");
  env.FileText("/usr/share/ridgecard/RIDGE-C.SLB") =
      formats::LayOutLibrary({{1, "", "\x1bP\x01\x01shipped"}});
  ShowMessage(s, 1, true);
  EXPECT_EQ(Row(1).substr(0, 7), "shipped");
  Library({{1, "", "\x1bP\x01\x01own    "}});
  ShowMessage(s, 1, true);
  EXPECT_EQ(Row(1).substr(0, 7), "own    ");
}

TEST_F(MessageLibraryTest, Extension) {
  env.FileText("RIDGE-C.XYZ") = formats::LayOutLibrary({{1, "", "from XYZ"}});
  Library({{1, "", "from SLB"}});
  s.screen.Locate(1, 1);
  ShowMessage(s, 1, false, "   ");
  EXPECT_EQ(Row(1).substr(0, 8), "from SLB");
  ShowMessage(s, 1, true, "XYZ");
  EXPECT_EQ(Row(1).substr(0, 8), "from XYZ");
}

TEST_F(MessageLibraryTest, SharedOpenOnAMultiNodeBoard) {
  Library({{1, "", "x"}});
  ShowMessage(s, 1, false);
  EXPECT_EQ(env.locked_opens, 0);
  s.settings.MultiNode = true;
  ShowMessage(s, 1, false);
  EXPECT_EQ(env.locked_opens, 1);
}

TEST_F(MessageLibraryTest, AValidKeyCutsTheDrawingShort) {
  Library({{25, "", "first\x1b" "F\x0esecond\x1bP\x02\x01third"},
           {26, "", "ab@GAMENAME@cd"}});
  s.term.AbortCheck = true;
  s.term.ValidKeys = "1234567A";

  s.screen.Locate(1, 1);
  env.line().Type("3");
  ShowMessage(s, 25, false);
  EXPECT_EQ(Row(1).substr(0, 11), "first      ");  // stopped after the current run
  EXPECT_EQ(Row(2).substr(0, 5), "     ");
  EXPECT_EQ(s.term.last_key, '3');

  s.screen.Locate(1, 1);
  env.line().Type("a");  // not a valid key: keys are compared as they are
  ShowMessage(s, 25, false);
  EXPECT_EQ(Row(1).substr(0, 11), "firstsecond");
  EXPECT_EQ(Row(2).substr(0, 5), "third");

  // A key read while a run went out stops the drawing before a token.
  s.screen.Locate(3, 1);
  env.line().Type("1");
  ShowMessage(s, 26, false);
  EXPECT_EQ(Row(3).substr(0, 6), "ab    ");
  EXPECT_EQ(s.term.last_key, '1');

  // Without AbortCheck keys do not matter.
  s.term.AbortCheck = false;
  s.screen.Locate(4, 1);
  env.line().Type("3");
  ShowMessage(s, 26, false);
  EXPECT_EQ(Row(4).substr(0, 14), "abRidgecard cd");
}

}  // namespace
}  // namespace door
