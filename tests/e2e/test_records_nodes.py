"""Several nodes of a multi-node board on one data directory: records_worker
processes (one node each) play at once, a file held by another process is
waited for, and a maintenance marker is taken over when nobody holds it but
waited for while someone does. The files are read back by their byte
layouts."""

import os
import subprocess
import sys
import time

from door_harness import note_output, run
from records_layouts import (MARKER_LINE, SCALE, board, hands_sound, read, read_champs,
                             read_players, start_worker, temporary_copies, worker, write,
                             report)

WHEN = "2026-03-10 12:00:00"  # a Tuesday; the 10th of a 31-day month
TODAY, TODAY_TEXT = 10, "03-10-2026"
YESTERDAY = "2026-03-09 12:00:00"

# Takes a classic POSIX write lock (it conflicts with the nodes' open-file-
# description locks) on a file, says so, and holds it until its input closes.
HOLDER = r"""
import fcntl, sys
f = open(sys.argv[1], "ab")
fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
print("held", flush=True)
sys.stdin.read()
"""


class Holder:
    def __init__(self, path):
        self.child = subprocess.Popen([sys.executable, "-c", HOLDER, path],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.child.stdout.readline()
        assert line == b"held\n", line

    def release(self):
        self.child.stdin.close()
        self.child.wait(timeout=10)


def play_round(build, work, plays):
    """Starts one node per (name, points) at once and waits for them all."""
    nodes = [(name, points, start_worker(build, work, "play", name, str(points), when=WHEN))
             for name, points in plays]
    finished = []
    for name, points, child in nodes:
        out, err = child.communicate(timeout=60)
        note_output("records_worker", err)
        assert child.returncode == 0, (name, child.returncode, out, err)
        words = report(out)
        assert words.get("outcome") == "done", (name, out)
        finished.append((name, points, words))
    return finished


def by_name(players):
    return {p["name"].strip(): (i + 1, p) for i, p in enumerate(players)}


def test_many_nodes_at_once_keep_one_record_per_name(build):
    work = board(build)  # nothing yet: the first node sets the tournament up
    # Round 1: sixteen nodes at once; three new names come in on two nodes
    # each at the same moment (in two letter cases).
    raced = {"KARL": (3, 5), "LENA": (4, 9), "MAX": (6, 7)}
    first = [("ANNA", 10), ("BERT", 20), ("CLARA", 30), ("DIRK", 40), ("EMMA", 50),
             ("FRANZ", 60), ("GRETA", 70), ("HUGO", 900), ("IRIS", 80), ("JONAS", 90)]
    first += [("karl", 3), ("KARL", 5), ("lena", 4), ("Lena", 9), ("MAX", 6), ("max", 7)]
    # Later rounds: names played again, one node each, and new ones.
    second = [("ANNA", 11), ("BERT", 12), ("CLARA", 13), ("KARL", 14), ("LENA", 15),
              ("MAX", 16), ("NORA", 17), ("OTTO", 18)]
    third = [("ANNA", 21), ("KARL", 22), ("NORA", 23), ("PAUL", 24), ("bert", 25),
             ("Otto ", 26)]
    rounds = [play_round(build, work, plays) for plays in (first, second, third)]

    players = read_players(os.path.join(work, "RIDGE-C.DAT"))
    names = [p["name"].strip() for p in players]
    expected = {n.strip().upper() for plays in (first, second, third) for n, _ in plays}
    assert len(names) == len(set(names)), names  # no name twice
    assert set(names) == expected, names
    assert len(players) == len(expected) == 16, len(players)
    for p in players:
        assert p["name"] == p["name"].strip().ljust(30), p["name"]

    table = by_name(players)
    later = {}  # points of the rounds after the first
    for plays in (second, third):
        for n, points in plays:
            key = n.strip().upper()
            later[key] = later.get(key, 0) + points
    for name, (_, p) in table.items():
        points = p["month_score"] // SCALE
        assert p["month_score"] % SCALE == 0, p["month_score"]
        if name in raced:
            # Two sessions of one name at the same moment: the last save of
            # the two wins, but the record is one and holds a whole session.
            a, b = raced[name]
            assert points - later[name] in (a, b, a + b), (name, points)
        else:
            reported = sum(pt for plays in (first, second, third)
                           for n, pt in plays if n.strip().upper() == name)
            assert points == reported, (name, points, reported)
        assert p["day_score"][TODAY] == p["month_score"], name
        assert all(s == 0 for d, s in enumerate(p["day_score"]) if d != TODAY), name
        assert p["days_played"] == 1, (name, p["days_played"])
        assert p["day_done"][TODAY] == -1, name
        assert all(v == 0 for d, v in enumerate(p["day_done"]) if d != TODAY), name
        assert p["last_visit"] == TODAY_TEXT, p["last_visit"]
        assert p["hands_allowed"][1:] == [3] * 31, p["hands_allowed"]
        assert p["extra_today"] == 0

    # What each node said it saved is what its record holds: record number
    # and, for the last node of a name, the month score.
    last = {}
    for finished in rounds:
        for n, _, words in finished:
            key = n.strip().upper()
            assert int(words["record"]) == table[key][0], (n, words)
            last[key] = int(words["score"])
    for name, score in last.items():
        assert table[name][1]["month_score"] == score * SCALE, (name, score)

    c = read_champs(os.path.join(work, "RIDGE-C.CHP"))
    hugo = table["HUGO"][0]
    assert (c["day_rec"][TODAY], c["day_name"][TODAY].strip(), c["day_score"][TODAY]) == \
        (hugo, "HUGO", 900 * SCALE), (c["day_rec"][TODAY], c["day_name"][TODAY])
    assert (c["all_name"].strip(), c["all_score"], c["all_date"]) == \
        ("HUGO", 900 * SCALE, TODAY_TEXT), c["all_name"]
    assert all(c["day_name"][d] == "Nobody Yet".ljust(30) for d in range(1, 32) if d != TODAY)
    assert c["last_name"].strip() == "No Champ" and c["last_maint_day"] == TODAY
    assert c["change_under_way"] == 0
    assert hands_sound(read(work, "RIDGE-C.HND"), 31)
    left = sorted(f for f in os.listdir(work) if f.startswith("RIDGE-C."))
    assert left == ["RIDGE-C.CFG", "RIDGE-C.CHP", "RIDGE-C.DAT", "RIDGE-C.HND",
                    "RIDGE-C.SLB"], left


def test_a_file_held_by_another_process_is_waited_for(build):
    work = board(build)
    status, words = worker(build, work, "play", "ANNA", "5", when=WHEN)
    assert status == 0, words
    holder = Holder(os.path.join(work, "RIDGE-C.DAT"))
    try:
        node = start_worker(build, work, "play", "ZOE", "21", when=WHEN)
        time.sleep(3)
        assert node.poll() is None, "the node did not wait for the held file"
    finally:
        holder.release()
    out, err = node.communicate(timeout=40)
    note_output("records_worker", err)
    words = report(out)
    assert node.returncode == 0 and words["outcome"] == "done", (out, err)
    # It met the lock and waited through one-second retries.
    assert int(words["sleeps"]) >= 2, words
    table = by_name(read_players(os.path.join(work, "RIDGE-C.DAT")))
    assert sorted(table) == ["ANNA", "ZOE"], sorted(table)
    assert table["ZOE"][0] == 2 and table["ZOE"][1]["month_score"] == 21 * SCALE
    assert table["ANNA"][1]["month_score"] == 5 * SCALE
    c = read_champs(os.path.join(work, "RIDGE-C.CHP"))
    assert c["day_name"][TODAY].strip() == "ZOE" and c["day_rec"][TODAY] == 2


def yesterdays_board(build):
    """A board whose maintenance last ran yesterday: today's first call has
    the day's work to do, under the marker."""
    work = board(build)
    status, words = worker(build, work, "--instant", "maintenance", when=YESTERDAY)
    assert status == 0, words
    assert read_champs(os.path.join(work, "RIDGE-C.CHP"))["last_maint_day"] == 9
    return work


def assert_played(work, name, points):
    table = by_name(read_players(os.path.join(work, "RIDGE-C.DAT")))
    assert name in table, sorted(table)
    assert table[name][1]["month_score"] == points * SCALE
    assert not os.path.exists(os.path.join(work, "RIDGE-C.TMP"))
    assert read_champs(os.path.join(work, "RIDGE-C.CHP"))["last_maint_day"] == TODAY


def test_a_marker_nobody_holds_is_taken_over(build):
    work = yesterdays_board(build)
    write(work, "RIDGE-C.TMP", MARKER_LINE)  # left by a node that has gone
    # Waits take no time here, but are counted: there must be none.
    status, words = worker(build, work, "--instant", "play", "DORA", "8", when=WHEN)
    assert status == 0 and words["outcome"] == "done", words
    assert words["sleeps"] == "0", words
    assert_played(work, "DORA", 8)


def test_a_marker_left_by_a_node_killed_at_work_is_taken_over(build):
    for n in range(1, 60):
        work = yesterdays_board(build)
        status, words = worker(build, work, "--instant", "--fail-at", str(n), "maintenance",
                               when=WHEN)
        assert status == 9, (n, status, words)  # it has work to do after the marker
        if os.path.exists(os.path.join(work, "RIDGE-C.TMP")):
            break
    else:
        raise AssertionError("no killed node left its marker")
    status, words = worker(build, work, "--instant", "play", "DORA", "8", when=WHEN)
    assert status == 0 and words["outcome"] == "done", words
    assert words["sleeps"] == "0", words
    assert_played(work, "DORA", 8)


def test_a_marker_held_by_a_working_node_is_waited_for_then_given_up(build):
    work = yesterdays_board(build)
    write(work, "RIDGE-C.TMP", MARKER_LINE)
    holder = Holder(os.path.join(work, "RIDGE-C.TMP"))
    try:
        status, words = worker(build, work, "--instant", "play", "DORA", "8", when=WHEN)
    finally:
        holder.release()
    # Fifteen one-second waits for the marker, then the session ends.
    assert status == 99 and words == {**words, "outcome": "ended", "reason": "99"}, words
    assert words["sleeps"] == "15", words
    assert not os.path.exists(os.path.join(work, "RIDGE-C.DAT")) or \
        "DORA" not in by_name(read_players(os.path.join(work, "RIDGE-C.DAT")))
    assert read_champs(os.path.join(work, "RIDGE-C.CHP"))["last_maint_day"] == 9
    # Its holder gone, the marker is taken over at once.
    status, words = worker(build, work, "--instant", "play", "DORA", "8", when=WHEN)
    assert status == 0 and words["sleeps"] == "0", words
    assert_played(work, "DORA", 8)


def test_a_node_killed_at_any_step_of_a_first_visit_trips_nobody_up(build):
    """A first call on an empty board (the set-up, the visit, the save, the
    title) killed at each file operation in turn; the next caller plays."""
    for n in range(1, 100):
        work = board(build)
        status, killed = worker(build, work, "--instant", "--fail-at", str(n), "play", "ANNA",
                                "4", when=WHEN)
        if status == 0:
            break
        assert status == 9 and killed["outcome"] == "killed", (n, status, killed)
        status, words = worker(build, work, "--instant", "play", "BOB", "5", when=WHEN)
        assert status == 0 and words["outcome"] == "done", (n, killed, words)
        assert words["sleeps"] == "0", (n, killed, words)
        what = (n, killed["op"], killed["file"])
        table = by_name(read_players(os.path.join(work, "RIDGE-C.DAT")))
        assert table["BOB"][1]["month_score"] == 5 * SCALE, what
        assert set(table) <= {"ANNA", "BOB"}, (what, sorted(table))
        if "ANNA" in table:  # her record went in before she died
            assert table["ANNA"][1]["month_score"] in (0, 4 * SCALE), what
            assert table["ANNA"][1]["days_played"] == 1, what
        c = read_champs(os.path.join(work, "RIDGE-C.CHP"))
        assert c["last_name"].strip() == "No Champ", what
        assert (c["all_name"].strip(), c["all_score"]) == ("BOB", 5 * SCALE), what
        assert c["day_rec"][TODAY] == table["BOB"][0], what
        assert hands_sound(read(work, "RIDGE-C.HND"), 31), what
        left = sorted(f for f in os.listdir(work)
                      if f not in ("RIDGE-C.CFG", "RIDGE-C.SLB", "RIDGE-C.CHP", "RIDGE-C.HND",
                                   "RIDGE-C.DAT"))
        # Only a node that died removing its marker, its work done, leaves it;
        # only one that died moving a copy into place leaves that copy.
        if (killed["op"], killed["file"]) == ("Remove", "RIDGE-C.TMP"):
            assert left in ([], ["RIDGE-C.TMP"]), (what, left)
        elif killed["op"] == "Rename":
            assert left == temporary_copies(work) and len(left) == 1, (what, left)
            assert left[0].startswith(killed["file"] + ".new-"), (what, left)
        else:
            assert left == [], (what, left)
    else:
        raise AssertionError("the first visit never completed")
    assert n > 15, n  # the kills covered the set-up, the visit and the save


if __name__ == "__main__":
    run([test_many_nodes_at_once_keep_one_record_per_name,
         test_a_file_held_by_another_process_is_waited_for,
         test_a_marker_nobody_holds_is_taken_over,
         test_a_marker_left_by_a_node_killed_at_work_is_taken_over,
         test_a_marker_held_by_a_working_node_is_waited_for_then_given_up,
         test_a_node_killed_at_any_step_of_a_first_visit_trips_nobody_up])
