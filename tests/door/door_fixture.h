// A door session on the fake Env: a remote call on an open line, or a local one.
#pragma once

#include <gtest/gtest.h>

#include "door/command_line.h"
#include "door/output.h"
#include "door/session.h"
#include "door/session_end.h"
#include "formats/message_file.h"
#include "platform/fake_env.h"
#include "platform/screen_painter.h"
#include "platform/text_screen.h"
#include "platform/run_error.h"

namespace door {

// The exit reasons by their short names, the program's own as a game has them.
inline constexpr ExitReason kAlreadyPlayed{2};
inline constexpr ExitReason kQuitBeforePlaying{3};
inline constexpr ExitReason kNormalExit{4};
inline constexpr ExitReason kMaintenanceWait{99};
using enum ExitReason;

}  // namespace door

namespace door::testing {

// A program as a game would describe itself, with the message numbers the
// tests' libraries use.
inline DoorProgram TestProgram() {
  DoorProgram p;
  p.GameTitle = "Ridgecard";
  p.short_name = "RIDGE-C";
  p.Version = "4.2\xAB A";
  p.Copyright = "Copyright (c) 2026 Ridgecard developers";
  p.Prefix = "RC";
  p.counters = TimeCounters{.TimeUsedRow = 23, .TimeUsedColumn = 14, .TimeLeftRow = 23,
                            .TimeLeftColumn = 27, .TimeForeground = 15, .TimeBackground = 5};
  p.messages = DoorMessages{.opening = 1, .time_question = 3, .colour_question = 9, .usage = 10,
                            .unknown_drop_file = 11, .bad_configuration = 13, .no_drop_file = 15,
                            .bad_drop_file = 16, .time_problem = 17, .help_header = 18,
                            .help_more = 19, .help_end = 20, .carrier_dropped = 21,
                            .chat_frame = 22, .time_limit = 23};
  p.exits = {{.reason = kAlreadyPlayed, .text = "Already Played Today"},
             {.reason = kQuitBeforePlaying, .text = "Quit Before Playing"},
             {.reason = kNormalExit, .text = "Normal Exit", .updates_records = true},
             {.reason = kMaintenanceWait, .text = "Maintenance Wait Abandoned"}};
  return p;
}

// The command line of `line`'s blank-separated arguments, as a board
// writes it ("FOSSIL ALIAS", "--dropfile /bbs/DOOR.SYS --stdio"); a line
// that does not parse fails the test.
inline CommandLine Args(const std::string& line) {
  std::vector<std::string> args;
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = line.find(' ', at);
    args.push_back(line.substr(at, end - at));
    at = end;
  }
  ParsedCommandLine parsed = ParseCommandLine(args);
  EXPECT_EQ(parsed.error, "") << line;
  return parsed.line;
}

// Where two pictures of a caller's terminal (its 24 rows) differ: the first
// cell that does not look the same (platform::LooksAlike), or the cursor;
// empty when they agree.
inline std::string PictureDifference(const platform::TextScreen& want,
                                     const platform::TextScreen& got) {
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= platform::TextScreen::kCols; ++c)
      if (!platform::LooksAlike(want.At(r, c), got.At(r, c)))
        return "row " + std::to_string(r) + " column " + std::to_string(c) + " in " +
               std::to_string(got.At(r, c).attr) + ", not " + std::to_string(want.At(r, c).attr) +
               "\nwanted: " + want.RowText(r) + "\nshown:  " + got.RowText(r);
  if (want.row() != got.row() || want.col() != got.col())
    return "the cursor at " + std::to_string(got.row()) + "," + std::to_string(got.col()) +
           ", not " + std::to_string(want.row()) + "," + std::to_string(want.col());
  return "";
}

class DoorTest : public ::testing::Test {
 protected:
  DoorTest() : s(env, TestProgram()) {
    // A message library without texts: every entry shows nothing.
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary({});
    Remote();
  }

  // A caller on an open line. The tests read the screens' own bytes, as
  // they go out with whole_screens; what the caller is sent otherwise, and that
  // it shows the same, is tested on its own (tests/game/caller_screen_test.cc).
  void Remote() {
    s.caller.whole_screens = true;
    s.caller.line = env.OpenLine(platform::LineRequest{}).line;
    s.caller.PortOpen = true;
    s.caller.LocalMode = false;
    s.caller.carrier_dropped = false;
    env.line().carrier_lost = false;
  }
  // The sysop at the local keyboard; no line.
  void Local() {
    s.caller.line.reset();
    s.caller.PortOpen = false;
    s.caller.LocalMode = true;
  }
  // What has been sent to the caller so far (the output gathered for the
  // line is handed over first).
  std::string Sent() {
    FlushOutput(s);
    return env.line().TakeSent();
  }
  std::string Row(int row) { return s.screen.RowText(row); }

  // Runs `body` as a session, which it must end; returns the exit reason.
  template <typename Body>
  ExitReason ExpectEnd(Body body) {
    bool returned = false;
    status = RunSession(s, [&] {
      body();
      returned = true;
    });
    if (returned) ADD_FAILURE() << "the session did not end";
    return s.end.reason;
  }

  platform::FakeEnv env;
  Session s;
  int status = -1;  // the exit status of the last ExpectEnd
};

}  // namespace door::testing
