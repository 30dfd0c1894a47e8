// What the fuzz targets share: the input as bytes, the ends that bad input is
// allowed, the checks of what must hold whatever the input, and a caller's
// session of the game on the fake Env.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "door/input.h"
#include "door/session.h"
#include "formats/message_file.h"
#include "game/program.h"
#include "platform/check.h"
#include "platform/fake_env.h"
#include "platform/run_error.h"
#include "records/champions.h"
#include "records/records.h"

namespace fuzz {

inline std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Runs `body`. Bad input may end it with the clear error (RunError), or with
// the defined end of the session or the program; anything else escapes to
// the fuzzer as a finding.
template <typename Body>
void Defined(Body&& body) {
  try {
    body();
  } catch (const platform::RunError&) {
  } catch (const door::SessionEnd&) {
  } catch (const platform::ProgramEnd&) {
  }
}

// A property that must hold whatever the input: a failure is a finding,
// reported and ended as a failed RIDGE_DCHECK is, in every build.
#define FUZZ_CHECK(condition)  \
  ((condition) ? static_cast<void>(0) \
               : ::platform::CheckFailed(__FILE__, __LINE__, #condition))

// The game's session of a remote caller on an open line, with an empty
// message library and an hour on the clock. The line drops a minute (of the
// fake clock) after the start, so that every wait for the caller ends.
struct CallerSession {
  CallerSession() : s(env, game::RidgecardProgram()) {
    env.FileText(s.FileName(".SLB")) = formats::LayOutLibrary({});
    s.caller.line = env.OpenLine(platform::LineRequest{}).line;
    s.caller.PortOpen = true;
    s.clock.phase = door::SessionPhase::kProgram;
    door::SetTimes(s, 60);
    env.Schedule(60, [this] { env.line().carrier_lost = true; });
  }
  CallerSession(const CallerSession&) = delete;
  CallerSession& operator=(const CallerSession&) = delete;

  platform::FakeEnv env;
  door::Session s;
};

// Lays the competition's files out from `bytes`: with `champions_first`,
// its first 1382 bytes (or fewer, as the input has them) are the champions
// record on file, otherwise a new record made at `made` is there. What is
// left is each file of `names`; none of them is there when nothing is left.
inline void LayOutRecords(CallerSession& f, std::string bytes, bool champions_first,
                          const platform::LocalTime& made,
                          std::initializer_list<std::string> names) {
  const std::string champions = records::ChampionsFile(f.s);
  if (champions_first) {
    const size_t length = std::min(bytes.size(), records::kChampRecordSize);
    f.env.FileText(champions) = bytes.substr(0, length);
    bytes.erase(0, length);
  } else {
    f.env.FileText(champions) = records::NewChampRecord(made).Encode();
  }
  if (bytes.empty()) return;
  for (const std::string& name : names) f.env.FileText(name) = bytes;
}

}  // namespace fuzz
