/*
 * Checks the league file reader from both ends: text that must parse into a LeagueFile, and text
 * that must be refused with a LeagueError. The reading tests go through a fake environment, so the
 * file is found by name, while the error cases hand their text straight to the parser. Board ids
 * and fresh key pairs come from the TestLeague fixture, which also writes the matching text, so
 * expected values are compared with the fixture and not with fixed keys.
 */
#include "league/league_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake_env.h"
#include "tests/league/league_fixture.h"

namespace league {
namespace {

TEST(LeagueFileTest, ReadsTheLeagueItsBoardsAndKeysInTheirOrder) {
  const testing::TestLeague t(2, "M2");
  platform::FakeEnv env;
  // The leading # line and the blank last line must both be skipped, and the CR of each CRLF must
  // not end up in a value.
  env.FileText(kLeagueFile) = "# the league of the ridge\r\n" + t.Text("M2") + "\r\n";
  const std::optional<LeagueFile> f = ReadLeagueFile(env);
  // Stops the test here, since the lines below dereference the optional.
  ASSERT_TRUE(f);
  EXPECT_EQ(f->league, "RIDGE");
  EXPECT_EQ(f->name, "The Ridge League");
  EXPECT_EQ(f->coordinator, "C");
  EXPECT_EQ(f->self, "M2");
  EXPECT_FALSE(f->Coordinating());
  EXPECT_EQ(f->inbound, "in");
  EXPECT_EQ(f->OutboxOf("C"), "out/C");
  // Two members plus the coordinator make three: C, M1, M2. A wrong size must stop the test before
  // the loop indexes.
  ASSERT_EQ(f->boards.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f->boards[i].id, t.ids[i]);
    EXPECT_EQ(f->boards[i].key, t.keys[i].public_key);
  }
}

TEST(LeagueFileTest, NoLeagueFileNoLeague) {
  platform::FakeEnv env;
  // A missing file gives an empty optional; a thrown LeagueError would fail this test.
  EXPECT_FALSE(ReadLeagueFile(env));
}

TEST(LeagueFileTest, ADamagedFileSaysWhatIsWrongAndWhere) {
  const testing::TestLeague t(1);
  const std::string key = KeyText(t.keys[0].public_key);
  const std::string other = KeyText(t.keys[1].public_key);
  const std::string head = "league RIDGE\ncoordinator C\nthis C\ninbound in\noutbound out\n";
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  } cases[] = {
      {"a board id too long", head + "board C " + key + "\nboard LONGBOARD " + other + "\n",
       "line 7: \"LONGBOARD\" is no board id"},
      {"a board id in small letters", head + "board C " + key + "\nboard m1 " + other + "\n",
       "line 7: \"m1\" is no board id"},
      {"a board twice", head + "board C " + key + "\nboard C " + other + "\n",
       "line 7: board C is listed twice"},
      {"a key too short", head + "board C " + key.substr(2) + "\n",
       "line 6: board C's key is not 64 hex digits"},
      {"a key of no hex", head + "board C " + std::string(64, 'g') + "\n",
       "line 6: board C's key is not 64 hex digits"},
      {"one key for two boards", head + "board C " + key + "\nboard M1 " + key + "\n",
       "line 7: board M1 has the key of board C"},
      {"a word of no league file", head + "colour blue\n", "line 6: \"colour\" is no setting"},
      {"a setting twice", head + "inbound again\n",
       "line 6: \"inbound\" is set again (first on line 4)"},
      {"a setting without its value", "league\n", "line 1: \"league\" has no value"},
      {"no coordinator line", "league RIDGE\nthis C\ninbound in\noutbound out\nboard C " + key,
       "RIDGE-C.LGE: no \"coordinator\" line"},
      {"a coordinator that is no board", head + "board M1 " + key + "\n",
       "the coordinator C has no \"board\" line"},
      {"this board not in the league",
       "league RIDGE\ncoordinator C\nthis M9\ninbound in\noutbound out\nboard C " + key,
       "this board, M9, has no \"board\" line"},
      {"one directory both ways",
       "league RIDGE\ncoordinator C\nthis C\ninbound mail\noutbound mail/\nboard C " + key,
       "the inbound and the outbound are one directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ParseLeagueFile(c.text, "RIDGE-C.LGE");
      ADD_FAILURE() << "read without an error";
    } catch (const LeagueError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      // rfind with position 0 matches only at the start, so the message must begin with the file
      // name.
      EXPECT_EQ(std::string(e.what()).rfind("RIDGE-C.LGE", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace league
