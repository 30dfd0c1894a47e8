"""A short stress run: eight nodes of one multi-node board, three calls
each with a random caller (keys legal and not, quits, a line dropped and a
program killed in each phase), across a day change and a month change;
the files afterwards hold what the records promise (stress_run.py checks
them by their byte layouts). The checks themselves are shown to find
what a broken board would leave."""

import copy
import os
import shutil
import tempfile
import types

from door_harness import run
from records_layouts import SCALE
from stress_run import (DATES, Run, check_bulletin, check_files, check_log, check_month,
                        check_month_change, check_names_in_play, stored_key, unclean_keys)


def test_eight_nodes_through_a_day_and_a_month(build):
    stress = Run(build, nodes=8, sessions=3, seed=20261130, lead=15.0, long_calls=0.0,
                 max_keys=90)
    faults = stress.go()
    print(stress.report())
    assert not faults, "\n".join(faults[:20]) + "\nkept in " + stress.root
    assert stress.kills >= 1 and stress.drops >= 1, stress.report()
    ended = [c for c in stress.calls if not c.killed and c.kind != "garbled"]
    assert len(ended) >= 8, stress.report()
    assert stress.december["results"] is not None
    try:
        checks_find_a_broken_board(stress)
    finally:
        shutil.rmtree(stress.root, True)


def broken(snap, change):
    out = copy.deepcopy(snap)
    change(out)
    return out


def one_played(players):
    return next(p for p in players if any(p["hands_played"]))


def checks_find_a_broken_board(stress):
    """Each of these damages makes the checks speak up."""
    november, december = stress.november, stress.december
    assert november["players"] and december["players"]

    def month(snap, dates):
        return check_month(snap, "day phase", stress, dates)

    cases = {
        "a name twice": lambda s: s["players"].append(copy.deepcopy(s["players"][0])),
        "a month score its days do not give":
            lambda s: one_played(s["players"]).update(
                month_score=one_played(s["players"])["month_score"] + 100 * SCALE),
        "hands played beyond those allowed":
            lambda s: one_played(s["players"])["hands_played"].__setitem__(30, 11),
        "a day champion of a record that is not his":
            lambda s: s["champs"]["day_rec"].__setitem__(30, len(s["players"]) + 1)
            or s["champs"]["day_name"].__setitem__(30, "SOMEBODY"),
        "a month change under way": lambda s: s["champs"].update(change_under_way=-1),
    }
    came = {stored_key(c.name) for c in stress.calls if c.saw_board and c.phase == "day phase"}
    assert came, "no caller came to the board"
    cases["a record lost"] = lambda s: s["players"].remove(
        next(p for p in s["players"] if p["name"].strip() in came))
    assert not month(november, DATES["day"])
    for what, change in cases.items():
        assert month(broken(november, change), DATES["day"]), what

    # The bulletin: a row or a title its records do not back.
    def bulletin(snap):
        return check_bulletin(snap, "day phase", stress, DATES["day"])
    assert not bulletin(november)
    unclean = unclean_keys(stress)
    clean_rows = [i for i, r in enumerate(november["bulletin"]["rows"])
                  if not any(p["name"][:20].strip() == r["name"] and p["name"].strip() in unclean
                             for p in november["players"])]
    assert clean_rows, november["bulletin"]
    row = clean_rows[0]

    def all_time_above_his_month(s):
        r = s["bulletin"]["rows"][row]
        s["bulletin"]["all"] = (r["name"], r["month"] + 100)

    def bonus_without_points(s):
        r = s["bulletin"]["rows"][row]
        r["bonus"] += 5000 * (r["month"] // 100 + 1)
        r["total"] = r["month"] + r["bonus"]

    def row_above_the_record(s):
        r = s["bulletin"]["rows"][row]
        r["month"] += 100
        r["total"] += 100
    for what, change in {"an all-time champion above his own month": all_time_above_his_month,
                         "a bonus without the points": bonus_without_points,
                         "a row above its record": row_above_the_record}.items():
        assert bulletin(broken(november, change)), what

    # One name in play on two nodes at once, or refused with nobody else.
    assert not check_names_in_play(stress.calls)
    first = next(c for c in stress.calls if c.in_play_at is not None)
    a, b = copy.copy(first), copy.copy(first)
    a.started, a.in_play_at, a.last_alive, a.ended, a.refused_at = 0.0, 1.0, 10.0, 10.5, None
    b.started, b.in_play_at, b.last_alive, b.ended, b.refused_at = 2.0, 3.0, 4.0, 4.5, None
    assert check_names_in_play([a, b]), "two at once"
    b.started, b.in_play_at, b.refused_at = 11.0, 12.0, None
    assert not check_names_in_play([a, b]), "one after the other"
    b.in_play_at, b.refused_at = None, 11.5
    assert check_names_in_play([a, b]), "refused with nobody else"
    b.started, b.refused_at = 5.0, 5.5
    assert not check_names_in_play([a, b]), "refused while the other played"

    def lost_result(s):
        s["results"].pop(0)
    positive = [p for p in november["players"] if p["month_score"] > 0]
    if positive and december["results"]:
        assert check_month_change(november, broken(december, lost_result)), "a lost result"
    assert check_month_change(november, broken(december, lambda s: s["champs"].update(
        results_month=12))), "the month closed twice"

    board = tempfile.mkdtemp(prefix="ridgecard-damaged-")
    try:
        shutil.copy(os.path.join(stress.board, "RIDGE-C.LOG"), board)
        # A sysop's edit made beside the calls is an entry of no call.
        with open(os.path.join(board, "RIDGE-C.LOG"), "ab") as f:
            f.write(b"=" * 58 + b"\r\nEVENT: Sysop Edit 00:01 12-01-2026\r\n"
                    b"OUT: 00:01 Deleted NODE01 ALPHA, record 1 of 9\r\n")
        assert not check_log(board, stress.calls), "a sysop's edit"
        with open(os.path.join(board, "RIDGE-C.LOG"), "ab") as f:
            f.write(b"=" * 58 + b"\r\nIN: NODE01 ALPHA 00:01 12-01-2026 2400 Col")
        assert check_log(board, stress.calls), "a log entry cut short"
        for name in ("RIDGE-C.BLT", "RIDGE-C.ANB"):
            shutil.copy(os.path.join(stress.board, name), board)
        assert not check_files(board)
        with open(os.path.join(board, "RIDGE-C.ERR"), "wb") as f:
            f.write(b"Ridgecard ERROR 70 on 12-01-2026 at 00:00:10\r\n")
        assert check_files(board), "an error report"
        # A garbled drop file's report is that call's own, once, on its node.
        garbled_report = (b"Ridgecard ERROR 255 on 11-30-2026 at 00:00:02\r\n"
                          b"Last Precedure Was: ParaInitialize\r\n"
                          b"node03/DOOR.SYS line 10: missing: the file ends after line 7\r\n")
        with open(os.path.join(board, "RIDGE-C.ERR"), "wb") as f:
            f.write(garbled_report)
        node = types.SimpleNamespace(directory="node03/")
        garbled = types.SimpleNamespace(kind="garbled", node=node)
        assert not check_files(board, [garbled])
        assert check_files(board, []), "a garbled report with no garbled call"
        assert check_files(board, [types.SimpleNamespace(
            kind="garbled", node=types.SimpleNamespace(directory="node04/"))]), "another node's"
        with open(os.path.join(board, "RIDGE-C.ERR"), "ab") as f:
            f.write(garbled_report)
        assert check_files(board, [garbled]), "two reports for one garbled call"
    finally:
        shutil.rmtree(board, True)


if __name__ == "__main__":
    run([test_eight_nodes_through_a_day_and_a_month])
