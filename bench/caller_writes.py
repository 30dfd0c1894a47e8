#!/usr/bin/python3
"""How the door's output reaches the caller: the write system calls and bytes
on the caller's connection, and the other system calls made along the way.

Runs the built ridge-c FOSSIL in a fresh copy of the demo board directory,
with a DOOR.SYS for a remote colour caller, under strace -f. The caller's
connection (the program's standard input and output) is a pair of pipes or
one socket, driven from here. The call is cut into stages (see STAGES); for
each, the table counts the writes to the caller's descriptor, the bytes they
carried, polls, fcntl calls and all system calls of the program.

    cmake --build build --target bench_caller_writes
    /usr/bin/python3 bench/caller_writes.py --build build [--line socket]
        [--faketime [DATE]] [--utf8] [--by-call] [--keep]
"""

import argparse
import collections
import os
import re
import selectors
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from door_harness import FAKETIME_LIB, SHIPPED, door_sys  # noqa: E402

STRACE = "/usr/bin/strace"
DATE = "1994-12-25 14:02:00"


class Stage:
    """One stage of the call.

    It ends once the caller has been sent `until` (the text as the caller
    reads it, colour and cursor codes aside), or when the program ends if
    `until` is None. If `then` is given the caller types it (after a pause)
    and the stage ends with the last write system call to the caller before
    the program reads those keys; every call after that write up to that
    read is the wait, shown apart, and the next stage starts with the read.
    If `then` is None the stage ends with the write that completes `until`,
    and the next stage starts at once.
    """

    def __init__(self, name, until=None, then=None):
        self.name, self.until, self.then = name, until, then


# The call, stage by stage: the caller is dealt a hand, calls it over at
# once and leaves.
STAGES = [
    Stage("opening screen", until="Press Any Key to continue", then=b"x"),
    Stage("title", until="press S to skip", then=b"x"),
    Stage("main menu", until="Your choice:", then=b"1"),
    Stage("full board", until="help   redraw", then=b"D"),
    Stage("hand called over", until="hand(s) left to play", then=b"Q"),
    Stage("leaving", until="standings before you go?", then=b"N"),
    Stage("goodbye", until=None),
]

WRITES = {"write", "writev", "pwrite64", "pwritev", "pwritev2", "send", "sendto", "sendmsg",
          "sendmmsg"}
READS = {"read", "readv", "pread64", "recv", "recvfrom", "recvmsg", "recvmmsg"}
POLLS = {"poll", "ppoll", "select", "pselect6", "_newselect", "epoll_wait", "epoll_pwait",
         "epoll_pwait2"}
FCNTLS = {"fcntl", "fcntl64"}
CALLER_FDS = {0, 1}  # the caller's connection is standard input and output

CSI = re.compile(rb"\x1b\[[0-9;?!]*[ -/]*[@-~]")


def text_end(data, needle):
    """The byte offset just after the first `needle` in what the caller was
    sent, reading past colour and cursor codes; None if not there yet."""
    plain = bytearray()
    where = []  # offset in `data` of each byte of `plain`
    i = 0
    while i < len(data):
        m = CSI.match(data, i) if data[i] == 0x1b else None
        if m:
            i = m.end()
            continue
        plain.append(data[i])
        where.append(i)
        i += 1
    k = bytes(plain).find(needle.encode("cp437"))
    if k < 0:
        return None
    return where[k + len(needle) - 1] + 1


# ---------------------------------------------------------------- the call


class Caller:
    """The caller's end of the connection."""

    def __init__(self, kind):
        self.received = b""
        if kind == "socket":
            mine, theirs = socket.socketpair()
            self.child_in = self.child_out = theirs.detach()
            self.read_fd = self.write_fd = mine.detach()
        else:
            self.child_in, self.write_fd = os.pipe()
            self.read_fd, self.child_out = os.pipe()
        os.set_blocking(self.read_fd, False)
        self.sel = selectors.DefaultSelector()
        self.sel.register(self.read_fd, selectors.EVENT_READ)
        self.eof = False

    def started(self):
        """The program has its ends now; ours are all we keep."""
        for fd in {self.child_in, self.child_out}:
            os.close(fd)

    def pump(self, seconds):
        end = time.time() + seconds
        while not self.eof:
            left = end - time.time()
            if left <= 0 or not self.sel.select(left):
                break
            try:
                data = os.read(self.read_fd, 65536)
            except BlockingIOError:
                continue
            if not data:
                self.eof = True
                break
            self.received += data

    def send(self, data):
        os.write(self.write_fd, data)

    def hang_up(self):
        for fd in {self.read_fd, self.write_fd}:
            try:
                os.close(fd)
            except OSError:
                pass


def run_call(build, line, pause, timeout, date, keep, utf8=False):
    ridge = os.path.join(build, "ridge-c")
    demo = os.path.join(build, "demo")
    if not os.access(ridge, os.X_OK) or not os.path.isdir(demo):
        sys.exit("no %s or %s: build first (cmake --build %s)" % (ridge, demo, build))
    work = tempfile.mkdtemp(prefix="ridgecard-bench-")
    for name in SHIPPED:
        if os.path.exists(os.path.join(demo, name)):
            shutil.copy(os.path.join(demo, name), work)
    door_sys(os.path.join(work, "DOOR.SYS"), speed="38400")  # a remote colour caller
    trace = os.path.join(work, "strace.out")

    argv = [STRACE, "-f", "-qq", "-ttt", "-s", "0", "-o", trace, ridge, "FOSSIL"]
    if utf8:  # the stages' texts are ASCII: found the same way in UTF-8
        argv.append("UTF8")
    env = dict(os.environ)
    if date:  # the library preloaded, so that strace's child is ridge-c itself
        env.update(LD_PRELOAD=FAKETIME_LIB, FAKETIME="@" + date, FAKETIME_NO_CACHE="1")

    caller = Caller(line)
    stderr = open(os.path.join(work, "stderr.out"), "wb")
    proc = subprocess.Popen(argv, cwd=work, stdin=caller.child_in, stdout=caller.child_out,
                            stderr=stderr, env=env, start_new_session=True)
    caller.started()
    marks = []  # per stage: byte offset where its text ends (None: the end)
    try:
        for stage in STAGES:
            if stage.until is None:
                end = time.time() + timeout
                while not caller.eof and time.time() < end:
                    caller.pump(0.2)
                if not caller.eof:
                    raise RuntimeError("the program did not end within %g s" % timeout)
                marks.append(None)
                continue
            end = time.time() + timeout
            offset = None
            while offset is None:
                if caller.eof or time.time() > end:
                    raise RuntimeError("the caller was never sent %r; got %r"
                                       % (stage.until, caller.received[-300:]))
                caller.pump(0.05)
                offset = text_end(caller.received, stage.until)
            marks.append(offset)
            if stage.then is not None:
                caller.pump(pause)  # let the program settle into its wait
                caller.send(stage.then)
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise RuntimeError("strace did not end within %g s" % timeout)
    except BaseException:
        caller.hang_up()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)  # the group this script started
            proc.wait()
        print("work directory kept: %s" % work, file=sys.stderr)
        raise
    caller.hang_up()
    stderr.close()
    if proc.returncode != 0:
        print("note: ridge-c (under strace) ended with status %d" % proc.returncode)
    with open(trace, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if keep:
        print("work directory kept: %s" % work)
    else:
        shutil.rmtree(work, True)
    return lines, caller.received, marks, ridge


# ---------------------------------------------------------------- the trace

CALL = re.compile(r"^(\d+)\s+([\d.]+)\s+(\w+)\((.*)$")
RESUMED = re.compile(r"^(\d+)\s+([\d.]+)\s+<\.\.\. (\w+) resumed>(.*)$")


class Event:
    __slots__ = ("pid", "time", "name", "fd", "ret", "args")

    def __init__(self, pid, t, name, args):
        self.pid, self.time, self.name, self.args = pid, t, name, args
        self.ret = None
        m = re.match(r"\s*(-?\d+)\s*[,)]", args)
        self.fd = int(m.group(1)) if m else None


def result_of(rest):
    """The return value at the end of a strace line, or None."""
    k = rest.rfind(") = ")
    if k < 0:
        return None
    m = re.match(r"(-?\d+|0x[0-9a-f]+)", rest[k + 4:])
    if not m:
        return None
    return int(m.group(1), 0)


def parse(lines):
    events, pending = [], {}
    for line in lines:
        m = RESUMED.match(line)
        if m:
            pid, rest = int(m.group(1)), m.group(4)
            e = pending.pop(pid, None)
            if e is not None:
                e.ret = result_of(")" + rest if rest.startswith(" = ") else rest)
            continue
        m = CALL.match(line)
        if not m:
            continue  # signals, exits
        pid, t, name, rest = int(m.group(1)), float(m.group(2)), m.group(3), m.group(4)
        e = Event(pid, t, name, rest)
        events.append(e)
        if rest.endswith("<unfinished ...>"):
            pending[pid] = e
        else:
            e.ret = result_of(rest)
    return events


def program_events(events, ridge):
    """The calls of ridge-c and whatever it starts, from its exec on."""
    start = None
    for i, e in enumerate(events):
        if e.name == "execve" and e.args.startswith('"%s"' % ridge) and e.ret == 0:
            start = i
            break
    if start is None:
        sys.exit("the trace shows no exec of %s" % ridge)
    before = {e.pid for e in events[:start]}
    pid = events[start].pid
    return [e for e in events[start:] if e.pid == pid or e.pid not in before]


def is_caller_write(e):
    return e.name in WRITES and e.fd in CALLER_FDS


def is_caller_read(e):
    return e.name in READS and e.fd in CALLER_FDS and (e.ret or 0) > 0


def split(events, marks):
    """Cuts the program's calls into (name, calls) rows: the stages and, where
    the caller types, the wait before the program reads the keys."""
    rows, i, sent = [], 0, 0
    for stage, mark in zip(STAGES, marks):
        if mark is None:
            rows.append((stage.name, events[i:]))
            i = len(events)
            continue
        j = i  # the write that completes the stage's text
        while j < len(events):
            e = events[j]
            if is_caller_write(e) and (e.ret or 0) > 0:
                sent += e.ret
                if sent >= mark:
                    break
            j += 1
        if j == len(events):
            sys.exit("the trace never wrote the text of stage %r" % stage.name)
        if stage.then is None:
            rows.append((stage.name, events[i:j + 1]))
            i = j + 1
            continue
        k = j + 1  # the read of the caller's keys
        while k < len(events) and not is_caller_read(events[k]):
            k += 1
        last = j  # the last write to the caller before that read
        for n in range(j + 1, k):
            if is_caller_write(events[n]):
                last = n
                if (events[n].ret or 0) > 0:
                    sent += events[n].ret
        rows.append((stage.name, events[i:last + 1]))
        rows.append(("  (wait for the key)", events[last + 1:k]))
        i = k
    return rows


def count(calls):
    writes = [e for e in calls if is_caller_write(e)]
    return {
        "writes": len(writes),
        "bytes": sum(e.ret for e in writes if e.ret and e.ret > 0),
        "polls": sum(1 for e in calls if e.name in POLLS),
        "fcntl": sum(1 for e in calls if e.name in FCNTLS),
        "total": len(calls),
        "seconds": calls[-1].time - calls[0].time if calls else 0.0,
    }


def print_table(rows, all_events):
    head = ("stage", "writes", "bytes", "bytes/write", "polls", "fcntl", "other", "total",
            "seconds")
    fmt = "%-22s %7s %7s %11s %7s %7s %7s %7s %8s"
    print(fmt % head)
    for name, calls in rows + [("whole call", all_events)]:
        c = count(calls)
        per = "%.1f" % (c["bytes"] / c["writes"]) if c["writes"] else "-"
        other = c["total"] - c["writes"] - c["polls"] - c["fcntl"]
        print(fmt % (name, c["writes"], c["bytes"], per, c["polls"], c["fcntl"], other, c["total"],
                     "%.2f" % c["seconds"]))


def print_by_call(rows):
    for name, calls in rows:
        tally = collections.Counter(e.name for e in calls)
        print("%s: %s" % (name.strip(), ", ".join("%s %d" % kv for kv in tally.most_common())))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="the build directory (ridge-c and demo/)")
    parser.add_argument("--line", choices=("pipe", "socket"), default="pipe",
                        help="the caller's connection: two pipes, or one socket on both")
    parser.add_argument("--pause", type=float, default=0.5,
                        help="seconds the caller waits at a prompt before typing")
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--faketime", nargs="?", const=DATE, metavar="DATE",
                        help="run with libfaketime preloaded, on DATE (default %s); "
                        "it adds some calls of its own at start-up" % DATE)
    parser.add_argument("--utf8", action="store_true",
                        help="a caller on a UTF-8 terminal (ridge-c FOSSIL UTF8)")
    parser.add_argument("--by-call", action="store_true",
                        help="also list every stage's calls by name")
    parser.add_argument("--keep", action="store_true", help="keep the work directory and trace")
    args = parser.parse_args()

    if not os.access(STRACE, os.X_OK):
        print("%s is missing: apt-get install strace" % STRACE, file=sys.stderr)
        return 1
    if args.faketime and not os.path.exists(FAKETIME_LIB):
        print("libfaketime is missing: apt-get install faketime", file=sys.stderr)
        return 1

    build = os.path.abspath(args.build)
    lines, received, marks, ridge = run_call(build, args.line, args.pause, args.timeout,
                                             args.faketime, args.keep, args.utf8)
    events = program_events(parse(lines), ridge)
    rows = split(events, marks)
    print("ridge-c FOSSIL%s, caller on %s%s, %d bytes received by the caller"
          % (" UTF8" if args.utf8 else "", "two pipes" if args.line == "pipe" else "a socket",
             ", faketime " + args.faketime if args.faketime else "", len(received)))
    print_table(rows, events)
    traced = count(events)["bytes"]
    if traced != len(received):
        print("note: the trace shows %d bytes written to the caller, the caller got %d"
              % (traced, len(received)))
    if args.by_call:
        print()
        print_by_call(rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
