// `ridge-c --check`: what a call would get, with nothing written.
#include "formats/config_file.h"
#include "game/program.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"

namespace game {

// Gathers the problems in the report instead of stopping at the first: a RunError from the
// settings or from a directory becomes an entry. When CheckStart returns false just the game
// settings are skipped, and the files are still looked at.
door::CheckReport CheckCall(door::Session& s) {
  door::CheckReport report;
  if (door::CheckStart(s, report)) {
    try {
      const formats::GameSettings g = platform::WithShareRetries(s.RetryPolicy(), [&] {
        return formats::ReadGameSettings(s.env, s.FileName(".CFG"), s.settings.MultiNode);
      });
      report.Say("hands", std::to_string(g.HandsPerDay) + " a day, " +
                              std::to_string(g.ExtraDays) + " extra days a day, days ahead from day " +
                              std::to_string(g.PlayAheadDay));
    } catch (const platform::RunError& e) {
      report.Problem(e.what(), "write all 14 lines of RIDGE-C.CFG with rc_setup");
    }
  }
  // The competition's files, each rewritten in the game's directory.
  for (const char* extension : {".HND", ".DAT", ".CHP", ".RES"})
    report.File(s.env, s.FileName(extension), door::FileUse::kReadWritten);
  report.File(s.env, s.FileName(".LCK"), door::FileUse::kWritten);
  if (s.settings.MultiNode) report.File(s.env, s.FileName(".TMP"), door::FileUse::kWritten);
  // The bulletins are made anew beside where they lie.
  for (const std::string& bulletin : {s.settings.TextBulletin, s.settings.AnsiBulletin}) {
    if (bulletin.empty()) continue;
    report.File(s.env, bulletin, door::FileUse::kWritten);
    const size_t slash = bulletin.rfind(formats::kPathSeparator);
    if (slash == std::string::npos) continue;
    // The directory is what stands before the last separator. With "/" as separator, "out/day.txt"
    // gives "out", and "/day.txt" gives "/", since cutting at 0 would leave an empty name.
    const std::string dir = slash == 0 ? "/" : bulletin.substr(0, slash);
    try {
      // Tested besides the file itself, because making a file anew needs a directory that can be
      // written.
      s.env.CheckDirectoryWritable(dir);
    } catch (const platform::RunError& e) {
      report.Problem("the bulletins' directory cannot be written: " + e.detail(),
                     "let the door's account write there, or set lines 7 and 8 with rc_setup");
    }
  }
  return report;
}

}  // namespace game
