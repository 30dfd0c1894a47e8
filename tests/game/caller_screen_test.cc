// A whole call on the demo board, made twice from the same files: once with
// the screens' bytes sent as they are, once as the difference from what the
// caller's terminal shows. After every stage the two terminals show the same
// picture.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "door/session.h"
#include "door/session_end.h"
#include "game/program.h"
#include "platform/ansi_screen.h"
#include "platform/ansi_terminal.h"
#include "platform/cp437.h"
#include "platform/fake_env.h"
#include "platform/text_screen.h"
#include "records/records.h"
#include "tests/door/door_fixture.h"
#include "tests/game/demo_board.h"

namespace game {
namespace {

using testing::DemoBoard;
using testing::Files;

// The caller's keys, one at each stage: through the opening and title
// screens to the menu, the display switched to monochrome and back, a
// hand dealt, the stock turned, a card played, the help, a redraw, the hand
// called over, every report and goodbye.
const std::vector<std::string> kKeys = {
    "x", "x", "A", "A", "1", "\r", "5", "\r", "6", "5", "H", "x", "x", "x", "x", "R", "D",
    "Q", "Y", "2", "x", "3", "\r", "x", "4", "x", "5", "x", "1"};

struct Call {
  std::vector<std::string> sent;  // at each stage, what went to the caller since the last
  Files files;                    // the files after the call
};

// Makes the call on `files`: the caller types a key every 20 seconds.
Call MakeCall(const Files& files, bool whole_screens, bool utf8) {
  platform::FakeEnv env;
  for (const auto& [name, bytes] : files) env.FileText(name) = bytes;
  env.SetTime(1994, 12, 25, 14, 2, 0);
  door::Session s(env, RidgecardProgram());
  s.command_line = door::testing::Args(utf8 ? "FOSSIL UTF8" : "FOSSIL");
  s.caller.whole_screens = whole_screens;
  Call call;
  for (size_t k = 0; k < kKeys.size(); ++k)
    env.Schedule(20.0 * static_cast<double>(k + 1), [&env, &call, key = kKeys[k]] {
      call.sent.push_back(env.line().TakeSent());
      env.line().Type(key);
    });
  Game game;
  records::Records r;
  door::RunSession(s, [&] { RunGame(s, game, r); });
  call.sent.push_back(env.line().TakeSent());
  for (const std::string& name : env.FileNames()) call.files[name] = env.FileText(name);
  return call;
}

// A caller's terminal: what it shows after the bytes it is sent.
class Terminal {
 public:
  explicit Terminal(bool utf8) : utf8_(utf8), ansi_(screen_) {}

  void Take(const std::string& bytes) {
    if (!utf8_) {
      ansi_.Write(bytes);
      return;
    }
    // The UTF-8 forms back to the code page's glyphs, the controls as they are.
    std::string pc;
    for (size_t at = 0; at < bytes.size();) {
      const std::optional<char32_t> cp = platform::DecodeUtf8(bytes, at);
      ASSERT_TRUE(cp) << "no UTF-8 at byte " << at;
      if (*cp < 0x80 && platform::IsTerminalControl(static_cast<int>(*cp))) {
        pc.push_back(static_cast<char>(*cp));
        continue;
      }
      const std::optional<uint8_t> glyph = platform::UnicodeToCp437(*cp);
      ASSERT_TRUE(glyph) << "U+" << std::hex << static_cast<uint32_t>(*cp);
      pc.push_back(static_cast<char>(*glyph));
    }
    ansi_.Write(pc);
  }

  const platform::TextScreen& screen() const { return screen_; }

 private:
  bool utf8_;
  platform::TextScreen screen_;
  platform::AnsiScreen ansi_;
};

class CallerScreenTest : public ::testing::TestWithParam<bool /*utf8*/> {};

TEST_P(CallerScreenTest, EveryStageOfACallShowsThePictureOfTheScreensBytes) {
  const bool utf8 = GetParam();
  // A first call deals the month's decks; the two calls compared start from
  // what it leaves, so that they are dealt the same hands.
  const Files files = MakeCall(DemoBoard(), true, utf8).files;
  const Call whole = MakeCall(files, true, utf8);
  const Call fewest = MakeCall(files, false, utf8);
  ASSERT_EQ(whole.sent.size(), kKeys.size() + 1);
  ASSERT_EQ(fewest.sent.size(), whole.sent.size());

  Terminal want(utf8), got(utf8);
  size_t whole_bytes = 0, fewest_bytes = 0;
  bool board_seen = false;
  for (size_t k = 0; k < whole.sent.size(); ++k) {
    want.Take(whole.sent[k]);
    got.Take(fewest.sent[k]);
    whole_bytes += whole.sent[k].size();
    fewest_bytes += fewest.sent[k].size();
    EXPECT_EQ(door::testing::PictureDifference(want.screen(), got.screen()), "")
        << "before key " << k << (k < kKeys.size() ? " (" + kKeys[k] + ")" : "");
    // The first full board: in at most 3 000 bytes of the code page (a
    // UTF-8 terminal takes most of its glyphs in 3).
    if (!board_seen && got.screen().RowText(22).find("help   redraw") != std::string::npos) {
      board_seen = true;
      EXPECT_LE(fewest.sent[k].size(), utf8 ? 4000u : 3000u) << "before key " << k;
    }
  }
  EXPECT_TRUE(board_seen);
  // The whole call in at most 60 % of the bytes (65 % in UTF-8).
  EXPECT_LE(fewest_bytes * 100, whole_bytes * (utf8 ? 65 : 60))
      << fewest_bytes << " of " << whole_bytes;
  // The same game: the same records at the end.
  EXPECT_EQ(fewest.files.at("RIDGE-C.DAT"), whole.files.at("RIDGE-C.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Terminals, CallerScreenTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Utf8" : "CodePage437";
                         });

}  // namespace
}  // namespace game
