"""rc_league between two boards in two directories, the packets carried by
hand as a mailer would: the secret key is made for its owner alone whatever
the umask, the member's scores reach the coordinator, a forged packet is
refused, moved aside and logged, and both boards show the same standings:
through rc_league, in the league bulletins and the league's web files the
nightly run writes, and on the main menu's league screen."""

import json
import os
import shutil
import stat
import subprocess

from door_harness import Terminal, note_output, quit_from_menu, run
from records_layouts import board, champs, faked, hands_file, player, write

MONTH_DATE = "12-01-2026"


def league(build, work, *args, umask=None):
    """Runs rc_league in `work`: (status, standard output, standard error)."""
    done = subprocess.run([os.path.join(build, "rc_league")] + list(args), cwd=work,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60,
                          preexec_fn=(lambda: os.umask(umask)) if umask is not None else None)
    note_output("rc_league " + " ".join(args), done.stderr)
    return done.returncode, done.stdout.decode("cp437"), done.stderr.decode("cp437")


def two_boards(build):
    """A coordinator C and a member M1, each with its key, its league file and
    a month of play on the same decks."""
    boards = {}
    decks = hands_file(31, seed=22)
    for board_id, players in (("C", [player("CAROL", {1: 300}, hands_played={1: 1})]),
                              ("M1", [player("MIKE", {1: 500}, hands_played={1: 1}),
                                      player("CAROL", {2: 100}, hands_played={2: 1})])):
        work = board(build)
        os.mkdir(os.path.join(work, "out"))
        status, out, err = league(build, work, "keygen", umask=0)
        assert status == 0, err
        key = out.strip().splitlines()[-1]
        mode = stat.S_IMODE(os.stat(os.path.join(work, "RIDGE-C.KEY")).st_mode)
        assert mode == 0o600, oct(mode)
        with open(os.path.join(work, "RIDGE-C.KEY"), encoding="ascii") as f:
            secret = f.read().splitlines()[1]
        assert secret not in out and secret[:16] not in out, out
        write(work, "RIDGE-C.CHP", champs(last_date=MONTH_DATE))
        write(work, "RIDGE-C.HND", decks)
        write(work, "RIDGE-C.DAT", b"".join(players))
        boards[board_id] = (work, key)
    for board_id, (work, _) in boards.items():
        lines = ["league RIDGE", "coordinator C", "this " + board_id, "inbound in",
                 "outbound out"] + ["board %s %s" % (b, k) for b, (_, k) in boards.items()]
        write(work, "RIDGE-C.LGE", ("\n".join(lines) + "\n").encode("ascii"))
    return boards["C"][0], boards["M1"][0]


def league_screen(build, work, when):
    """A local call on the board in `work` at `when`, brought to the league
    standings screen by the main menu's "8": its terminal."""
    term = Terminal([os.path.join(build, "ridge-c"), "LOCAL"], cwd=work, faketime=when)
    term.wait_for("Press Any Key to continue")
    term.send("x")
    term.wait_for("Your choice:")
    assert "[8]  League standings" in term.row(16), term.text()
    term.send("8")
    term.wait_for("League Standings")
    term.wait_for("Press Any Key to continue")
    return term


def carry(source, box, target):
    """Moves the packets of `source`'s outbound folder `box` into `target`'s
    inbound: the names a mailer sends, those not starting with "."."""
    os.makedirs(os.path.join(target, "in"), exist_ok=True)
    folder = os.path.join(source, "out", box)
    names = sorted(n for n in os.listdir(folder) if not n.startswith("."))
    for name in names:
        shutil.move(os.path.join(folder, name), os.path.join(target, "in", name))
    return names


def test_two_boards_exchange_their_packets_and_agree_on_the_standings(build):
    coordinator, member = two_boards(build)
    assert league(build, member, "process")[0] == 0
    sent = carry(member, "C", coordinator)
    assert len(sent) == 1 and sent[0].startswith("M1-scores-2026-12-"), sent
    # A forgery among them: the member's packet with a byte altered.
    with open(os.path.join(coordinator, "in", sent[0]), "rb") as f:
        forged = bytearray(f.read())
    forged[-200] ^= 1
    write(os.path.join(coordinator, "in"), "M1-scores-2026-12-9999999999.rcl", bytes(forged))

    status, out, err = league(build, coordinator, "process")
    assert status == 0, err
    assert "took 1 packets (0 already held), refused 1" in out, out
    assert os.listdir(os.path.join(coordinator, "in", "refused")) == \
        ["M1-scores-2026-12-9999999999.rcl"]
    with open(os.path.join(coordinator, "RIDGE-C.LGL"), encoding="cp437") as f:
        log = f.read()
    assert "refused M1-scores-2026-12-9999999999.rcl: its signature is not M1's: " \
           "forged or altered" in log, log
    assert sorted(n.split("-")[1] for n in carry(coordinator, "M1", member)) == \
        ["decks", "standings"]
    assert league(build, member, "process")[0] == 0

    tables = []
    for work in (coordinator, member):
        status, out, err = league(build, work, "standings")
        assert status == 0, err
        tables.append(out)
    assert tables[0] == tables[1], tables
    lines = tables[0].splitlines()
    assert lines[0] == "RIDGE: the league standings of December 2026", lines
    # MIKE holds day 1 alone, CAROL of C has less that day; M1's CAROL day 2.
    assert [line.split()[1:4] for line in lines[2:]] == \
        [["M1", "MIKE", "500"], ["M1", "CAROL", "100"], ["C", "CAROL", "300"]], lines


def test_show_and_a_damaged_league_file(build):
    coordinator, _ = two_boards(build)
    status, out, _ = league(build, coordinator, "show")
    assert status == 0 and "This board: C, the coordinator\n" in out, out
    with open(os.path.join(coordinator, "RIDGE-C.LGE"), "a", encoding="ascii") as f:
        f.write("board M1 0123\n")
    status, out, err = league(build, coordinator, "process")
    assert status == 1 and out == "", out
    assert err == "rc_league: RIDGE-C.LGE line 8: board M1 is listed twice\n", err



def test_the_league_screen_and_bulletins_show_the_same_standings_on_both_boards(build):
    coordinator, member = two_boards(build)
    for work in (coordinator, member):
        with open(os.path.join(work, "RIDGE-C.LGE"), "a", encoding="ascii") as f:
            f.write("ansibulletin LEAGUE.ANS\ntextbulletin LEAGUE.TXT\n")
        # ... and the standings on the web (line 15)
        os.mkdir(os.path.join(work, "www"))
        with open(os.path.join(work, "RIDGE-C.CFG"), "ab") as f:
            f.write(b"www\r\n")
    assert league(build, member, "process")[0] == 0
    carry(member, "C", coordinator)
    assert league(build, coordinator, "process")[0] == 0
    carry(coordinator, "M1", member)
    assert league(build, member, "process")[0] == 0

    bulletins, tables = [], []
    for work in (coordinator, member):
        done = subprocess.run([os.path.join(build, "ridge-c"), "--maintenance"], cwd=work,
                              env=faked("2026-12-02 00:05:00"), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        note_output("ridge-c --maintenance", done.stderr)
        assert done.returncode == 0, done.stderr
        with open(os.path.join(work, "LEAGUE.TXT"), "rb") as f:
            plain = f.read().decode("cp437")
        with open(os.path.join(work, "LEAGUE.ANS"), "rb") as f:
            ansi = f.read().decode("cp437")
        assert "\x1b" not in plain and ansi.startswith("\x1b[2J"), (plain, ansi)
        assert "League standings of December 2026" in plain, plain
        assert "not counted" not in plain, plain
        bulletins.append(plain)
        status, out, err = league(build, work, "standings")
        assert status == 0, err
        tables.append(out)
    assert bulletins[0] == bulletins[1]
    # The bulletin's players are rc_league's standings, rank by rank.
    rows = [line.split() for line in bulletins[0].split("\r\n") if line[:6].strip().endswith(".")]
    expected = [line.split() for line in tables[0].splitlines()[2:]]
    assert [(r[0], r[1], r[2], r[5]) for r in rows] == \
        [(e[0], e[1], e[2], e[5]) for e in expected], (rows, expected)
    assert [r[1:3] for r in rows] == [["M1", "MIKE"], ["M1", "CAROL"], ["C", "CAROL"]], rows
    # The league's web files, written with the bulletins, rank them alike.
    for work in (coordinator, member):
        with open(os.path.join(work, "www", "league.json"), encoding="utf-8") as f:
            data = json.load(f)
        assert data["month"]["name"] == "December" and data["counted"], data
        assert [(str(e["rank"]) + ".", e["board"], e["name"], e["total"])
                for e in data["standings"]] == \
            [(r[0], r[1], r[2], int(r[5].replace(",", ""))) for r in rows], data
        with open(os.path.join(work, "www", "league.html"), encoding="utf-8") as f:
            page = f.read()
        assert "League Standings for December 2026" in page, page
        assert os.path.exists(os.path.join(work, "www", "index.html"))

    # A caller of each board sees them on the main menu's "8".
    demo = os.path.join(build, "demo")
    for work in (coordinator, member):
        for name in ("RIDGE-C.CFG", "DOORINFO.DAT"):  # a board that takes calls
            shutil.copy(os.path.join(demo, name), work)
        term = league_screen(build, work, "2026-12-02 14:00:00")
        assert "RIDGE, December 2026" in term.row(3), term.text()
        assert "not counted" not in term.text(), term.text()
        shown = [term.row(row).split() for row in range(10, 10 + len(rows))]
        assert [s[:3] + s[5:6] for s in shown] == [[r[0], r[1], r[2], r[5]] for r in rows], \
            term.text()
        term.send("x")
        quit_from_menu(term)
        assert term.wait_exit() == 0


if __name__ == "__main__":
    run([test_two_boards_exchange_their_packets_and_agree_on_the_standings,
         test_show_and_a_damaged_league_file,
         test_the_league_screen_and_bulletins_show_the_same_standings_on_both_boards])
