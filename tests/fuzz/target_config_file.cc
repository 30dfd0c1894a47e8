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
    FUZZ_CHECK(c.lines[3] == "Y" || c.lines[3] == "N");
    // Lines are kept whole, however long: each is a piece of the file (but
    // line 4, which the reading makes "Y" or "N", an empty file included).
    for (size_t i = 0; i < c.lines.size(); ++i)
      if (i != 3) FUZZ_CHECK(c.lines[i].size() <= file.size());
    formats::ProposeAnsiBulletin(c.lines[6], c.lines[7]);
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
