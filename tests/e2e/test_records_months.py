"""The month change as the files show it: a node killed at every file
operation of the change in turn (and the next node killed again) leaves
files that the next call completes to exactly the results of an unbroken
change; and the built game's first call on an empty board and first call of
a new month, read back byte by byte."""

import atexit
import fcntl
import os
import shutil
import subprocess
import tempfile
import time

from door_harness import demo_copy, door_sys, note_output, read_text, run
from records_layouts import (HANDS_SIZE, TEMPORARY_COPY, board, champs, faked, hands_file,
                             hands_sound, player, read, read_champs, result, temporary_copies,
                             worker, write)

# --- a month to close ------------------------------------------------------
#
# February 2026 (28 days), closed by the first call of the 1st of March.
WHEN = "2026-03-01 09:30:00"
TODAY_TEXT = "03-01-2026"

OLD_PLAYERS = [
    # name, day scores, days played, hands won, free hands
    ("ALICE", {3: 5000, 5: 4000, 17: 3000}, 3, 4, 1),           # 12 000, won 3 days
    ("BOB", {2: 9000, 4: 6000, 20: 15000}, 5, 9, 2),            # 30 000, won none
    ("CAROL", {}, 1, 0, 0),                                     # nothing scored
    ("DAVE", {10: 26000}, 4, 6, 0),                             # 26 000, won day 10
    ("EVE", {4: 6000, 8: 7000, 9: 8000}, 6, 3, 1),              # 21 000, won 8 and 9
]
# Bob holds no day alone, so the bonus decides the month: Dave 26 000 +
# 5 000 ties Eve 21 000 + 10 000; the earlier record, Dave's, is the
# champion, ahead of Bob's 30 000 without bonus. Nobody holds the 4th alone.
OLD_DAY_CHAMPS = {3: (1, "ALICE", 5000), 5: (1, "ALICE", 4000), 17: (1, "ALICE", 3000),
                  10: (4, "DAVE", 26000), 8: (5, "EVE", 7000), 9: (5, "EVE", 8000),
                  4: (0, "Player's Tied", 6000), 2: (0, "Player's Tied", 9000),
                  20: (0, "Player's Tied", 15000)}

EXPECTED_RESULTS = (result("ALICE", 12000, 15000, [3, 5, 17], 3, 4, 1)
                    + result("BOB", 30000, 0, [], 5, 9, 2)
                    + result("DAVE", 26000, 5000, [10], 4, 6, 0)
                    + result("EVE", 21000, 10000, [8, 9], 6, 3, 1))
# Last month's champion with his bonus; the all-time title (30 500, higher
# than any month score without bonus) goes to him with it.
EXPECTED_CHAMPS = champs(last_name="DAVE", last_score=31000, last_date=TODAY_TEXT,
                         all_name="DAVE", all_score=31000, all_date=TODAY_TEXT,
                         last_maint_day=1, results_month=2)


def february_board(build):
    work = board(build)
    write(work, "RIDGE-C.DAT", b"".join(
        player(name, scores, days, won, free_hands=free, last_visit="02-27-2026",
               days_done=set(scores) or {1})
        for name, scores, days, won, free in OLD_PLAYERS))
    write(work, "RIDGE-C.CHP", champs(
        last_name="ZED", last_score=40000, last_date="02-01-2026", all_name="OLD TIMER",
        all_score=30500, all_date="07-31-2025", day_champs=OLD_DAY_CHAMPS, last_maint_day=27))
    write(work, "RIDGE-C.HND", hands_file(28, seed=2))
    return work


def copy_of(work):
    fresh = tempfile.mkdtemp(prefix="ridgecard-records-")
    atexit.register(shutil.rmtree, fresh, True)
    shutil.rmtree(fresh)
    shutil.copytree(work, fresh)
    return fresh


def check_closed(work, old_hands, what, marker_may_stay=False, copies_may_stay=False):
    """The files of a month change done once, whatever happened on the way.
    `marker_may_stay`: the change was complete but for the marker (its node
    died as it was about to remove it), so no node has had work to take it
    for since; it must be one that nobody holds. `copies_may_stay`: a node
    died with a file written whole but not yet moved into place; its copy
    stays beside the file, and nothing reads it."""
    names = sorted(os.listdir(work))
    if copies_may_stay:
        names = [n for n in names if n not in temporary_copies(work)]
    if marker_may_stay and "RIDGE-C.TMP" in names:
        names.remove("RIDGE-C.TMP")
        assert_unheld(os.path.join(work, "RIDGE-C.TMP"))
    assert names == ["RIDGE-C.CFG", "RIDGE-C.CHP", "RIDGE-C.HND", "RIDGE-C.RES",
                     "RIDGE-C.SLB"], (what, names)  # no players, marker or part-built file
    assert read(work, "RIDGE-C.RES") == EXPECTED_RESULTS, what
    if read(work, "RIDGE-C.CHP") != EXPECTED_CHAMPS:
        got = read_champs(os.path.join(work, "RIDGE-C.CHP"))
        raise AssertionError("%s: champions %r" % (what, {k: v for k, v in got.items()
                                                         if k != "bytes"}))
    hands = read(work, "RIDGE-C.HND")
    assert hands_sound(hands, 31), (what, len(hands))  # March's 31 days
    assert hands[:HANDS_SIZE] != old_hands[:HANDS_SIZE], what  # shuffled anew


def assert_unheld(path):
    with open(path, "ab") as f:
        fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)  # raises while a node holds it


def left_behind(work):
    """What a killed node left: the files there with their sizes, and the
    champions' month and change flag."""
    c = read_champs(os.path.join(work, "RIDGE-C.CHP"))
    files = tuple((TEMPORARY_COPY.sub(".new-*", n), os.path.getsize(os.path.join(work, n)))
                  for n in sorted(os.listdir(work)))
    return files, c["last_date"], c["change_under_way"]


def done_but_the_marker(work):
    names = set(os.listdir(work))
    return ("RIDGE-C.TMP" in names and "RIDGE-C.DAT" not in names
            and read(work, "RIDGE-C.CHP") == EXPECTED_CHAMPS
            and read(work, "RIDGE-C.RES") == EXPECTED_RESULTS
            and hands_sound(read(work, "RIDGE-C.HND"), 31))


def completes(build, work, old_hands, what, copies_may_stay):
    """The next node completes the change without waiting for the dead one."""
    marker_may_stay = done_but_the_marker(work)
    status, words = worker(build, work, "--instant", "maintenance", when=WHEN)
    assert status == 0 and words["outcome"] == "done", (what, words)
    assert words["sleeps"] == "0", (what, words)  # the dead node's marker held nobody up
    check_closed(work, old_hands, what, marker_may_stay, copies_may_stay)
    return marker_may_stay


def test_a_month_change_killed_at_any_step_is_completed_once(build):
    prepared = february_board(build)
    old_hands = read(prepared, "RIDGE-C.HND")
    # The unbroken change, for the count of its steps.
    whole = copy_of(prepared)
    status, words = worker(build, whole, "--instant", "maintenance", when=WHEN)
    assert status == 0 and words["outcome"] == "done", words
    check_closed(whole, old_hands, "unbroken")
    steps = int(words["ops"])
    assert steps >= 10, words

    killed = []  # (step, operation, what it left)
    marker_stayed = None
    for n in range(1, steps + 2):
        work = copy_of(prepared)
        status, words = worker(build, work, "--instant", "--fail-at", str(n), "maintenance",
                               when=WHEN)
        if status == 0:
            check_closed(work, old_hands, "not killed")
            break
        assert status == 9 and words["outcome"] == "killed", (n, status, words)
        op = (words["op"], words["file"])
        moving = op[0] == "Rename"  # killed with a copy written, before its move
        state = left_behind(work)
        if all(state != seen for _, _, seen in killed):
            # Files left as no kill before left them: the next node is killed
            # in its turn at every step of its own work, and a third completes.
            for m in range(1, steps + 2):
                again = copy_of(work)
                status, words = worker(build, again, "--instant", "--fail-at", str(m),
                                       "maintenance", when=WHEN)
                if status == 0:
                    check_closed(again, old_hands, "killed at %d, then not" % n,
                                 done_but_the_marker(work), moving)
                    break
                assert status == 9, (n, m, status, words)
                completes(build, again, old_hands, "killed at %d, then at %d" % (n, m),
                          moving or words["op"] == "Rename")
                shutil.rmtree(again)
            else:
                raise AssertionError("the run after a kill at %d never completed" % n)
        killed.append((n, op, state))
        if completes(build, work, old_hands, "killed at %d (%s %s)" % ((n,) + op), moving):
            marker_stayed = marker_stayed or work
        else:
            shutil.rmtree(work)
    assert len(killed) == steps, (len(killed), steps)
    # The kills fell before the marker, under it in the old month, and after
    # the new month's record went in with its change still to finish.
    months = {(state[1], state[2], "RIDGE-C.TMP" in dict(state[0])) for _, _, state in killed}
    assert ("02-01-2026", 0, False) in months, months
    assert ("02-01-2026", 0, True) in months, months
    assert (TODAY_TEXT, 1, True) in months, months
    ops = {op[0] for _, op, _ in killed}
    assert ops == {"Open", "WriteAt", "Append", "Sync", "ReplaceFile", "Rename", "Remove"}, ops
    # A marker left with the work done is taken over by the next call that
    # has work, the next day's, without a wait.
    if marker_stayed:
        status, words = worker(build, marker_stayed, "--instant", "play", "ANN", "1",
                               when="2026-03-02 09:00:00")
        assert status == 0 and words["sleeps"] == "0", words
        assert not os.path.exists(os.path.join(marker_stayed, "RIDGE-C.TMP"))


def test_a_day_played_before_the_change_counts_in_its_results(build):
    work = february_board(build)
    # Alice takes the 28th alone with 100 points: a fourth day won.
    status, words = worker(build, work, "--instant", "play", "ALICE", "100",
                           when="2026-02-28 12:00:00")
    assert status == 0 and words["record"] == "1", words
    status, words = worker(build, work, "--instant", "maintenance", when=WHEN)
    assert status == 0, words
    results = read(work, "RIDGE-C.RES")
    assert results[:114] == result("ALICE", 12100, 20000, [3, 5, 17, 28], 4, 4, 1), \
        results[:114]
    assert results[114:] == EXPECTED_RESULTS[114:]
    c = read_champs(os.path.join(work, "RIDGE-C.CHP"))
    assert (c["last_name"].strip(), c["last_score"]) == ("ALICE", 32100 * 10000), c["last_name"]
    assert (c["all_name"].strip(), c["all_score"]) == ("ALICE", 32100 * 10000), c["all_name"]


# --- the built game ----------------------------------------------------------

def fossil_session(build, work, when):
    """One caller's call on standard input and output, at `when`, the caller
    pressing a key at every screen so that no pause is waited out, and
    leaving at the main menu without playing ("7", "Y"); the exit status and
    what the caller received."""
    door_sys(os.path.join(work, "DOOR.SYS"))
    child = subprocess.Popen([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work,
                             env=faked(when), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    seen = b""
    os.set_blocking(child.stdout.fileno(), False)
    end = time.time() + 30
    asked = False
    while child.poll() is None and time.time() < end:
        try:
            data = child.stdout.read()
        except BlockingIOError:
            data = None
        if data:
            seen += data
            if b"to continue" in seen or asked:
                asked = True
                try:
                    child.stdin.write(b" 7y")
                    child.stdin.flush()
                except BrokenPipeError:
                    pass
        time.sleep(0.05)
    try:
        child.wait(timeout=5)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    os.set_blocking(child.stdout.fileno(), True)
    seen += child.stdout.read()
    note_output("ridge-c", child.stderr.read())
    try:
        child.stdin.close()
    except BrokenPipeError:
        pass
    assert asked, seen[-300:]
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[-2].endswith(" Quit Before Playing"), log
    return child.returncode, seen


def set_multi_node(work):
    path = os.path.join(work, "RIDGE-C.CFG")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[2] = b"Y"
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def test_the_first_call_on_an_empty_board_sets_the_tournament_up(build):
    work = demo_copy(build)
    assert not any(n in os.listdir(work) for n in ("RIDGE-C.CHP", "RIDGE-C.HND"))
    status, seen = fossil_session(build, work, "1994-12-25 14:02:00")
    assert status == 0, status
    assert b"Shuffling Hands For December" in seen, seen[-500:]
    assert read(work, "RIDGE-C.CHP") == champs(
        last_name="No Champ", last_score=0, last_date="12-01-1994", all_name="Nobody",
        all_score=0, all_date="12-25-1994", last_maint_day=25)
    assert hands_sound(read(work, "RIDGE-C.HND"), 31)
    for name in ("RIDGE-C.DAT", "RIDGE-C.RES", "RIDGE-C.TMP"):
        assert not os.path.exists(os.path.join(work, name)), name


def test_the_first_call_of_a_month_closes_the_last(build):
    work = demo_copy(build)
    set_multi_node(work)
    # November 1994: Gina was champion on the 2nd and the 30th, Hal on the
    # 15th; Ivan played and scored nothing; Jo tied on the 7th.
    write(work, "RIDGE-C.DAT",
          player("GINA", {2: 7000, 30: 2500, 7: 1000}, 3, 5, free_hands=1, days_done={2, 7, 30})
          + player("HAL", {15: 11000, 7: 1000}, 2, 2, days_done={7, 15})
          + player("IVAN", {}, 1, 0, days_done={9})
          + player("JO", {7: 1000, 8: 300}, 2, 1, free_hands=3, days_done={7, 8}))
    write(work, "RIDGE-C.CHP", champs(
        last_name="No Champ", last_date="11-01-1994", all_name="HAL", all_score=12000,
        all_date="11-15-1994", last_maint_day=30,
        day_champs={2: (1, "GINA", 7000), 30: (1, "GINA", 2500), 15: (2, "HAL", 11000),
                    7: (0, "Player's Tied", 1000), 8: (4, "JO", 300)}))
    write(work, "RIDGE-C.HND", hands_file(30, seed=3))
    status, seen = fossil_session(build, work, "1994-12-01 10:00:00")
    assert status == 0, status
    assert b"Shuffling Hands For December" in seen, seen[-500:]
    # Gina 10 500 + 10 000, Hal 12 000 + 5 000, Jo 1 300 + 5 000; Ivan left out.
    results = read(work, "RIDGE-C.RES")
    assert results == (result("GINA", 10500, 10000, [2, 30], 3, 5, 1)
                       + result("HAL", 12000, 5000, [15], 2, 2, 0)
                       + result("JO", 1300, 5000, [8], 2, 1, 3)), results
    assert read(work, "RIDGE-C.CHP") == champs(
        last_name="GINA", last_score=20500, last_date="12-01-1994", all_name="GINA",
        all_score=20500, all_date="12-01-1994", last_maint_day=1, results_month=11)
    hands = read(work, "RIDGE-C.HND")
    assert hands_sound(hands, 31)
    for name in ("RIDGE-C.DAT", "RIDGE-C.TMP"):
        assert not os.path.exists(os.path.join(work, name)), name

    # A second call the same day changes none of it.
    before = {n: read(work, n) for n in ("RIDGE-C.CHP", "RIDGE-C.RES", "RIDGE-C.HND")}
    status, seen = fossil_session(build, work, "1994-12-01 11:00:00")
    assert status == 0 and b"Shuffling" not in seen, status
    for name, data in before.items():
        assert read(work, name) == data, name


if __name__ == "__main__":
    run([test_a_month_change_killed_at_any_step_is_completed_once,
         test_a_day_played_before_the_change_counts_in_its_results,
         test_the_first_call_on_an_empty_board_sets_the_tournament_up,
         test_the_first_call_of_a_month_closes_the_last])
