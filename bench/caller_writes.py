#!/usr/bin/python3
"""How the door's output reaches the caller: the write system calls and bytes
on the caller's connection, and the other system calls made along the way,
with the time those bytes take on a 2 400 and a 9 600 bit/s line.

Runs the built ridge-c FOSSIL in a fresh copy of the demo board directory,
with a DOOR.SYS for a remote colour caller, under strace -f. The caller's
connection (the program's standard input and output) is a pair of pipes or
one socket, driven from here. The call is cut into stages (see STAGES); for
each, the table counts the writes to the caller's descriptor, the bytes they
carried, polls, fcntl calls and all system calls of the program. The full
board is compared with the fewest bytes any drawing of its picture needs
(lower_bound). With --before, the same call is made first with another
build (today's program, say), both tables in one run.

    cmake --build build --target bench_caller_writes
    /usr/bin/python3 bench/caller_writes.py --build build [--before BUILD]
        [--line socket] [--faketime [DATE]] [--utf8] [--by-call] [--keep]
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

import pyte

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from door_harness import FAKETIME_LIB, SHIPPED, door_sys  # noqa: E402

STRACE = "/usr/bin/strace"
DATE = "1994-12-25 14:02:00"


class Stage:
    """One stage of the call.

    It ends once the caller's screen shows `until` (a pattern searched in
    the screen's rows, one line each), or when the program ends if `until`
    is None. If `then` is given the caller types it (after a pause; a
    function of the screen gives the keys) and the stage ends with the last
    write system call to the caller before the program reads those keys;
    every call after that write up to that read is the wait, shown apart,
    and the next stage starts with the read.
    """

    def __init__(self, name, until=None, then=None):
        self.name, self.then = name, then
        self.until = re.compile(until) if until else None


RANKS = "A23456789TJQK"


def stock_left(screen):
    return int(next(re.search(r"Left: +(\d+)", r).group(1)
                    for r in screen.display if "Left:" in r))


def play_a_card(screen):
    """At the full board: the keys that play a card, the marker moved right
    to the first front card one rank above or below the pile's top card,
    then the play key; while none fits, the next stock card. Gives the keys
    and whether they are the stage's last."""
    rows = screen.display
    fronts = next(r for r in rows if re.search(">[%s]" % RANKS, r))  # six columns a card
    marker = fronts.index(">")
    cards = fronts[marker + 1:marker + 1 + 6 * 7:6]
    pile = next(rows[i - 1] for i, r in enumerate(rows) if "Stock" in r).split()[-1][0]
    for k, card in enumerate(cards):
        if pile != "K" and card in RANKS and abs(RANKS.index(card) - RANKS.index(pile)) == 1:
            return b"6" * k + b"5", True
    return b"\r", False


def turn_the_stock(screen):
    """The stock turned card by card to its end, then the hand called over."""
    return (b"\r", False) if stock_left(screen) else (b"D", True)
# The call, stage by stage: the caller is dealt a hand, plays a card, turns
# the stock to its end, calls the hand over, plays the day's other hands
# (each called over at once), looks at every report and leaves.
STAGES = [
    Stage("opening screen", until="Press Any Key to continue", then=b"x"),
    Stage("title", until="press S to skip", then=b"x"),
    Stage("main menu", until="Your choice:", then=b"1"),
    # The stock is turned until a card fits (in the next stage).
    Stage("full board", until="help   redraw", then=play_a_card),
    Stage("a card played", until=r"Day Score\.+ +[1-9]", then=turn_the_stock),
    Stage("stock turned, hand over", until=r"hand\(s\) left to play", then=b"P"),
    # The day's other hands, each called over at once.
    Stage("next hand's board", until="help   redraw", then=b"D"),
    Stage("hand over", until=r"hand\(s\) left to play", then=b"P"),
    Stage("next hand's board", until="help   redraw", then=b"D"),
    Stage("last hand over", until="That was the last hand", then=b"Q"),
    Stage("another day?", until=r"play another day now\?", then=b"N"),
    Stage("leaving", until=r"standings before you go\?", then=b"Y"),
    Stage("report menu", until="Your choice:", then=b"2"),
    Stage("champions", until="This Month's Standings(.|\n)*Press Any Key", then=b"x"),
    Stage("report menu", until="Your choice:", then=b"3"),
    Stage("score card's day", until="Scores of which day", then=b"\r"),
    Stage("score card", until=r"Score Card \*(.|\n)*Press any key", then=b"x"),
    Stage("report menu", until="Your choice:", then=b"4"),
    Stage("day champions", until=r"Monthly Champs For(.|\n)*Press any key", then=b"x"),
    Stage("report menu", until="Your choice:", then=b"5"),
    Stage("last month", until="Monthly Summary For", then=b"x"),
    Stage("report menu", until="Your choice:", then=b"1"),
    Stage("goodbye", until=None),
]
# The stage whose picture is compared with the fewest bytes it needs.
BOARD = "full board"
LINE_SPEEDS = (2400, 9600)
WRITES = {"write", "writev", "pwrite64", "pwritev", "pwritev2", "send", "sendto", "sendmsg",
          "sendmmsg"}
READS = {"read", "readv", "pread64", "recv", "recvfrom", "recvmsg", "recvmmsg"}
POLLS = {"poll", "ppoll", "select", "pselect6", "_newselect", "epoll_wait", "epoll_pwait",
         "epoll_pwait2"}
FCNTLS = {"fcntl", "fcntl64"}
CALLER_FDS = {0, 1}  # the caller's connection is standard input and output

# The code page's low bytes the board draws with, as the glyphs a BBS
# terminal shows for them.
LOW_GLYPHS = {3: "\u2665", 4: "\u2666", 5: "\u2663", 6: "\u2660", 0x10: "\u25ba",
              0x11: "\u25c4"}


class Picture:
    """The caller's screen, as a terminal of 80 by 24 shows what he is sent."""

    def __init__(self, utf8):
        import codecs
        self.screen = pyte.Screen(80, 24)
        self.stream = pyte.Stream(self.screen)
        self.decoder = codecs.getincrementaldecoder("utf-8" if utf8 else "cp437")("replace")

    def feed(self, data):
        self.stream.feed(self.decoder.decode(data).translate(LOW_GLYPHS))

    def shows(self, pattern):
        return pattern.search("\n".join(self.screen.display)) is not None


def lower_bound(screen, utf8):
    """The fewest bytes that draw `screen`'s picture, counted generously:
    a clear screen, then every cell a cleared screen does not show once (a
    byte, or its UTF-8 form), a colour code of at least 4 bytes wherever the
    colour changes from one such cell to the next, and from one to the next
    the shorter of the cells between written over and the shortest cursor
    move (CR LF to a line's start, ESC [ n C, ESC [ r H and the like), the
    last row as long as a row can be. Also: the cells alone."""
    total, cells, last = 4, 0, None  # ESC [ 2 J
    pen = ("white", "black", False, False)  # where the clear leaves it
    for r in range(screen.lines):
        row = screen.buffer[r]
        for c in range(screen.columns):
            cell = row[c]
            # Light grey on black is the terminal's own colour (pyte keeps no blink).
            fg = "white" if cell.fg == "default" else cell.fg
            bg = "black" if cell.bg == "default" else cell.bg
            colour = (fg, bg, cell.bold, cell.reverse)
            if cell.data == " " and bg == "black" and not cell.reverse:
                continue
            glyph = len(cell.data.encode("utf-8")) if utf8 else 1
            cells += glyph
            if last is None:  # where a clear leaves the cursor terminals do not agree
                total += min(len("\x1b[%dH" % (r + 1)) + (len("\x1b[%dC" % c) if c else 0),
                             len("\x1b[%d;%dH" % (r + 1, c + 1)))
            elif last[0] == r:
                gap = c - last[1] - 1
                total += min(gap, len("\x1b[%dC" % gap)) if gap else 0
            else:
                down = r - last[0]
                move = min(2 * down if down <= 3 else 99, len("\x1b[%dB" % down) + 1,
                           len("\x1b[%dH" % (r + 1)))
                total += move + (len("\x1b[%dC" % c) if c else 0)
            if colour != pen:
                total += 4
                pen = colour
            total += glyph
            last = (r, c)
    return total, cells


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
    marks = []  # per stage: bytes received when its picture showed (None: the end)
    picture, fed = Picture(utf8), 0
    bound = None  # the full board's lower bound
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
            while True:
                picture.feed(caller.received[fed:])
                fed = len(caller.received)
                if picture.shows(stage.until):
                    break
                if caller.eof or time.time() > end:
                    raise RuntimeError("the caller's screen never showed %r:\n%s"
                                       % (stage.until.pattern, "\n".join(picture.screen.display)))
                caller.pump(0.05)
            marks.append(fed)
            if stage.then is not None:
                caller.pump(pause)  # let the program settle into its wait
                picture.feed(caller.received[fed:])
                fed = len(caller.received)
                if stage.name == BOARD:
                    bound = lower_bound(picture.screen, utf8)
                if not callable(stage.then):
                    caller.send(stage.then)
                    continue
                while True:  # keys chosen by what the screen shows, until the last
                    keys, last = stage.then(picture.screen)
                    caller.send(keys)
                    if last:
                        break
                    shown = picture.screen.display
                    while picture.screen.display == shown:
                        if caller.eof or time.time() > end:
                            raise RuntimeError("%r changed nothing on the screen" % keys)
                        caller.pump(0.05)
                        picture.feed(caller.received[fed:])
                        fed = len(caller.received)
                    caller.pump(pause)
                    picture.feed(caller.received[fed:])
                    fed = len(caller.received)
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
    return lines, caller.received, marks, ridge, bound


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


def line_seconds(nbytes, bits_per_second):
    """The time `nbytes` take on a line of that speed: 10 bits a byte (a
    start bit, 8 data bits, a stop bit)."""
    return nbytes * 10.0 / bits_per_second


def print_table(rows, all_events):
    head = ("stage", "writes", "bytes") + tuple("s@%d" % b for b in LINE_SPEEDS) + (
        "polls", "fcntl", "other", "total", "seconds")
    fmt = "%-22s %6s %7s" + " %7s" * len(LINE_SPEEDS) + " %6s %6s %6s %6s %8s"
    print(fmt % head)
    for name, calls in rows + [("whole call", all_events)]:
        c = count(calls)
        other = c["total"] - c["writes"] - c["polls"] - c["fcntl"]
        times = tuple("%.2f" % line_seconds(c["bytes"], b) for b in LINE_SPEEDS)
        print(fmt % ((name, c["writes"], c["bytes"]) + times +
                     (c["polls"], c["fcntl"], other, c["total"], "%.2f" % c["seconds"])))


def print_board(rows, bound):
    board = count(next(calls for name, calls in rows if name == BOARD))["bytes"]
    fewest, cells = bound
    print("%s: %d bytes; the fewest its picture needs: %d (%.0f %%), the cells alone %d"
          % (BOARD, board, fewest, 100.0 * board / fewest, cells))


def print_by_call(rows):
    for name, calls in rows:
        tally = collections.Counter(e.name for e in calls)
        print("%s: %s" % (name.strip(), ", ".join("%s %d" % kv for kv in tally.most_common())))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="the build directory (ridge-c and demo/)")
    parser.add_argument("--before", metavar="BUILD",
                        help="first make the same call with the program of this build directory")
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

    totals = []
    for build in ([args.before] if args.before else []) + [args.build]:
        build = os.path.abspath(build)
        lines, received, marks, ridge, bound = run_call(build, args.line, args.pause,
                                                        args.timeout, args.faketime, args.keep,
                                                        args.utf8)
        events = program_events(parse(lines), ridge)
        rows = split(events, marks)
        print("%s FOSSIL%s, caller on %s%s, %d bytes received by the caller"
              % (ridge, " UTF8" if args.utf8 else "",
                 "two pipes" if args.line == "pipe" else "a socket",
                 ", faketime " + args.faketime if args.faketime else "", len(received)))
        print_table(rows, events)
        print_board(rows, bound)
        traced = count(events)["bytes"]
        if traced != len(received):
            print("note: the trace shows %d bytes written to the caller, the caller got %d"
                  % (traced, len(received)))
        if args.by_call:
            print()
            print_by_call(rows)
        print()
        totals.append(len(received))
    if args.before:
        print("the whole call: %d bytes before, %d after (%.0f %%)"
              % (totals[0], totals[1], 100.0 * totals[1] / totals[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
