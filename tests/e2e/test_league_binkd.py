"""A league of three boards in three directories, a coordinator C and two
members M1 and M2, whose packets are carried by three binkd mailers on
127.0.0.1, each board's packets in binkd's filebox of the board they go to.
The boards' events run as a scheduler would run them: the nightly event
opens the month, a poll brings the coordinator's decks to the members,
rc_league puts them in play, and the three boards' hands files are the same
card by card. A caller on each board plays a hand of the day; the members'
scores go to the coordinator, its standings come back, and the next night's
event writes the league bulletins. Each board's league screen (menu "8")
and league bulletin then show the same standings, and they are the
standings worked out here from the three boards' player files."""

import os
import struct
import subprocess

from door_harness import (Terminal, demo_copy, door_sys, free_port, note_output,
                          quit_from_menu, read_text, run, wait_listening)
from records_layouts import HANDS_SIZE, SCALE, faked, read_players
from test_game import (CURSOR_LEFT, CURSOR_RIGHT, GlyphCaller, Player, configure, ended,
                       to_main_menu)
from test_league import league_screen

# The boards in the league file's order, their FidoNet addresses, and the
# caller who plays a hand on each, with the most cards he plays: two boards'
# ALICEs are two players.
BOARDS = (("C", "1:2/1", "ALICE", 12), ("M1", "1:2/2", "BOB", 5), ("M2", "1:2/3", "ALICE", 5))
COORDINATOR = "C"
PASSWORD = "ridge"


def binkd_program():
    """Debian's binkd, in /usr/sbin (which a PATH may leave out)."""
    for folder in os.environ.get("PATH", "").split(os.pathsep) + ["/usr/sbin", "/usr/bin"]:
        path = os.path.join(folder, "binkd")
        if os.access(path, os.X_OK):
            return path
    raise AssertionError("no binkd here (scripts/deps installs it)")


class Board:
    """A board's game directory, and its mailer's spool and configuration
    beside it."""

    def __init__(self, build, board_id, address, caller, most_cards):
        self.id, self.address, self.caller, self.most_cards = board_id, address, caller, most_cards
        self.work = demo_copy(build)
        configure(self.work, hands_per_day=1, extra_days=0)
        self.spool = os.path.join(self.work, "spool")
        self.inbound = os.path.join(self.spool, "inbound")
        self.outbound = os.path.join(self.spool, "league")
        for folder in ("inbound", "inbound-nonsecure", "league", "outb"):
            os.makedirs(os.path.join(self.spool, folder))
        self.port = free_port()
        self.config = os.path.join(self.spool, "binkd.cfg")
        self.daemon = None

    def peers(self, boards):
        """The boards this one sends to: a member's coordinator, the
        coordinator's members."""
        if self.id == COORDINATOR:
            return [b for b in boards if b is not self]
        return [b for b in boards if b.id == COORDINATOR]

    def write_binkd_config(self, boards):
        """The configuration the guide gives: the board's address and
        listener, its inbounds, and a node line for each board it sends to
        whose filebox is that board's folder of the league's outbound (made
        before binkd starts, which refuses a filebox that is not there)."""
        lines = ["domain fidonet %s 1" % os.path.join(self.spool, "outb"),
                 "address %s@fidonet" % self.address,
                 'sysname "Board %s"' % self.id, 'sysop "Sysop"', 'location "Test"',
                 "nodeinfo 115200,TCP,BINKP",
                 "listen 127.0.0.1:%d" % self.port,
                 "pid-file %s" % os.path.join(self.spool, "binkd.pid"),
                 "log %s" % os.path.join(self.spool, "binkd.log"),
                 "loglevel 4", "conlog 0",
                 "inbound %s" % self.inbound,
                 "inbound-nonsecure %s" % os.path.join(self.spool, "inbound-nonsecure")]
        for peer in self.peers(boards):
            box = os.path.join(self.outbound, peer.id)
            os.makedirs(box, exist_ok=True)
            lines.append("node %s@fidonet 127.0.0.1:%d %s - %s"
                         % (peer.address, peer.port, PASSWORD, box))
        with open(self.config, "w", encoding="ascii") as f:
            f.write("\n".join(lines) + "\n")

    def start_binkd(self):
        """The board's daemon, answering the others' calls (server only:
        the calls out are the scheduler's polls)."""
        log = open(os.path.join(self.spool, "binkd.out"), "wb")
        self.daemon = subprocess.Popen([binkd_program(), "-s", self.config], cwd=self.spool,
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        log.close()
        wait_listening(self.port, self.daemon, "board %s's binkd" % self.id)

    def stop_binkd(self):
        if self.daemon and self.daemon.poll() is None:
            self.daemon.terminate()
            try:
                self.daemon.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait()

    def poll(self, peer):
        """One session with `peer`, as `binkd -p -P` runs it from the
        scheduler: this board's filebox for it goes, its filebox for this
        board comes."""
        done = subprocess.run([binkd_program(), "-p", "-P", peer.address, self.config],
                              cwd=self.spool, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=30)
        assert done.returncode == 0, done.stdout

    def packets(self, folder):
        return sorted(n for n in os.listdir(folder) if n.endswith(".rcl"))

    def rc_league(self, build, when, *args):
        done = subprocess.run([os.path.join(build, "rc_league")] + list(args), cwd=self.work,
                              env=faked(when), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        note_output("rc_league " + " ".join(args), done.stderr)
        assert done.returncode == 0, (self.id, args, done.stdout, done.stderr)
        return done.stdout.decode("cp437")

    def nightly(self, build, when):
        done = subprocess.run([os.path.join(build, "ridge-c"), "--maintenance"], cwd=self.work,
                              env=faked(when), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        note_output("ridge-c --maintenance", done.stderr)
        assert done.returncode == 0, (self.id, done.stdout, done.stderr)
        return done.stdout.decode("cp437")

    def hands(self):
        """The decks of RIDGE-C.HND, card by card: a list per day of ten
        decks of 52 cards."""
        with open(os.path.join(self.work, "RIDGE-C.HND"), "rb") as f:
            data = f.read()
        assert data and len(data) % HANDS_SIZE == 0, (self.id, len(data))
        days = []
        for at in range(0, len(data), HANDS_SIZE):
            cells = struct.unpack_from("<583h", data, at)
            days.append([[cells[h + 11 * p] for p in range(1, 53)] for h in range(1, 11)])
        return days


def make_league(build):
    boards = [Board(build, *b) for b in BOARDS]
    keys = {}
    for b in boards:
        out = b.rc_league(build, "2026-11-30 12:00:00", "keygen")
        keys[b.id] = out.strip().splitlines()[-1]
    for b in boards:
        lines = ["league RIDGE", "name The Ridge League", "coordinator " + COORDINATOR,
                 "this " + b.id, "inbound " + b.inbound, "outbound " + b.outbound,
                 "ansibulletin LEAGUE.ANS", "textbulletin LEAGUE.TXT"]
        lines += ["board %s %s" % (other.id, keys[other.id]) for other in boards]
        with open(os.path.join(b.work, "RIDGE-C.LGE"), "w", encoding="ascii") as f:
            f.write("\n".join(lines) + "\n")
        b.write_binkd_config(boards)
    return boards


def play_a_hand(build, board, when):
    """A caller on the board's line plays the day's hand to at most
    `most_cards` cards and leaves: the first deal he was shown, and his
    points."""
    caller = GlyphCaller()
    door_sys(os.path.join(board.work, "DOOR.SYS"), name=board.caller)
    sysop = Terminal([os.path.join(build, "ridge-c")], cwd=board.work, env=caller.env(),
                     faketime=when)
    to_main_menu(caller, board.work, [sysop])
    caller.send("1")
    player = Player(caller, [sysop], left=CURSOR_LEFT, right=CURSOR_RIGHT)
    first = player.wait_for_board()
    deal = (sorted(first.fronts.items()), first.pile)
    player.play_hand(most_cards=board.most_cards)
    caller.send("D")
    caller.wait_for("of this day", also=[sysop])
    caller.send("Q")
    caller.wait_for("standings before you go?", also=[sysop])
    caller.send("N")
    assert ended(sysop, caller) == 0
    return deal, player.points


def standings_from_player_files(boards):
    """The league's standings worked out from the boards' RIDGE-C.DAT by the
    rules of a board's month: each day's title to the one player with the
    best score of the day among those who played it (none on a tie or
    without points), 5000 points of bonus a title, ranked by month score
    plus bonus, equal totals in the league file's board order and each
    board's player order. Rows of (rank, board, name, month, bonus, total,
    days played), in points."""
    entries = []
    for b in boards:
        for p in read_players(os.path.join(b.work, "RIDGE-C.DAT")):
            entries.append({"board": b.id, "player": p, "bonus": 0})
    for day in range(1, 32):
        played = [e for e in entries if e["player"]["hands_played"][day] > 0]
        if not played:
            continue
        best = max(e["player"]["day_score"][day] for e in played)
        holders = [e for e in played if e["player"]["day_score"][day] == best]
        if best > 0 and len(holders) == 1:
            holders[0]["bonus"] += 5000
    rows = []
    for e in entries:
        month = e["player"]["month_score"] // SCALE
        rows.append((e["board"], e["player"]["name"].rstrip(), month, e["bonus"],
                     month + e["bonus"], e["player"]["days_played"]))
    ranked = sorted(rows, key=lambda r: -r[4])  # a stable sort: equal totals keep their order
    return [(rank, *row) for rank, row in enumerate(ranked, start=1)]


def standing_row(line):
    """A row of the standings as a bulletin or the screen shows it: rank,
    board, name, month score, bonus, total, days played."""
    w = line.split()
    points = [int(p.replace(",", "")) for p in w[3:6]]
    return (int(w[0].rstrip(".")), w[1], w[2], *points, int(w[6]))


def bulletin_rows(plain):
    """The standings of a plain league bulletin: its lines that start with a
    rank."""
    return [standing_row(line) for line in plain.split("\r\n") if line[:6].strip().endswith(".")]


def league_screen_rows(build, board, when):
    """The rows of the league standings screen of a call on the board, from
    the main menu's "8"."""
    term = league_screen(build, board.work, when)
    screen = term.text()
    assert "The Ridge League, December 2026" in term.row(3), screen
    assert "not counted" not in screen, screen
    lines = [term.row(row) for row in range(10, 22)]  # twelve players to a page
    rows = [standing_row(line) for line in lines if line[:6].strip().endswith(".")]
    term.send("x")
    quit_from_menu(term)
    assert term.wait_exit() == 0
    return rows, screen


def test_three_boards_carried_by_binkd_agree_on_the_league_standings(build):
    boards = make_league(build)
    coordinator = boards[0]
    members = boards[1:]
    try:
        for b in boards:
            b.start_binkd()

        # The first night of the month: every board opens it on decks of its
        # own; the coordinator's go to its members' fileboxes.
        for b in boards:
            b.nightly(build, "2026-12-01 00:05:00")
        for m in members:
            assert coordinator.packets(os.path.join(coordinator.outbound, m.id)), m.id
            assert m.hands() != coordinator.hands(), m.id
        # The members' mailers poll the coordinator, then their scheduler
        # runs rc_league: the league's decks replace their own.
        for m in members:
            m.poll(coordinator)
            assert any(n.startswith("C-decks-2026-12-") for n in m.packets(m.inbound)), \
                (m.id, os.listdir(m.inbound))
            m.rc_league(build, "2026-12-01 01:00:00", "process")
            assert m.packets(m.inbound) == [], (m.id, os.listdir(m.inbound))
        decks = coordinator.hands()
        for m in members:
            theirs = m.hands()
            assert len(theirs) == len(decks) == 31, (m.id, len(theirs))
            for day, (ours, other) in enumerate(zip(decks, theirs), start=1):
                for hand, (a, b) in enumerate(zip(ours, other), start=1):
                    assert a == b, "%s: day %d hand %d differs" % (m.id, day, hand)

        # The day's calls: a caller on each board, the same first deal.
        deals = {}
        for b in boards:
            deals[b.id], played = play_a_hand(build, b, "2026-12-01 14:00:00")
            [record] = read_players(os.path.join(b.work, "RIDGE-C.DAT"))
            assert record["day_score"][1] == played * SCALE, (b.id, record, played)
        assert deals["M1"] == deals["C"] and deals["M2"] == deals["C"], deals

        # The evening: the members' scores go to the coordinator, which
        # merges them; its standings come back at the members' next poll.
        # A packet still being written has a name starting with ".", which
        # binkd leaves in the filebox.
        for m in members:
            m.rc_league(build, "2026-12-01 23:00:00", "process")
            box = os.path.join(m.outbound, COORDINATOR)
            [scores] = m.packets(box)
            half = "." + scores
            with open(os.path.join(box, scores), "rb") as whole, \
                    open(os.path.join(box, half), "wb") as f:
                f.write(whole.read()[:100])
            m.poll(coordinator)
            assert os.listdir(box) == [half], (m.id, os.listdir(box))  # the whole one sent
            os.remove(os.path.join(box, half))
        received = coordinator.packets(coordinator.inbound)
        for m in members:
            assert any(n.startswith(m.id + "-scores-2026-12-") for n in received), received
        out = coordinator.rc_league(build, "2026-12-01 23:30:00", "process")
        assert "refused 0" in out, out
        for m in members:
            m.poll(coordinator)
            assert any(n.startswith("C-standings-2026-12-") for n in m.packets(m.inbound)), \
                (m.id, os.listdir(m.inbound))

        # The next night's event takes the standings and writes the bulletins.
        for b in boards:
            b.nightly(build, "2026-12-02 00:05:00")
    finally:
        for b in boards:
            b.stop_binkd()
    for b in boards:  # every session knew its password: nothing came unsecured
        assert os.listdir(os.path.join(b.spool, "inbound-nonsecure")) == [], b.id

    expected = standings_from_player_files(boards)
    assert sorted((r[1], r[2]) for r in expected) == \
        [("C", "ALICE"), ("M1", "BOB"), ("M2", "ALICE")], expected
    for b in boards:
        plain = read_text(os.path.join(b.work, "LEAGUE.TXT"))
        assert "League standings of December 2026" in plain, (b.id, plain)
        assert "not counted" not in plain, (b.id, plain)
        assert bulletin_rows(plain) == expected, (b.id, bulletin_rows(plain), expected)
        shown, screen = league_screen_rows(build, b, "2026-12-02 14:00:00")
        assert shown == expected, (b.id, shown, expected, screen)


if __name__ == "__main__":
    run([test_three_boards_carried_by_binkd_agree_on_the_league_standings])
