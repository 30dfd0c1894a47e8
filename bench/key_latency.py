#!/usr/bin/python3
"""How fast the door answers a caller's play keys, and how long a call takes
to show its first screen.

Runs the built ridge-c in a fresh copy of the demo board directory for a
remote colour caller, the caller's line a pseudo-terminal driven from here.
The program's clock is libfaketime preloaded into it, starting at a fixed
date.

Start to the first screen: the time from the program's start to the first
byte of the opening screen (the first byte after the terminal probe), on
each kind of line: FOSSIL (the pseudo-terminal is the program's standard
input and output, so there is no local screen), a pty line (the
pseudo-terminal as COM1, RC_COM1, the sysop's console a second one) and a
DOOR32.SYS serial line (the pseudo-terminal's descriptor inherited, the
sysop's console a second one); each with a caller's terminal that answers
the request for its cursor position and with one that answers nothing. The
median of --starts calls of each.

Key latency: a call on a pty line whose sysop's console is a second
pseudo-terminal that is read and thrown away (or, with --console none, no
terminal at all, so that the local screen is kept in memory only). The
caller goes through the opening dialogue, the title and the main menu to
the board and then types the move keys "4" and "6" in turn, one at a time:
for each key, the time from its write on the caller's side of the line to
the first byte of the answer that comes back, and the door's own CPU time
(its scheduler's count) and read and write system calls a key over them. The
call is then ended through the hand-over prompt and the report question.
With --starts 0 only the keys are timed.

    cmake --build build --target bench_key_latency
    /usr/bin/python3 bench/key_latency.py --build build [--keys 2000]
        [--starts 5] [--console pty|none] [--keep]
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from door_harness import FAKETIME_LIB, SHIPPED, config_line, door32_sys, door_sys  # noqa: E402

DATE = "1994-12-25 14:02:00"
RIP_PROBE = b"\x1b[!"
POSITION_REQUEST = b"\x1b[6n"
POSITION_ANSWER = b"\x1b[24;80R"
LINES = ("FOSSIL", "pty line", "DOOR32.SYS")


class Call:
    """The program with the caller's line and the sysop's console. The
    caller's terminal answers a request for its cursor position when
    `answers`."""

    def __init__(self, build, work, line="pty line", console="pty", answers=True):
        self.master, slave = os.openpty()
        tty.setraw(self.master)
        self.answers = answers
        env = dict(os.environ, TERM="xterm", LD_PRELOAD=FAKETIME_LIB, FAKETIME="@" + DATE)
        argv = [os.path.join(build, "ridge-c")]
        pass_fds = ()
        if line == "FOSSIL":
            console = "none"
            argv.append("FOSSIL")
            door_sys(os.path.join(work, "DOOR.SYS"), speed="38400")
        elif line == "DOOR32.SYS":
            config_line(work, 6, "DOOR32.SYS")
            door32_sys(os.path.join(work, "door32.sys"), comm_type="1", handle=str(slave))
            pass_fds = (slave,)
        else:
            env["RC_COM1"] = os.ttyname(slave)
            door_sys(os.path.join(work, "DOOR.SYS"), speed="38400")  # a remote colour caller
        self.console = None
        if line == "FOSSIL":
            stdio = dict(stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
        elif console == "pty":
            self.console, console_slave = os.openpty()
            stdio = dict(stdin=console_slave, stdout=console_slave, stderr=subprocess.DEVNULL)
        else:
            stdio = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
        self.received = b""
        self.arrivals = []  # (bytes received so far, time) at each read
        self.started = time.perf_counter()
        self.proc = subprocess.Popen(argv, cwd=work, env=env, start_new_session=True,
                                     pass_fds=pass_fds, **stdio)
        os.close(slave)  # the door has its own
        if self.console is not None:
            os.close(console_slave)

    def read(self, timeout):
        """Reads what is there within `timeout` seconds: the caller's bytes
        (and their arrival time) or b"" when nothing came for the caller."""
        fds = [self.master] + ([self.console] if self.console is not None else [])
        end = time.perf_counter() + timeout
        while True:
            left = max(0.0, end - time.perf_counter())
            ready, _, _ = select.select(fds, [], [], left)
            if not ready:
                return b"", None
            if self.console is not None and self.console in ready:
                try:
                    shown = os.read(self.console, 65536)  # the sysop's screen: not measured
                except OSError:
                    shown = b""
                if not shown:
                    fds.remove(self.console)
            if self.master in ready:
                at = time.perf_counter()
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return b"", None
                seen = self.received[-len(POSITION_REQUEST):] + data
                self.received += data
                self.arrivals.append((len(self.received), at))
                if self.answers and POSITION_REQUEST in seen:
                    self.send(POSITION_ANSWER)
                return data, at

    def drain(self):
        """Takes whatever has already arrived."""
        while True:
            data, _ = self.read(0)
            if not data:
                return

    def wait_for(self, text, timeout=20.0):
        """Reads until the caller has been sent `text` (a run of bytes as
        the door sends it)."""
        end = time.perf_counter() + timeout
        while text not in self.received:
            if time.perf_counter() > end or self.proc.poll() is not None:
                raise RuntimeError("the caller was never sent %r; got %r"
                                   % (text, self.received[-200:]))
            self.read(0.1)

    def wait_quiet(self, seconds):
        """Reads until nothing has come for `seconds`."""
        while self.read(seconds)[0]:
            pass

    def send(self, data):
        os.write(self.master, data)

    def kill(self):
        """Ends the program (its own process group, the one this script
        started) at once."""
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()

    def abandon(self, work):
        """After a failure: the program is killed, its directory kept."""
        self.kill()
        print("work directory kept: %s" % work, file=sys.stderr)

    def end(self, timeout=20.0):
        try:
            self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise RuntimeError("the program did not end")
        finally:
            self.close()

    def close(self):
        os.close(self.master)
        if self.console is not None:
            os.close(self.console)


def since_start(call, offset):
    """When the byte at `offset` of what the caller got arrived, after the
    program's start."""
    for received, at in call.arrivals:
        if received > offset:
            return at - call.started
    raise RuntimeError("byte %d never came" % offset)


def first_screen(call):
    """Waits for the opening prompt; the times of the first byte on the line
    and of the first byte after the terminal probe (the RIP request, and the
    position request behind it where the program sends one)."""
    call.wait_for(b"to continue")
    probe = call.received.find(RIP_PROBE)
    if probe < 0:
        raise RuntimeError("no terminal probe: %r" % call.received[:40])
    after = probe + len(RIP_PROBE)
    if call.received.startswith(POSITION_REQUEST, after):
        after += len(POSITION_REQUEST)
    return since_start(call, 0), since_start(call, after)


def opening(call, work):
    """Through the opening to the board."""
    first_screen(call)
    time.sleep(0.2)
    call.send(b"x")
    # The title screen, then a moment for its last pieces (a key typed while
    # they go out would be dropped).
    call.wait_for(b"press S to skip")
    call.wait_quiet(0.3)
    call.send(b"x")
    call.wait_for(b"Your choice:")
    call.send(b"1")
    call.wait_for(b"call the hand over")  # the marker comes with it
    call.wait_quiet(0.3)


def measure(call, keys):
    """The answer times of `keys` move keys, in seconds."""
    times = []
    for k in range(keys):
        call.drain()
        key = b"4" if k % 2 == 0 else b"6"
        sent = time.perf_counter()
        call.send(key)
        data, at = call.read(5.0)
        if not data:
            raise RuntimeError("no answer to key %d (%r)" % (k, key))
        times.append(at - sent)
        answer = data
        while b">" not in answer:  # the rest of the answer: the marker drawn
            more, _ = call.read(5.0)
            if not more:
                raise RuntimeError("the answer to key %d has no marker: %r" % (k, answer))
            answer += more
    return times


def door_use(pid):
    """The door's CPU time so far (ns, from the scheduler's own count) and
    its read and write system calls so far."""
    with open("/proc/%d/schedstat" % pid) as f:
        cpu = int(f.read().split()[0])
    io = {}
    with open("/proc/%d/io" % pid) as f:
        for line in f:
            name, value = line.split(":")
            io[name] = int(value)
    return cpu, io["syscr"] + io["syscw"]


def leave(call):
    call.send(b"D")
    call.wait_for(b"hand(s) left")
    call.send(b"Q")
    call.wait_for(b"before you go?")
    call.send(b"N")
    call.wait_for(b"Please Wait")


def percentile(sorted_values, p):
    k = min(len(sorted_values) - 1, max(0, round(p / 100 * (len(sorted_values) - 1))))
    return sorted_values[k]


def fresh_board(demo):
    work = tempfile.mkdtemp(prefix="ridgecard-bench-")
    for name in SHIPPED:
        if os.path.exists(os.path.join(demo, name)):
            shutil.copy(os.path.join(demo, name), work)
    return work


def start_times(build, demo, line, answers, starts):
    """The medians of `starts` calls: start to the first byte on the line,
    and start to the first screen, in seconds."""
    firsts, screens = [], []
    for _ in range(starts):
        work = fresh_board(demo)
        call = Call(build, work, line=line, answers=answers)
        try:
            first, screen = first_screen(call)
        finally:
            call.kill()
            call.close()
            shutil.rmtree(work, True)
        firsts.append(first)
        screens.append(screen)
    return statistics.median(firsts), statistics.median(screens)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="the build directory (ridge-c and demo/)")
    parser.add_argument("--keys", type=int, default=2000, help="move keys to time (>= 1000)")
    parser.add_argument("--starts", type=int, default=5,
                        help="calls timed to their first screen, for each kind of line "
                             "(0: none, the key answers only)")
    parser.add_argument("--console", choices=("pty", "none"), default="pty",
                        help="the sysop's console of the key latency's call: a "
                             "pseudo-terminal, or none")
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    ridge = os.path.join(build, "ridge-c")
    demo = os.path.join(build, "demo")
    if not os.access(ridge, os.X_OK) or not os.path.isdir(demo):
        sys.exit("no %s or %s: build first (cmake --build %s)" % (ridge, demo, build))
    if not os.path.exists(FAKETIME_LIB):
        sys.exit("%s is missing: apt-get install libfaketime" % FAKETIME_LIB)
    if args.keys < 1000:
        sys.exit("--keys: at least 1000")

    if args.starts:
        print("ridge-c, start to the first screen (median of %d calls; the caller's terminal "
              "answers its position / answers nothing):" % args.starts)
    for line in LINES if args.starts else ():
        first, screen = start_times(build, demo, line, True, args.starts)
        _, silent = start_times(build, demo, line, False, args.starts)
        print("  %-10s %8.1f ms / %8.1f ms  (the first byte on the line: %.1f ms)"
              % (line, screen * 1000, silent * 1000, first * 1000), flush=True)

    work = fresh_board(demo)
    call = Call(build, work, console=args.console)
    try:
        opening(call, work)
        cpu_before, calls_before = door_use(call.proc.pid)
        times = measure(call, args.keys)
        cpu_after, calls_after = door_use(call.proc.pid)
        leave(call)
    except BaseException:
        call.abandon(work)
        raise
    call.end()
    if args.keep:
        print("work directory kept: %s" % work)
    else:
        shutil.rmtree(work, True)

    ms = sorted(t * 1000 for t in times)
    print("ridge-c, caller on a pseudo-terminal as COM1, sysop's console: %s"
          % ("a pseudo-terminal" if args.console == "pty" else "none"))
    print("move keys answered: %d ('4' and '6' in turn)" % len(ms))
    print("key to the first byte of its answer:  p50 %.3f ms  p90 %.3f ms  p99 %.3f ms  "
          "max %.3f ms  mean %.3f ms"
          % (percentile(ms, 50), percentile(ms, 90), percentile(ms, 99), ms[-1],
             statistics.fmean(ms)))
    print("the door's own work a key:  %.1f us of CPU, %.2f reads and writes"
          % ((cpu_after - cpu_before) / 1000 / len(ms), (calls_after - calls_before) / len(ms)))
    if call.proc.returncode != 0:
        print("note: ridge-c ended with status %d" % call.proc.returncode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
