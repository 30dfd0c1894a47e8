#include "records/names_in_play.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/text.h"
#include "platform/fault_env.h"
#include "platform/run_error.h"
#include "tests/records/records_fixture.h"

namespace records {
namespace {

using testing::OtherNode;
using testing::RunErrorOf;

std::string Line(const std::string& text) { return formats::Padded(text, kNameSize) + "\r\n"; }
const std::string kTitleLine = Line("Ridgecard names in play");

// Sessions of other nodes on the same board (the same files).
class NamesInPlayTest : public testing::RecordsTest {
 protected:

  // A session of `name` on another node; it holds the name when it can.
  OtherNode& Call(const std::string& name, bool* held = nullptr) {
    nodes.push_back(std::make_unique<OtherNode>(env, name, s.settings.MultiNode));
    OtherNode& n = *nodes.back();
    const bool got = HoldName(n.s, n.r);
    if (held) *held = got;
    return n;
  }

  std::string Table() { return File(NamesFile(s)); }

  std::vector<std::unique_ptr<OtherNode>> nodes;
};

TEST_F(NamesInPlayTest, ANameInPlayIsRefusedElsewhereAsTheRecordsCompareNames) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {
      {"John Smith", "JOHN SMITH ", true},
      {"JOHN SMITH", "  john smith", true},
      // One record: the names agree in the 30 characters it keeps.
      {"A VERY LONG NAME THAT RUNS PAST THIRTY", "A VERY LONG NAME THAT RUNS PAST THE END", true},
      {"JOHN SMITH", "JOHN SMITHS", false},
      {"ANNA", "ANN", false},
      {"ANNA", "ANNA B", false},
  };
  for (bool multi_node : {true, false}) {
    s.settings.MultiNode = multi_node;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.first) + " / " + c.second + (multi_node ? " multi" : " single"));
      bool held = false;
      OtherNode& first = Call(c.first, &held);
      ASSERT_TRUE(held);
      ASSERT_NE(first.r.name_in_play, nullptr);
      const std::string before = Table();
      OtherNode& second = Call(c.second, &held);
      EXPECT_EQ(held, !c.same);
      EXPECT_EQ(second.r.name_in_play != nullptr, !c.same);
      if (c.same) {
        EXPECT_EQ(Table(), before);  // the refused call writes nothing
      }
      // Once the first session has ended, the name is free.
      first.r.name_in_play.reset();
      Call(c.first, &held);
      EXPECT_TRUE(held);
      nodes.clear();
      EXPECT_EQ(env.RangesLocked(NamesFile(s)), 0u);
    }
  }
}

TEST_F(NamesInPlayTest, TheTableHoldsANameALineAndFreeLinesAreTakenAgain) {
  s.settings.MultiNode = true;
  Call("john smith");
  EXPECT_EQ(Table(), kTitleLine + Line("JOHN SMITH"));

  // Forty names at once never keep each other out.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("PLAYER " + std::to_string(i));
  for (const std::string& name : names) {
    bool held = false;
    Call(name, &held);
    EXPECT_TRUE(held) << name;
  }
  EXPECT_EQ(Table().size(), 42u * 32u);
  bool held = true;
  Call("player 17", &held);
  EXPECT_FALSE(held);

  // They end; forty others take their lines, and John's stays his.
  nodes.erase(nodes.begin() + 1, nodes.end());
  for (int i = 0; i < 40; ++i) {
    Call("OTHER " + std::to_string(i), &held);
    EXPECT_TRUE(held) << i;
  }
  EXPECT_EQ(Table().size(), 42u * 32u);
  EXPECT_EQ(Table().substr(32, 32), Line("JOHN SMITH"));
  Call("JOHN SMITH", &held);
  EXPECT_FALSE(held);
}

TEST_F(NamesInPlayTest, ALineNobodyHoldsIsFreeWhateverItShows) {
  s.settings.MultiNode = true;
  // Left by sessions that ended (or nodes that died): John twice.
  env.FileText(NamesFile(s)) =
      kTitleLine + Line("ALICE") + Line("JOHN SMITH") + Line("BOB") + Line("JOHN SMITH");
  const std::string before = Table();
  bool held = false;
  OtherNode& john = Call("John Smith", &held);
  EXPECT_TRUE(held);
  EXPECT_EQ(Table(), before);
  Call("JOHN SMITH", &held);
  EXPECT_FALSE(held);
  Call("ALICE", &held);
  EXPECT_TRUE(held);
  EXPECT_EQ(Table(), before);
  john.r.name_in_play.reset();
  Call("CAROL", &held);  // the first line free: John's old one
  EXPECT_TRUE(held);
  EXPECT_EQ(Table().substr(64, 32), Line("CAROL"));
}

TEST_F(NamesInPlayTest, TheTableHeldForItsMomentIsWaitedForOnEveryBoard) {
  for (bool multi_node : {true, false}) {
    SCOPED_TRACE(multi_node ? "multi" : "single");
    s.settings.MultiNode = multi_node;
    auto other = env.Open(NamesFile(s), platform::OpenMode::kUpdate, platform::Sharing::kNoLocks);
    ASSERT_TRUE(other->TryLockRange(0, 32));
    // Let go after three seconds: the session waits for it.
    env.Schedule(2.5, [&] { other->UnlockRange(0, 32); });
    const double slept = env.slept;
    bool held = false;
    OtherNode& n = Call("JOHN SMITH", &held);
    EXPECT_TRUE(held);
    EXPECT_DOUBLE_EQ(env.slept - slept, 3.0);
    EXPECT_EQ(n.s.end.ShareRetries, 0);
    nodes.clear();

    // Held for good: after 25 waits it is an error, as for any data file.
    ASSERT_TRUE(other->TryLockRange(0, 32));
    OtherNode stuck(env, "JOHN SMITH", multi_node);
    EXPECT_EQ(RunErrorOf([&] { HoldName(stuck.s, stuck.r); }), platform::kPermissionDenied);
    EXPECT_EQ(stuck.r.name_in_play, nullptr);
    other.reset();
  }
}

TEST_F(NamesInPlayTest, OneNodeAloneWithoutLocksPlaysUnguarded) {
  // The names file cannot be opened at all (a disk that fails): one node
  // alone plays on as it always has; a multi-node board reports it.
  for (bool multi_node : {false, true}) {
    platform::FaultEnv failing(env, platform::FaultPlan{1, platform::Fault::kIoError});
    OtherNode n(failing, "JOHN SMITH", multi_node);
    bool held = false;
    const int code = RunErrorOf([&] { held = HoldName(n.s, n.r); });
    EXPECT_EQ(code, multi_node ? platform::kDeviceIo : 0);
    EXPECT_EQ(held, !multi_node);
    EXPECT_EQ(n.r.name_in_play, nullptr);
  }
}

}  // namespace
}  // namespace records
