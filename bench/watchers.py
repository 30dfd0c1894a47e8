#!/usr/bin/python3
"""What watching a node costs the call: the door's idle CPU and its answer
time to the caller's play keys with no watcher, then with two rc_watch
attached, in one run of one call.

The call is key_latency.py's (a remote colour caller on COM1, a
pseudo-terminal; the sysop's console a second one, read and thrown away).
On the board the door's CPU is read from /proc over an idle spell, then
the move keys are timed; two rc_watch are attached (each on an 80 x 25
pseudo-terminal whose output is read and thrown away) and the same is
measured again; the watchers detach with Ctrl-] and the call ends.

    cmake --build build --target bench_watchers
    /usr/bin/python3 bench/watchers.py --build build [--keys 1000] [--idle 20]
        [--no-watchers]

With --no-watchers only the first half is measured (and no rc_watch is
needed): a build from before the watch point gives the figures to compare.
"""

import argparse
import fcntl
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from door_harness import FAKETIME_LIB, SHIPPED, door_sys  # noqa: E402
from key_latency import Call, leave, measure, opening, percentile  # noqa: E402


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wakeups(pid):
    """How often the process has given up the processor of its own accord:
    each wait it woke from."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise RuntimeError("no voluntary_ctxt_switches in /proc/%d/status" % pid)


def idle_cpu(call, seconds):
    """The door's CPU over `seconds` of waiting for a key, in % of one core,
    and its wakeups per second."""
    call.drain()
    pid = call.proc.pid
    before, woken, start = cpu_seconds(pid), wakeups(pid), time.perf_counter()
    end = start + seconds
    while time.perf_counter() < end:
        call.read(min(0.5, end - time.perf_counter()))
    spent, woken = cpu_seconds(pid) - before, wakeups(pid) - woken
    wall = time.perf_counter() - start
    return "idle CPU %.3f%% of one core, %.2f wakeups/s over %.0f s" % (
        100.0 * spent / wall, woken / wall, wall)


class Watcher:
    """rc_watch on a pseudo-terminal of 80 x 25 whose output is thrown away."""

    def __init__(self, build, work, node):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.received = 0
        self.proc = subprocess.Popen([os.path.join(build, "rc_watch"), node], cwd=work,
                                     stdin=slave, stdout=slave, stderr=slave,
                                     env=dict(os.environ, TERM="xterm"), start_new_session=True)
        os.close(slave)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.received += len(data)

    def wait_shown(self, least=2000, timeout=10.0):
        end = time.time() + timeout
        while self.received < least:
            if time.time() > end or self.proc.poll() is not None:
                raise RuntimeError("rc_watch showed nothing")
            time.sleep(0.05)

    def detach(self):
        os.write(self.master, b"\x1d")
        self.proc.wait(timeout=10)
        os.close(self.master)


def latency(ms):
    ms = sorted(ms)
    return "p50 %.3f ms  p90 %.3f ms  p99 %.3f ms  max %.3f ms  mean %.3f ms" % (
        percentile(ms, 50), percentile(ms, 90), percentile(ms, 99), ms[-1], statistics.fmean(ms))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--keys", type=int, default=1000, help="move keys to time each way")
    parser.add_argument("--idle", type=float, default=20.0, help="seconds of idle measured")
    parser.add_argument("--no-watchers", action="store_true",
                        help="measure the call without watchers only")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for program in ("ridge-c",) if args.no_watchers else ("ridge-c", "rc_watch"):
        if not os.access(os.path.join(build, program), os.X_OK):
            sys.exit("no %s in %s: build first" % (program, build))
    if not os.path.exists(FAKETIME_LIB):
        sys.exit("%s is missing: apt-get install libfaketime" % FAKETIME_LIB)

    work = tempfile.mkdtemp(prefix="ridgecard-bench-")
    for name in SHIPPED:
        if os.path.exists(os.path.join(build, "demo", name)):
            shutil.copy(os.path.join(build, "demo", name), work)
    door_sys(os.path.join(work, "DOOR.SYS"), speed="38400")
    call = Call(build, work, "pty")
    watchers = []
    try:
        opening(call, work)
        idle0 = idle_cpu(call, args.idle)
        keys0 = [t * 1000 for t in measure(call, args.keys)]
        if args.no_watchers:
            leave(call)
            call.end()
            shutil.rmtree(work, True)
            print("no watcher:   %s; key to answer: %s" % (idle0, latency(keys0)))
            return 0
        watchers = [Watcher(build, work, "1"), Watcher(build, work, "1")]
        for w in watchers:
            w.wait_shown()
        idle2 = idle_cpu(call, args.idle)
        keys2 = [t * 1000 for t in measure(call, args.keys)]
        shown = [w.received for w in watchers]
        for w in watchers:
            w.detach()
        leave(call)
    except BaseException:
        for w in watchers:
            if w.proc.poll() is None:
                w.proc.kill()
        call.abandon(work)
        raise
    call.end()
    shutil.rmtree(work, True)
    print("ridge-c on the board, caller on a pseudo-terminal as COM1, console a pseudo-terminal")
    print("no watcher:   %s; key to answer: %s" % (idle0, latency(keys0)))
    print("two watchers: %s; key to answer: %s" % (idle2, latency(keys2)))
    print("  (the watchers' terminals took %s bytes)" % " and ".join(str(n) for n in shown))
    return 0


if __name__ == "__main__":
    sys.exit(main())
