"""The multi-node stress run: many nodes of one board on one data directory,
each running its calls one after another as real ridge-c processes, with a
scripted caller on a pseudo-terminal (the node's COM1 device, or the
board's standard input and output with FOSSIL) who types random legal and
illegal keys, quits, drops the line at random moments or has the process
killed. The board's clock (libfaketime preloaded into each program, one
offset for every program of a phase) crosses from one day to the next and
then from the last day of the month into the next month while calls are
under way. Afterwards the data files are read by their byte layouts and
checked; see check_month, check_bulletin, check_names_in_play and
check_log.

    stress_run.py --build BUILD [--nodes 50] [--sessions 20] [--seed N]
"""

import argparse
import calendar
import errno
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tty

from door_harness import clock_preload
from records_layouts import (SCALE, hands_sound, node_record, read, read_champs,
                             read_players, read_results)

HANDS_PER_DAY, EXTRA_DAYS, PLAY_AHEAD_DAY = 3, 1, 31
BEST_HAND = 35 * 100 + 7 * 1000 + 5000  # every card, every column, the cleared table
BONUS = 5000 * SCALE
LOG_REASONS = {"Already Played Today", "Quit Before Playing", "Normal Exit",
               "None ANSI - Aborted Game", "Selected No, To Time Adjustment",
               "No-Input Time-Out", "Carrier Dropped", "Time Limit Exceeded",
               "Maintenance Wait Abandoned", "Month Closed By Another Node",
               "Name In Play On Another Node"}
# The log's entries of no call: `ridge-c --maintenance`, the board's nightly
# event, and a sysop's edit made by rc_edit.
EVENT_ENTRY = re.compile(r"EVENT: (Nightly Maintenance|Sysop Edit) \d\d:\d\d \d\d-\d\d-\d{4}")
# A multi-node call ends five seconds before midnight; only one that was
# still starting, or in a pause, at that moment ends a little after it.
PAST_MIDNIGHT = {"Time Limit Exceeded", "None ANSI - Aborted Game",
                 "Selected No, To Time Adjustment", "Carrier Dropped",
                 "Maintenance Wait Abandoned", "Month Closed By Another Node",
                 "Name In Play On Another Node"}
BOARD_SHOWN = "Everyone gets these same deals"
MAINTENANCE_SHOWN = "One moment please"
# Shown only once the caller's name is held in play (the maintenance's
# notice, the main menu, the board), and shown when it is in play elsewhere.
IN_PLAY_SHOWN = (MAINTENANCE_SHOWN, "Main Menu", BOARD_SHOWN)
REFUSED_SHOWN = "Your name is in play on another node right now."
# How long after another call of its name was seen in play a call must
# still have been running to count as in play at the same time: more than
# the moment between a program's end and its being seen ended.
IN_PLAY_MARGIN = 0.25
SANITIZER = re.compile(rb"Sanitizer|runtime error:|LeakSanitizer|: check failed: ")
ANSI = re.compile(r"\x1b\[[0-9;?!]*[A-Za-z]")

# The two crossings: the first calls of a phase start `lead` seconds before
# midnight of these days (the day change, then the month change).
DAY_PHASE = (2026, 11, 29)
MONTH_PHASE = (2026, 11, 30)
DATES = {"day": ("11-29-2026", "11-30-2026"), "month": ("11-30-2026", "12-01-2026")}

SHARED_NAMES = ["SHARED ANNA", "shared bert", "Shared Carla ", "SHARED DIRK",
                "A VERY LONG NAME THAT RUNS PAST THIRTY", "A VERY LONG NAME THAT RUNS PAST THE END"]


def stored_key(name):
    """The name as the records hold it and the lookup compares it."""
    return name.strip().upper()[:30].strip()


# --- the caller -------------------------------------------------------------

# What the caller's screen last asked for: the latest of these texts in
# what the door sent decides which keys are the answer.
PROMPTS = [
    ("Press Any Key", "any"),
    ("Abort, back to the BBS", "colour"),
    ("Do you still want to play?", "mostly_yes"),
    ("Main Menu", "menu"),
    ("Your choice:", "choice"),  # a menu's prompt again: the menu of the latest heading
    ("Before You Go", "reports"),
    ("Leave without playing today?", "yesno"),
    ("Everyone gets these same deals", "board"),
    ("move the marker", "board"),
    ("hand(s) left to play", "hand_over"),
    ("That was the last hand", "last_hand"),
    ("Finish this day", "last_hand"),
    ("play another day now?", "yesno"),
    ("Play one of them", "yesno"),
    ("Day of the month:", "day"),
    ("Scores of which day of the month?", "day"),
    ("standings before you go?", "yesno"),
    ("Any key for more", "any"),
    ("Press any key to return", "any"),
    ("You have played all your hands", "any"),
    ("One moment please", "any"),
]
LEGAL = {
    "any": ["x", " ", "\r", "s", "1"],
    "colour": ["C", "c", "M", "m", "C", "A"],
    "yesno": ["Y", "y", "N", "n"],
    "mostly_yes": ["Y", "y", "Y", "y", "N"],
    "menu": ["1", "1", "1", "1", "2", "3", "4", "5", "6", "7", "a"],
    "reports": ["1", "2", "3", "4", "5", "1"],
    "board": ["4", "6", "5", " ", " ", "\r", "\x1b[C", "\x1b[D", "4", "6", " ", "\r", "D", "R",
              "H"],
    "hand_over": ["P", "p", "C", "Q"],
    "last_hand": ["C", "Q", "q"],
    "day": ["1", "2", "9", "2", "8", "3", "0", "\r", "\x08"],
    "other": ["x", "1", "2", "\r", " ", "Y", "N", "A", "Q"],
}
LEAVING = {
    "any": ["x"], "colour": ["C"], "yesno": ["N"], "mostly_yes": ["N"], "menu": ["7"],
    "reports": ["1"],
    "board": ["D", "Q"], "hand_over": ["Q"], "last_hand": ["Q"], "day": ["0", "\r"],
    "other": ["x", "\r", "Q", "1"],
}
# After "Leave without playing today?" the way out is Y.
LEAVE_YES = ("Leave without playing today?",)
ILLEGAL = ["\x00", "\x03", "\x07", "\x08", "\x1a", "\x1b", "\x1b[", "\x1b[A", "\x1b[B", "\x1bOP",
           "\x1b[99~", "\x7f", "\xff", "\x80", "\xe9", "~", "!", "Z", "9", "\r\n", "0",
           "\x1b[6n", "]", "\t"]


class Call:
    """One call on one node: the program, its caller's line and the caller."""

    def __init__(self, run, node, number, kind, name, rng):
        self.run, self.node, self.number = run, node, number
        self.kind, self.name, self.rng = kind, name, rng
        self.fossil = node.fossil
        self.proc = None
        self.master = self.slave = None
        self.tail = ""  # what the caller was sent, as text, the latest part
        self.started = self.last_output = 0.0
        self.next_key = 0.0
        self.keys = 0
        self.sent = []  # the latest keys, for a fault's report
        self.saw_board = False  # the caller was shown the game board: his record exists
        self.in_play_at = None  # when the caller was first shown what comes once his name is held
        self.refused_at = None  # when he was told his name is in play elsewhere
        self.last_alive = None  # the latest moment the program was seen running
        self.board_start = None  # the board's clock when the call came, seconds
        self.phase = run.phase_name
        self.kill_at_maintenance = self.maintenance_kill = self.early = False
        self.budget = rng.randint(15, run.max_keys)  # keys before heading for the way out
        self.leaving = kind == "sweep"
        self.killed = self.dropped = False
        self.deadline = None  # when the drop or the kill comes
        self.status = None
        self.ended = None
        self.faults = []
        self.slow_start = rng.random() < 0.15  # thinks before the first key

    def label(self):
        return "node %d call %d (%s, %s)" % (self.node.number, self.number, self.kind, self.name)

    # start and end

    def start(self, env_clock):
        self.node.write_drop_file(self)
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        os.set_blocking(self.master, False)
        env = dict(os.environ)
        env.update(env_clock)
        env["TERM"] = "ansi"
        env["RCNODE"] = str(self.node.number)
        self.err_path = os.path.join(self.run.calls_dir, "node%02d-call%02d.out"
                                     % (self.node.number, self.number))
        err = open(self.err_path, "wb")
        argv = [self.run.program]
        if self.fossil:
            argv.append("FOSSIL")
            stdin = stdout = self.slave
        else:
            env["RC_COM1"] = os.ttyname(self.slave)
            stdin, stdout = subprocess.DEVNULL, err
        self.proc = subprocess.Popen(argv, cwd=self.run.board, env=env, stdin=stdin,
                                     stdout=stdout, stderr=err, start_new_session=True)
        err.close()
        if self.fossil:  # the program has the line now; ours goes
            os.close(self.slave)
            self.slave = None
        now = time.time()
        self.started = self.last_output = now
        self.board_start = now + int(env_clock["FAKETIME"])
        self.next_key = now + (self.rng.uniform(2.0, 7.0) if self.slow_start else 0.2)
        if self.kind in ("drop", "kill"):
            # An early drop comes during the opening dialogue, so that it
            # finds the program still there.
            early_drop = self.kind == "drop" and self.early
            self.deadline = now + self.rng.uniform(0.3, 2.5 if early_drop else 20.0)
            # Some kills come while the maintenance works (the month's decks,
            # a new day, the month change), shortly after its notice shows.
            self.kill_at_maintenance = self.kind == "kill" and (
                self.early or self.rng.random() < 0.4)
        self.hard_end = now + (150.0 if self.kind == "limit" else 100.0)

    def hang_up(self):
        for fd in (self.master, self.slave):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.master = self.slave = None

    def finish(self):
        """The program has ended: its status, its terminal's text."""
        self.status = self.proc.returncode
        self.ended = time.time()
        self.hang_up()
        if self.killed:
            self.run.tidy_faketime(self.proc.pid)
        with open(self.err_path, "rb") as f:
            said = f.read()
        if SANITIZER.search(said):
            self.faults.append("a sanitizer report: %r" % said[-2000:])
        expected = {"garbled": (1,), "kill": (0, -signal.SIGKILL)}.get(self.kind, (0,))
        if self.status not in expected:
            self.faults.append("exit status %s; it said %r; the caller saw %r"
                               % (self.status, said[-400:], self.tail[-600:]))

    # the caller

    def pump(self):
        if self.master is None:
            return
        try:
            data = os.read(self.master, 65536)
        except BlockingIOError:
            return
        except OSError as error:
            if error.errno != errno.EIO:
                raise
            return
        if data:
            self.last_output = time.time()
            self.tail = (self.tail + ANSI.sub("", data.decode("cp437")))[-3000:]
            if BOARD_SHOWN in self.tail:
                self.saw_board = True
            if self.in_play_at is None and any(t in self.tail for t in IN_PLAY_SHOWN):
                self.in_play_at = self.last_output
            if self.refused_at is None and REFUSED_SHOWN in self.tail:
                self.refused_at = self.last_output
            if self.kill_at_maintenance and MAINTENANCE_SHOWN in self.tail:
                self.kill_at_maintenance = False
                self.maintenance_kill = True
                self.deadline = time.time() + self.rng.uniform(0.0, 0.4)

    def state(self):
        """The state the latest prompt names, and that prompt."""
        best, found, prompt = -1, "other", ""
        for text, state in PROMPTS:
            at = self.tail.rfind(text)
            if at > best:
                best, found, prompt = at, state, text
        if found == "choice":
            found = "menu" if self.tail.rfind("Main Menu") > self.tail.rfind(
                "Before You Go") else "reports"
        return found, prompt

    def choose_key(self, now):
        state, prompt = self.state()
        stuck = now - self.last_output > 2.0  # the keys of another screen, then
        if self.leaving:
            if prompt in LEAVE_YES:
                return "y"
            if stuck:
                state = self.rng.choice(list(LEAVING))
            return self.rng.choice(LEAVING[state])
        if stuck:
            state = self.rng.choice(list(LEGAL))
        if self.rng.random() < 0.12:
            return self.rng.choice(ILLEGAL)
        return self.rng.choice(LEGAL[state])

    def step(self, now):
        """Whatever is due now: the drop or kill, the next key."""
        if self.kind in ("drop", "kill") and now >= self.deadline and self.master is not None:
            alive = self.proc.poll() is None
            if self.kind == "kill" and alive:
                os.kill(self.proc.pid, signal.SIGKILL)
                self.killed = True
                self.run.kills += 1
                self.run.maintenance_kills += self.maintenance_kill
            elif self.kind == "drop" and alive:
                self.dropped = True
                self.run.drops += 1
            self.hang_up()
            return
        if self.master is None or now < self.next_key:
            return
        quiet = now - self.last_output
        if quiet < self.rng.uniform(0.02, 0.15):
            return
        burst = 1 if self.rng.random() < 0.9 else self.rng.randint(2, 5)
        data = "".join(self.choose_key(now) for _ in range(burst))
        try:
            os.write(self.master, data.encode("latin-1"))
        except OSError:
            pass
        self.keys += burst
        self.sent = (self.sent + [data])[-40:]
        if not self.leaving and self.kind == "quit" and self.keys >= self.budget:
            self.leaving = True
        self.next_key = now + self.rng.uniform(0.01, 0.25)


class Node:
    def __init__(self, run, number):
        self.run, self.number = run, number
        self.fossil = number % 2 == 0
        self.directory = "node%02d/" % number
        os.makedirs(os.path.join(run.board, self.directory))
        own = ["NODE%02d ALPHA" % number, "node%02d beta " % number, "Node%02d Gamma" % number]
        shared = [SHARED_NAMES[(number + i) % len(SHARED_NAMES)] for i in (0, 1)]
        self.names = own + shared
        self.call = None
        self.calls_done = 0

    def write_drop_file(self, call):
        path = os.path.join(self.run.board, self.directory, "DOOR.SYS")
        if call.kind == "garbled":
            noise = bytes(call.rng.randrange(256) for _ in range(call.rng.randint(0, 600)))
            with open(path, "wb") as f:
                f.write(noise)
            return
        lines = ["0"] * 52
        lines[0] = "COM1:"
        lines[1] = call.rng.choice(["2400", "9600", "38400", "115200"])
        lines[9] = call.name
        lines[18] = "1" if call.kind == "limit" else "45"
        lines[19] = "NG" if call.rng.random() < 0.1 else "GR"
        lines[35] = ""
        with open(path, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))


class Run:
    def __init__(self, build, nodes, sessions, seed, lead=60.0, long_calls=0.03, max_keys=260,
                 work=None):
        self.build = build
        self.program = os.path.join(build, "ridge-c")
        self.nodes_count, self.sessions, self.seed = nodes, sessions, seed
        self.lead = lead
        self.long_calls = long_calls
        self.max_keys = max_keys
        self.rng = random.Random(seed)
        self.root = work or tempfile.mkdtemp(prefix="ridgecard-stress-")
        self.board = os.path.join(self.root, "board")
        self.calls_dir = os.path.join(self.root, "calls")
        os.makedirs(self.board)
        os.makedirs(self.calls_dir)
        self.kills = self.drops = self.maintenance_kills = 0
        self.phase_name = None
        self.calls = []
        self.faults = []
        self.set_up_board()
        self.nodes = [Node(self, n) for n in range(1, nodes + 1)]

    def set_up_board(self):
        for name in ("RIDGE-C.SLB", "RIDGE-C.ANS", "RIDGE-C.ASC"):
            shutil.copy(os.path.join(self.build, "demo", name), self.board)
        lines = ["Stress Test BBS", "Stress Sysop", "Y", "LOG", "Synchronet", "DOOR.SYS",
                 "RIDGE-C.BLT", "RIDGE-C.ANB", "Fifty nodes at once", "RCNODE", "",
                 str(HANDS_PER_DAY), str(EXTRA_DAYS), str(PLAY_AHEAD_DAY)]
        with open(os.path.join(self.board, "RIDGE-C.CFG"), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))
        with open(os.path.join(self.board, "DOORINFO.DAT"), "wb") as f:
            for n in range(1, 251):
                directory = "node%02d/" % n if n <= self.nodes_count else ""
                f.write(node_record("03F8" if n % 2 else "0001", "4", directory))

    def tidy_faketime(self, pid):
        """libfaketime's shared memory of a killed program, should it have
        made any: a later program with the same number would find it."""
        for name in ("faketime_shm_%d" % pid, "sem.faketime_sem_%d" % pid):
            try:
                os.remove(os.path.join("/dev/shm", name))
            except OSError:
                pass

    def kind_of_call(self):
        r = self.rng.random()
        if r < 0.10:
            return "kill"
        if r < 0.25:
            return "drop"
        if r < 0.27:
            return "garbled"
        if r < 0.27 + self.long_calls:
            return "limit"
        return "quit"

    def clock(self, offset):
        return {"LD_PRELOAD": clock_preload(), "FAKETIME": "%+d" % offset}

    def phase(self, day, calls_per_node):
        """Every node's calls of one phase; the board's clock starts `lead`
        seconds before the midnight after `day`. A node's last call of the
        phase waits for that midnight, so that calls run on both sides."""
        midnight = calendar.timegm(day + (0, 0, 0)) + 86400
        offset = int(round(midnight - self.lead - time.time()))
        board_midnight = midnight - offset  # the real time the board's midnight comes at
        env_clock = self.clock(offset)
        queues = {}
        for node in self.nodes:
            queues[node.number] = [(self.kind_of_call(), self.rng.choice(node.names))
                                   for _ in range(calls_per_node)]
        # The first calls of the board (its first-time set-up) and the first
        # after midnight (the day's or the month's work) are often killed
        # while the maintenance works: the next node must finish its work.
        for node in self.nodes:
            queue = queues[node.number]
            for at in {0, calls_per_node - calls_per_node // 2} & set(range(len(queue))):
                if self.rng.random() < 0.3:
                    queue[at] = ("kill", queue[at][1], True)
        # Every phase has a kill and a drop at least (the drop early).
        for number, kind, early in ((1, "kill", False), (2, "drop", True)):
            if number in queues:
                queues[number][0] = (kind, queues[number][0][1], early)
        queues = {n: [c if len(c) == 3 else c + (False,) for c in q] for n, q in queues.items()}
        while True:
            now = time.time()
            for node in self.nodes:
                if node.call is None and queues[node.number]:
                    later = len(queues[node.number]) <= calls_per_node // 2
                    if later and now < board_midnight + 1:
                        continue
                    kind, name, early = queues[node.number].pop(0)
                    node.calls_done += 1
                    call = Call(self, node, node.calls_done, kind, name, random.Random(
                        "%d-%d-%d" % (self.seed, node.number, node.calls_done)))
                    call.early = early
                    call.start(env_clock)
                    node.call = call
                    self.calls.append(call)
            active = [n.call for n in self.nodes if n.call is not None]
            if not active and not any(queues.values()):
                return offset, board_midnight
            fds = {c.master: c for c in active if c.master is not None}
            if fds:
                ready, _, _ = select.select(list(fds), [], [], 0.02)
                for fd in ready:
                    fds[fd].pump()
            else:
                time.sleep(0.02)
            now = time.time()
            for call in active:
                call.step(now)
                looked = time.time()
                if call.proc.poll() is not None:
                    call.pump()
                    call.finish()
                    call.node.call = None
                    continue
                call.last_alive = looked
                if now > call.hard_end:
                    call.faults.append("did not end in %d s; the last keys %r; the caller saw %r"
                                       % (call.hard_end - call.started, call.sent,
                                          call.tail[-800:]))
                    os.kill(call.proc.pid, signal.SIGKILL)
                    call.proc.wait()
                    call.killed = True
                    call.finish()
                    call.node.call = None

    def sweep(self, offset, board_midnight):
        """One more call after the phase's midnight that leaves from the
        menu: its maintenance finishes whatever a killed node left, so the
        files can be checked."""
        time.sleep(max(0.0, board_midnight + 1 - time.time()))
        node = self.nodes[0]
        node.calls_done += 1
        call = Call(self, node, node.calls_done, "sweep", "SWEEPER", random.Random(self.seed))
        call.start(self.clock(offset))
        self.calls.append(call)
        while call.proc.poll() is None:
            if call.master is not None:
                ready, _, _ = select.select([call.master], [], [], 0.02)
                if ready:
                    call.pump()
            call.step(time.time())
            if time.time() > call.hard_end:
                call.faults.append("the sweeping call did not end: %r" % call.tail[-800:])
                os.kill(call.proc.pid, signal.SIGKILL)
                call.proc.wait()
        call.pump()
        call.finish()

    def kill_all(self):
        for call in self.calls:
            if call.proc and call.proc.poll() is None:
                os.kill(call.proc.pid, signal.SIGKILL)
                call.proc.wait()

    def go(self):
        started = time.time()
        first = max(1, self.sessions // 2)
        try:
            self.phase_name = "day phase"
            self.sweep(*self.phase(DAY_PHASE, first))
            november = snapshot(self.board)
            self.faults += check_month(november, "day phase", self, DATES["day"])
            self.faults += check_bulletin(november, "day phase", self, DATES["day"])
            self.phase_name = "month phase"
            self.sweep(*self.phase(MONTH_PHASE, self.sessions - first))
        finally:
            self.kill_all()
        december = snapshot(self.board)
        self.november, self.december = november, december
        self.faults += check_month(december, "month phase", self, DATES["month"][1:])
        self.faults += check_bulletin(december, "month phase", self, DATES["month"][1:])
        self.faults += check_names_in_play(self.calls)
        self.faults += check_month_change(november, december)
        self.faults += check_log(self.board, self.calls)
        self.faults += check_files(self.board, self.calls)
        for call in self.calls:
            self.faults += ["%s: %s" % (call.label(), f) for f in call.faults]
        self.seconds = time.time() - started
        return self.faults

    def report(self):
        kinds = {}
        for call in self.calls:
            kinds[call.kind] = kinds.get(call.kind, 0) + 1
        reasons = {}
        for entry in log_entries(self.board)[0]:
            reasons[entry["reason"]] = reasons.get(entry["reason"], 0) + 1
        lines = [
            "stress run: %d nodes x %d calls, seed %d" % (self.nodes_count, self.sessions,
                                                          self.seed),
            "calls run: %d (%s)" % (len(self.calls),
                                    ", ".join("%s %d" % kv for kv in sorted(kinds.items()))),
            "kills: %d (%d while maintenance worked), line drops: %d"
            % (self.kills, self.maintenance_kills, self.drops),
            "names two nodes shared: %d calls in play, %d told the name was in play elsewhere"
            % (sum(1 for c in self.calls if c.in_play_at is not None
                   and c.name in SHARED_NAMES),
               sum(1 for c in self.calls if c.refused_at is not None)),
            "log: %s" % ", ".join("%s %d" % kv for kv in sorted(reasons.items())),
            "seconds: %.1f" % self.seconds,
            "faults: %d" % len(self.faults),
        ]
        return "\n".join(lines)


# --- the checks ---------------------------------------------------------------

def snapshot(board):
    """The data files as they are now, read by their layouts."""
    def path(name):
        return os.path.join(board, name)
    snap = {"names": sorted(os.listdir(board))}
    snap["players"] = read_players(path("RIDGE-C.DAT")) if os.path.exists(
        path("RIDGE-C.DAT")) else []
    snap["champs"] = read_champs(path("RIDGE-C.CHP"))
    snap["results"] = read_results(path("RIDGE-C.RES")) if os.path.exists(
        path("RIDGE-C.RES")) else None
    snap["hands"] = read(board, "RIDGE-C.HND")
    snap["bulletin"] = read_bulletin(path("RIDGE-C.BLT")) if os.path.exists(
        path("RIDGE-C.BLT")) else None
    return snap


def points(text):
    return int(text.replace(",", ""))


BULLETIN_CHAMPION = re.compile(r"(All Time|Last Months) Champion is (.*) with ([\d,]+)")
BULLETIN_ROW = re.compile(r"\s*(\d+)\.  (.{20})\s*([\d,]+)\s+([\d,]+)\s+([\d,]+)\s+(\d+)"
                          r"\s+(\d+)\s+([\d,]+)")


def read_bulletin(path):
    """The text bulletin: its two champion lines, (name, points) each, and
    its rows of the standings."""
    with open(path, "rb") as f:
        lines = f.read().decode("cp437").split("\r\n")
    b = {"all": None, "last": None, "rows": []}
    for line in lines:
        m = BULLETIN_CHAMPION.fullmatch(line.strip())
        if m:
            b["all" if m.group(1) == "All Time" else "last"] = (m.group(2), points(m.group(3)))
            continue
        m = BULLETIN_ROW.fullmatch(line)
        if m:
            b["rows"].append({"rank": int(m.group(1)), "name": m.group(2).strip(),
                              "month": points(m.group(3)), "bonus": points(m.group(4)),
                              "total": points(m.group(5)), "won": int(m.group(6)),
                              "days": int(m.group(7)), "today": points(m.group(8))})
    return b


def names_of(run):
    """The keys of the names the calls played under."""
    return {stored_key(c.name) for c in run.calls}


def unclean_keys(run):
    """Names whose records a killed program may have left ahead of the
    champions record: names of calls that were killed or ended badly. (A
    name that several nodes play is held by one call at a time, and is
    checked as every other name is.)"""
    keys = set()
    for c in run.calls:
        if c.killed or c.faults:
            keys.add(stored_key(c.name))
    return keys


def check_month(snap, what, run, dates):
    """The player records and the champions record of one month."""
    faults = []
    month, _, year = dates[-1].split("-")
    month, year = int(month), int(year)
    days = calendar.monthrange(year, month)[1]
    today = max(int(d[3:5]) for d in dates)
    players, c = snap["players"], snap["champs"]
    known = names_of(run)
    unclean = unclean_keys(run)

    def fault(text):
        faults.append("%s: %s" % (what, text))

    keys = [p["name"].strip() for p in players]
    if len(set(keys)) != len(keys):
        fault("one name with two records: %s" % sorted(k for k in keys if keys.count(k) > 1))
    # Every caller who came to the board in this month has his record (one
    # record number given twice would lose one of them).
    first = calendar.timegm(time.strptime(dates[0], "%m-%d-%Y"))
    for call in run.calls:
        if call.saw_board and call.phase == what and call.board_start >= first \
                and stored_key(call.name) not in keys:
            fault("%s came to the board and has no record" % call.label())
    for number, p in enumerate(players, start=1):
        who = "record %d (%s)" % (number, p["name"].strip())
        if p["name"] != p["name"].strip().upper().ljust(30)[:30] or p["name"].strip() not in known:
            fault("%s: a name no call gave" % who)
        if p["month_score"] != sum(p["day_score"]):
            fault("%s: month score %d, its days add up to %d"
                  % (who, p["month_score"], sum(p["day_score"])))
        if p["day_score"][0] or p["hands_allowed"][0] or p["hands_played"][0] or p["day_done"][0]:
            fault("%s: a spare slot written" % who)
        taken = [d for d in range(1, 32) if p["day_done"][d] == -1]
        if p["days_played"] != len(taken):
            fault("%s: %d days played, %d taken up" % (who, p["days_played"], len(taken)))
        if any(d > today or d > days for d in taken):
            fault("%s: days taken up ahead: %s" % (who, taken))
        for d in range(1, 32):
            allowed, played, score = p["hands_allowed"][d], p["hands_played"][d], p["day_score"][d]
            if not HANDS_PER_DAY <= allowed <= 10 or not 0 <= played <= allowed:
                fault("%s: day %d allows %d hands and played %d" % (who, d, allowed, played))
            if p["day_done"][d] not in (0, -1):
                fault("%s: day %d done flag %d" % (who, d, p["day_done"][d]))
            if played and p["day_done"][d] != -1:
                fault("%s: hands played on day %d, not taken up" % (who, d))
            if score < 0 or score % (100 * SCALE) or score > played * BEST_HAND * SCALE:
                fault("%s: day %d score %d after %d hands" % (who, d, score, played))
        if p["free_hands"] != sum(p["hands_allowed"][1:]) - 31 * HANDS_PER_DAY:
            fault("%s: %d free hands, the days allow %s" % (who, p["free_hands"],
                                                            p["hands_allowed"][1:]))
        if not 0 <= p["hands_won"] <= sum(p["hands_played"]):
            fault("%s: %d hands won of %d" % (who, p["hands_won"], sum(p["hands_played"])))
        if not 0 <= p["extra_today"] <= EXTRA_DAYS:
            fault("%s: %d extra days today" % (who, p["extra_today"]))
        if p["last_visit"] not in dates:
            fault("%s: last visit %r" % (who, p["last_visit"]))

    # The champions record.
    if c["change_under_way"] or c["last_maint_day"] != today:
        fault("champions: change under way %d, last maintenance on day %d"
              % (c["change_under_way"], c["last_maint_day"]))
    if c["last_date"][:2] != "%02d" % month:
        fault("champions: the data month is %r" % c["last_date"])
    for d in range(1, 32):
        name, rec, best = c["day_name"][d].strip(), c["day_rec"][d], c["day_score"][d]
        scores = [(p["day_score"][d], p["name"].strip()) for p in players]
        if name == "Nobody Yet":
            if rec or best or any(s for s, _ in scores if _ not in unclean):
                fault("champions: day %d nobody's with %d points, records %s"
                      % (d, best, [x for x in scores if x[0]]))
            continue
        if d > today:
            fault("champions: day %d ahead has a title: %r" % (d, name))
        if rec:
            if not 1 <= rec <= len(players) or players[rec - 1]["name"].strip() != name:
                fault("champions: day %d goes to record %d %r, which is not that name"
                      % (d, rec, name))
            elif name not in unclean and players[rec - 1]["day_score"][d] != best:
                fault("champions: day %d's champion %s has %d, the title %d"
                      % (d, name, players[rec - 1]["day_score"][d], best))
        elif name != "Player's Tied":
            fault("champions: day %d title %r without a record" % (d, name))
        for score, who in scores:
            if who not in unclean and score > best:
                fault("champions: day %d best %d, %s has %d" % (d, best, who, score))
        if rec:
            rivals = [w for s, w in scores if s == best and w != name and w not in unclean]
            if rivals:
                fault("champions: day %d's %d points held by %s and %s alone"
                      % (d, best, name, rivals))
    clean_best = max([p["month_score"] for p in players if p["name"].strip() not in unclean],
                     default=0)
    if c["all_score"] < clean_best or c["all_score"] < c["last_score"]:
        fault("champions: all-time %d below a month score %d or last month's %d"
              % (c["all_score"], clean_best, c["last_score"]))
    if not hands_sound(snap["hands"], days):
        fault("the hands file is not a sound month of %d days" % days)
    return faults


def check_bulletin(snap, what, run, dates):
    """The text bulletin is the standings as the last session that wrote it
    read them, so for every name (but those of calls killed or ended
    badly): the bonus of the days he held alone is backed by his points,
    this month's all-time champion has at least his score in his row, and
    once the bulletin is of the month the records hold (its last month's
    champion is theirs) no row holds more than the name's record holds now."""
    b = snap["bulletin"]
    if b is None:
        return []  # check_files says so
    faults = []

    def fault(text):
        faults.append("%s: bulletin: %s" % (what, text))

    if b["all"] is None or b["last"] is None:
        return ["%s: bulletin: no champion lines" % what]
    unclean = unclean_keys(run)
    c = snap["champs"]
    by_row_name = {}
    for p in snap["players"]:
        by_row_name.setdefault(p["name"][:20].strip(), []).append(p)
    of_this_month = b["last"] == (c["last_name"].strip(), c["last_score"] // SCALE)
    totals = [r["total"] for r in b["rows"]]
    if totals != sorted(totals, reverse=True) or [r["rank"] for r in b["rows"]] != list(
            range(1, len(b["rows"]) + 1)):
        fault("not ranked: %s" % [(r["rank"], r["total"]) for r in b["rows"]])
    for row in b["rows"]:
        who = row["name"]
        if row["total"] != row["month"] + row["bonus"] or row["bonus"] % 5000:
            fault("%s: %d + %d make %d" % (who, row["month"], row["bonus"], row["total"]))
        records = by_row_name.get(who, [])
        if any(p["name"].strip() in unclean for p in records) or (
                not records and not of_this_month):
            continue
        if row["month"] < 100 * (row["bonus"] // 5000) or row["today"] > row["month"]:
            fault("%s holds %d days alone with %d points this month, %d today"
                  % (who, row["bonus"] // 5000, row["month"], row["today"]))
        if not of_this_month:
            continue
        if len(records) != 1:
            fault("%s has %d records" % (who, len(records)))
        elif records[0]["month_score"] < row["month"] * SCALE or \
                records[0]["days_played"] < row["days"]:
            fault("%s with %d points on %d days, his record has %d on %d"
                  % (who, row["month"], row["days"], records[0]["month_score"] // SCALE,
                     records[0]["days_played"]))
    # The all-time title won by play this month is backed by the champion's
    # own month score (the month change gives it for last month's total).
    name, score = b["all"]
    if what == "day phase":
        by_play = name != "Nobody"
    else:
        by_play = (b["all"] == (c["all_name"].strip(), c["all_score"] // SCALE)
                   and c["all_date"] in dates and b["all"] != b["last"])
    if by_play and name not in unclean:
        row = next((r for r in b["rows"] if r["name"] == name[:20].strip()), None)
        if row is not None and row["month"] < score:
            fault("all-time champion %s with %d, his month %d" % (name, score, row["month"]))
        elif row is None and len(b["rows"]) < 10:
            fault("all-time champion %s with %d is not in the standings" % (name, score))
    if of_this_month and score * SCALE > c["all_score"]:
        fault("all-time %d, the champions record %d" % (score, c["all_score"] // SCALE))
    return faults


def check_names_in_play(calls):
    """One name in play on one node at a time. A call that was in play
    before another call of its name started, and still running after that
    one was seen in play, held the name while the other did. A call told
    that its name was in play elsewhere had another call of it running, and
    went no further."""
    faults = []
    by_key = {}
    for c in calls:
        by_key.setdefault(stored_key(c.name), []).append(c)
    for key, group in by_key.items():
        for a in group:
            for b in group:
                if a is b or a.in_play_at is None or b.in_play_at is None:
                    continue
                if a.in_play_at < b.started and a.last_alive is not None and \
                        a.last_alive > b.in_play_at + IN_PLAY_MARGIN:
                    faults.append("%s and %s: %s in play on both at once"
                                  % (a.label(), b.label(), key))
        for b in group:
            if b.refused_at is None:
                continue
            if b.in_play_at is not None:
                faults.append("%s: told its name is in play elsewhere, and played on" % b.label())
            if not any(a is not b and a.started < b.refused_at
                       and (a.ended is None or a.ended > b.started) for a in group):
                faults.append("%s: told its name is in play elsewhere, with no other call of it"
                              % b.label())
    return faults


def check_month_change(november, december):
    """The month change happened once: the results hold every positive score
    of November (at least as much as the end of the day phase had, in
    record order), and the champions record names the month's champion."""
    faults = []
    results, c = december["results"], december["champs"]
    if november["results"] is not None:
        faults.append("a results file before the month change")
    if results is None:
        return faults + ["no results file after the month change"]
    if c["results_month"] != 11 or c["last_date"] != "12-01-2026":
        faults.append("champions: results month %d, last month's date %r"
                      % (c["results_month"], c["last_date"]))
    names = [r["name"].strip() for r in results]
    if len(set(names)) != len(names):
        faults.append("results: a name twice: %s" % names)
    won_days = []
    for r in results:
        days = [int(r["days_won"][i:i + 2]) for i in range(0, len(r["days_won"].rstrip()), 2)]
        won_days += days
        if r["month_score"] <= 0 or r["month_score"] % SCALE:
            faults.append("results: %s with %d" % (r["name"].strip(), r["month_score"]))
        if days != sorted(days) or any(not 1 <= d <= 30 for d in days) \
                or r["bonus"] != BONUS * len(days):
            faults.append("results: %s won %r for a bonus of %d"
                          % (r["name"].strip(), r["days_won"], r["bonus"]))
    if len(set(won_days)) != len(won_days):
        faults.append("results: one day won twice: %s" % sorted(won_days))
    by_name = {r["name"].strip(): r for r in results}
    before = [p for p in november["players"] if p["month_score"] > 0]
    for p in before:
        name = p["name"].strip()
        r = by_name.get(name)
        if r is None:
            faults.append("results: %s's %d points of November are missing"
                          % (name, p["month_score"]))
        elif r["month_score"] < p["month_score"] or r["days_played"] < p["days_played"]:
            faults.append("results: %s with %d points on %d days, November had %d on %d"
                          % (name, r["month_score"], r["days_played"], p["month_score"],
                             p["days_played"]))
    order = [p["name"].strip() for p in november["players"]]
    positions = [order.index(n) for n in names if n in order]
    if positions != sorted(positions) or any(
            n not in order for n in names[:len(positions)]):
        faults.append("results: not in the order of the player records: %s" % names)
    if results:
        totals = [r["month_score"] + r["bonus"] for r in results]
        best = max(totals)
        champion = results[totals.index(best)]["name"].strip()
        if c["last_score"] != best or c["last_name"].strip() != champion:
            faults.append("champions: last month %r with %d, the results give %r with %d"
                          % (c["last_name"].strip(), c["last_score"], champion, best))
    if c["all_score"] < max(c["last_score"], november["champs"]["all_score"]):
        faults.append("champions: all-time %d below last month's %d or November's %d"
                      % (c["all_score"], c["last_score"], november["champs"]["all_score"]))
    return faults


def log_entries(board):
    """The log's entries of the calls (three lines each) and what is wrong
    with it; the entries of no call (the nightly event's, a sysop's edit),
    three lines each too, are left out."""
    path = os.path.join(board, "RIDGE-C.LOG")
    if not os.path.exists(path):
        return [], ["no log"]
    with open(path, "rb") as f:
        text = f.read().decode("cp437")
    faults, entries = [], []
    if text and not text.endswith("\r\n"):
        faults.append("the log ends in the middle of a line: %r" % text[-80:])
    lines = text.split("\r\n")[:-1]
    if len(lines) % 3:
        faults.append("the log holds %d lines, no whole number of entries" % len(lines))
    for i in range(0, len(lines) - 2, 3):
        rule, came, went = lines[i:i + 3]
        if rule == "=" * 58 and EVENT_ENTRY.fullmatch(came) and \
                re.fullmatch(r"OUT: \d\d:\d\d .+", went):
            continue  # the nightly event's or a sysop's edit: no call
        m_in = re.fullmatch(r"IN: (.+) (\d\d):(\d\d) (\d\d-\d\d-\d{4}) (\S+) (Color|Mono)", came)
        m_out = re.fullmatch(r"OUT: (\d\d):(\d\d) (.*)", went)
        if rule != "=" * 58 or not m_in or not m_out or m_out.group(3) not in LOG_REASONS:
            faults.append("log entry %d is not whole: %r" % (i // 3 + 1, lines[i:i + 3]))
            continue
        entries.append({"name": m_in.group(1), "in": (int(m_in.group(2)), int(m_in.group(3))),
                        "date": m_in.group(4), "out": (int(m_out.group(1)),
                                                      int(m_out.group(2))),
                        "reason": m_out.group(3)})
    return entries, faults


def check_log(board, calls):
    """Every entry whole, one for each call that ended on its own (a killed
    one may have written its own before it died), none running past
    midnight (a multi-node call ends five seconds before it)."""
    entries, faults = log_entries(board)
    counts = {}
    for e in entries:
        counts[e["name"]] = counts.get(e["name"], 0) + 1
        if e["out"] < e["in"] and e["reason"] not in PAST_MIDNIGHT:
            faults.append("log: a call of %s on %s from %02d:%02d ran past midnight to %02d:%02d"
                          " (%s)" % (e["name"], e["date"], e["in"][0], e["in"][1], e["out"][0],
                                     e["out"][1], e["reason"]))
    expected = {}
    for call in calls:
        if call.kind == "garbled":
            continue
        name = call.name.strip().upper()
        low, high = expected.get(name, (0, 0))
        expected[name] = (low + (0 if call.killed else 1), high + 1)
    for name in set(expected) | set(counts):
        low, high = expected.get(name, (0, 0))
        if not low <= counts.get(name, 0) <= high:
            faults.append("log: %d entries for %s, %d to %d calls ended"
                          % (counts.get(name, 0), name, low, high))
    return faults


def check_files(board, calls=()):
    """No error report but those of the garbled drop files (each names its
    node's DOOR.SYS and the line at fault), no marker, no file half built by
    a live node."""
    faults = []
    names = set(os.listdir(board))
    if "RIDGE-C.ERR" in names:
        with open(os.path.join(board, "RIDGE-C.ERR"), "rb") as f:
            reports = re.split(rb"(?=Ridgecard ERROR )", f.read())
        garbled = {}
        for call in calls:
            if call.kind == "garbled":
                garbled[call.node.directory] = garbled.get(call.node.directory, 0) + 1
        unexplained = []
        for report in filter(None, reports):
            m = re.match(rb"Ridgecard ERROR 255 on [-0-9]+ at [:0-9]+\r\n"
                         rb"Last Precedure Was: ParaInitialize\r\n"
                         rb"(node\d\d/)DOOR\.SYS line \d+: [^\r\n]+\r\n$", report)
            node = m.group(1).decode() if m else None
            if node and garbled.get(node, 0) > 0:
                garbled[node] -= 1
            else:
                unexplained.append(report)
        if unexplained:
            faults.append("error reports: %r" % b"".join(unexplained)[:2000])
    for name in names:
        if name == "RIDGE-C.TMP" or name.endswith(".new"):
            faults.append("left behind: %s" % name)
    for name in ("RIDGE-C.BLT", "RIDGE-C.ANB"):
        if name not in names or os.path.getsize(os.path.join(board, name)) == 0:
            faults.append("no bulletin %s" % name)
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--nodes", type=int, default=50)
    parser.add_argument("--sessions", type=int, default=20)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--lead", type=float, default=60.0,
                        help="seconds from a phase's first calls to its midnight")
    parser.add_argument("--long-calls", type=float, default=0.03,
                        help="share of calls given one minute, that run to the time limit")
    parser.add_argument("--max-keys", type=int, default=260,
                        help="most keys of a call before its caller heads for the way out")
    parser.add_argument("--keep", action="store_true", help="keep the board's directory")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    run = Run(os.path.abspath(args.build), args.nodes, args.sessions, seed, args.lead,
              args.long_calls, args.max_keys)
    faults = run.go()
    print(run.report())
    for f in faults:
        print("FAULT " + f)
    if faults or args.keep:
        print("the board and the calls' output are kept in " + run.root)
    else:
        shutil.rmtree(run.root, True)
    print("rerun with: scripts/stress %d %d %d%s" % (args.nodes, args.sessions, seed, "".join(
        " %s %s" % (option, value) for option, value, default in (
            ("--lead", args.lead, 60.0), ("--long-calls", args.long_calls, 0.03),
            ("--max-keys", args.max_keys, 260)) if value != default)))
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
