// A door session on the fake Env: a remote call on an open line, or a local one.
#pragma once

#include <gtest/gtest.h>

#include "door/session.h"
#include "platform/fake_env.h"
#include "formats/message_file.h"
#include "platform/run_error.h"

namespace door::testing {

class DoorTest : public ::testing::Test {
 protected:
  DoorTest() : s(env) {
    // A message library without texts: every entry shows nothing.
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary({});
    Remote();
  }

  // A caller on an open line.
  void Remote() {
    s.line = env.OpenLine(platform::LineRequest{}, nullptr);
    s.PortOpen = true;
    s.LocalMode = false;
  }
  // The sysop at the local keyboard; no line.
  void Local() {
    s.line.reset();
    s.PortOpen = false;
    s.LocalMode = true;
  }
  std::string Sent() { return env.line().TakeSent(); }
  std::string Row(int row) { return s.screen.RowText(row); }

  // Runs `body`, which must end the session; returns the exit reason.
  template <typename Body>
  int ExpectEnd(Body body) {
    try {
      body();
    } catch (const platform::ProgramEnd&) {
      return s.ExitReason;
    }
    ADD_FAILURE() << "the session did not end";
    return -1;
  }

  platform::FakeEnv env;
  Session s;
};

}  // namespace door::testing
