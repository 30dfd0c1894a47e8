// CPU used by a session that waits for a key: one GetInput of ten seconds
// (the time limit ends it), reported as a share of one core.
//
//   cmake --build build --target bench_idle_cpu && build/bench/bench_idle_cpu [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "door/input.h"
#include "door/session.h"
#include "platform/posix_env.h"
#include "platform/run_error.h"

int main(int argc, char** argv) {
  const long seconds = argc > 1 ? std::atol(argv[1]) : 10;
  platform::PosixEnv env;
  door::DoorProgram program;
  program.short_name = "RIDGE-C";
  door::Session s(env, program);
  s.caller.LocalMode = true;
  s.clock.phase = door::SessionPhase::kProgram;
  s.clock.StartTime = door::ClockSeconds(s);
  s.clock.EndTime = s.clock.StartTime + seconds;

  const auto wall_start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  try {
    door::GetKey(s);
  } catch (const door::SessionEnd&) {
    // the time limit ended the wait
  }
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  env.console().Finish();
  std::printf("idle_cpu: %.3f s of CPU in %.1f s waiting: %.3f%% of one core\n", cpu, wall,
              100.0 * cpu / wall);
  return 0;
}
