// The configuration file and DOORINFO.DAT as the game and the setup program
// read them: the input is the file (both files at once), read for lines 1-11,
// lines 12-14, the setup program's 14 lines and the node records.
#include <climits>

#include "formats/config_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::FakeEnv env;
  const std::string file = fuzz::Bytes(data, size);
  env.FileText("RIDGE-C.CFG") = file;
  env.FileText("nodes/doorinfo.dat") = file;

  fuzz::Defined([&] {
    const formats::DoorSettings d = formats::ReadDoorSettings(env, "RIDGE-C.CFG");
    FUZZ_CHECK(d.Comment.size() <= 50);
    d.LoggingOn();
  });
  for (bool multi : {false, true}) {
    fuzz::Defined([&] {
      const formats::GameSettings g = formats::ReadGameSettings(env, "RIDGE-C.CFG", multi);
      FUZZ_CHECK(g.HandsPerDay >= 1 && g.HandsPerDay <= 5);
      FUZZ_CHECK(g.ExtraDays >= 0);
      FUZZ_CHECK(g.PlayAheadDay >= 1 && g.PlayAheadDay <= 31);
    });
  }
  fuzz::Defined([&] {
    const formats::SetupConfig c = formats::ReadSetupConfig(env, "RIDGE-C.CFG");
    FUZZ_CHECK(c.found);
    using enum formats::ConfigLine;
    const std::string& log_flag = formats::LineOf(c.lines, kLogFlag);
    FUZZ_CHECK(log_flag == "Y" || log_flag == "N");
    // Lines are kept whole, however long: each is a piece of the file.
    for (const std::string& line : c.lines) FUZZ_CHECK(line.size() <= file.size());
    formats::ProposeAnsiBulletin(formats::LineOf(c.lines, kTextBulletin),
                                 formats::LineOf(c.lines, kAnsiBulletin));
    // What the setup program writes back can be read again.
    formats::WriteSetupConfig(env, "COPY.CFG", c.lines);
    FUZZ_CHECK(formats::ReadSetupConfig(env, "COPY.CFG").found);
  });
  for (int node : {1, 2, 7, 250, INT_MAX}) {
    fuzz::Defined([&] {
      const formats::NodeRecord r =
          formats::ReadNodeRecord(env, "nodes/", node, platform::Sharing::kNoLocks);
      FUZZ_CHECK(r.Encode().size() == static_cast<size_t>(formats::kNodeRecordSize));
      FUZZ_CHECK(r.PortNumber() >= 0);
      r.Interrupt();
      r.DirectoryTrimmed();
    });
  }
  return 0;
}
