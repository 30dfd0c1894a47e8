"""The data editor rc_edit with the real programs: a rename of a name in
play on a node is refused and writes nothing, once the call is over it is
made and the next call under the new name finds the record; deleting the
day's champion gives the title to the next best score of the day (or
nobody), and the champions file and the bulletins agree with the player
file; the full-screen editor writes nothing before the sysop answers Y,
and ridge-c's word EDIT starts it beside the game."""

import os
import re
import subprocess

from door_harness import Terminal, config_line, demo_copy, note_output, read_text, run, settle
from records_layouts import SCALE, champs, faked, player, read_champs, read_players, write
from stress_run import ANSI, read_bulletin
from test_game import configure, leave_from_menu, to_main_menu
from test_names_in_play import Call, data_files

START = "1994-12-25 14:02:00"
EVENT = re.compile(r"EVENT: Sysop Edit 14:\d\d 12-25-1994")


def month(work):
    """Three players of December 1994, the upkeep of the 25th done: ALICE
    holds day 24 (400) and has 300 on the 25th, JOHN SMITH holds the 25th
    (500, his three hands played), BOB has 200 on it. No extra days, so a
    player whose day is played has nothing to take up."""
    configure(work, extra_days=0)
    write(work, "RIDGE-C.DAT",
          player("ALICE", {24: 400, 25: 300}, days_played=2, days_done=(24, 25),
                 hands_played={24: 3, 25: 3}, last_visit="12-25-1994")
          + player("JOHN SMITH", {25: 500}, days_played=1, days_done=(25,),
                   hands_played={25: 3}, last_visit="12-25-1994")
          + player("BOB", {25: 200}, days_played=1, days_done=(25,), hands_played={25: 3},
                   last_visit="12-25-1994"))
    write(work, "RIDGE-C.CHP",
          champs(last_date="12-01-1994", all_name="CAROL", all_score=9000,
                 all_date="10-31-1994", last_maint_day=25,
                 day_champs={24: (1, "ALICE", 400), 25: (2, "JOHN SMITH", 500)}))


def rc_edit(build, work, *words):
    """rc_edit WORDS in the board's directory: (status, output, errors)."""
    done = subprocess.run([os.path.join(build, "rc_edit")] + list(words), cwd=work,
                          env=faked(START), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=30)
    note_output("rc_edit", done.stderr)
    return (done.returncode, done.stdout.decode("utf-8", "replace"),
            done.stderr.decode("utf-8", "replace"))


def log_entries(work):
    lines = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")[:-1]
    return [lines[i:i + 3] for i in range(0, len(lines), 3)]


def titles(work):
    """Each day's title from the champions file: (record, name, points)."""
    c = read_champs(os.path.join(work, "RIDGE-C.CHP"))
    return {d: (c["day_rec"][d], c["day_name"][d].strip(), c["day_score"][d] // SCALE)
            for d in range(1, 32)}


def titles_from_players(work):
    """Each day's title as the play gives it, from the player file alone: the
    best score of the day's players, held alone or tied."""
    given = {}
    for d in range(1, 32):
        best, holders = 0, []
        for rec, p in enumerate(read_players(os.path.join(work, "RIDGE-C.DAT")), 1):
            if not (p["hands_played"][d] or p["day_score"][d]):
                continue
            if p["day_score"][d] > best:
                best, holders = p["day_score"][d], [(rec, p["name"].strip())]
            elif p["day_score"][d] == best:
                holders.append((rec, p["name"].strip()))
        if not holders:
            given[d] = (0, "Nobody Yet", 0)
        elif len(holders) == 1:
            given[d] = (holders[0][0], holders[0][1], best // SCALE)
        else:
            given[d] = (0, "Player's Tied", best // SCALE)
    return given


def assert_files_agree(work):
    """The champions file gives the titles the player file gives, and both
    bulletins show every player once with his month score and the bonus of
    the days he holds alone (5,000 each), and nobody else."""
    given = titles_from_players(work)
    assert titles(work) == given, (titles(work), given)
    players = read_players(os.path.join(work, "RIDGE-C.DAT"))
    want = {}
    for rec, p in enumerate(players, 1):
        bonus = 5000 * sum(1 for d in range(1, 32) if given[d][0] == rec)
        want[p["name"].strip()] = (p["month_score"] // SCALE, bonus)
    shown = read_bulletin(os.path.join(work, "RIDGE-C.BLT"))
    assert {r["name"]: (r["month"], r["bonus"]) for r in shown["rows"]} == want, (shown, want)
    # The ANSI bulletin, its colours taken out, holds the same rows.
    ansi = ANSI.sub("", read_text(os.path.join(work, "RIDGE-C.ANB")))
    for name, (score, bonus) in want.items():
        row = re.search(re.escape(name) + r"\s+([\d,]+)\s+([\d,]+)\s+([\d,]+)", ansi)
        assert row, (name, ansi)
        assert (int(row.group(1).replace(",", "")),
                int(row.group(2).replace(",", ""))) == (score, bonus), (name, row.group(0))
    for gone in {"JOHN SMITH", "ALICE", "BOB"} - set(want):
        assert not re.search(r"\d\.\s+" + gone + " ", ansi), (gone, ansi)


def test_a_name_in_play_is_renamed_once_its_call_is_over(build):
    for multi_node in ("Y", "N"):
        work = demo_copy(build)
        config_line(work, 3, multi_node)
        month(work)
        call = Call(build, work, "John Smith")
        to_main_menu(call.caller, work, [call.sysop])

        before = data_files(work)
        status, out, err = rc_edit(build, work, "rename", "John Smith", "John Smythe")
        refused = ("JOHN SMITH is in play on a node" if multi_node == "Y" else
                   "JOHN SMITH is in play, and a single-node board's files take no locks;"
                   " try again once the call is over")
        assert (status, out, err) == (1, "", "rc_edit: Not renamed: %s\n" % refused), \
            (multi_node, status, out, err)
        assert data_files(work) == before, multi_node
        status, out, _ = rc_edit(build, work, "list")
        assert status == 0 and re.search(r"\n +2  JOHN SMITH .* in play\n", out), out

        settle(*call.screens(), seconds=0.2)
        leave_from_menu(call.caller, call.sysop)
        assert call.ended() == 0, multi_node
        status, out, err = rc_edit(build, work, "rename", "John Smith", "John Smythe")
        assert (status, out, err) == (0, "Renamed JOHN SMITH to JOHN SMYTHE, record 2 of 3\n",
                                      ""), (multi_node, status, out, err)
        names = [p["name"].strip() for p in read_players(os.path.join(work, "RIDGE-C.DAT"))]
        assert names == ["ALICE", "JOHN SMYTHE", "BOB"], names
        assert titles(work)[25] == (2, "JOHN SMYTHE", 500), titles(work)[25]
        rule, came, went = log_entries(work)[-1]
        assert rule == "=" * 58 and EVENT.fullmatch(came), (rule, came)
        assert re.fullmatch(r"OUT: 14:\d\d Renamed JOHN SMITH to JOHN SMYTHE, record 2 of 3",
                            went), went
        assert_files_agree(work)

        # The next call under the new name finds his record: his day is
        # played, and no record is made for him.
        again = Call(build, work, "John Smythe")
        to_main_menu(again.caller, work, [again.sysop])
        again.caller.send("1")
        assert again.ended() == 0, (multi_node, again.caller.text())
        assert log_entries(work)[-1][1].startswith("IN: JOHN SMYTHE "), log_entries(work)[-1]
        assert log_entries(work)[-1][2].endswith(" Already Played Today"), log_entries(work)[-1]
        players = read_players(os.path.join(work, "RIDGE-C.DAT"))
        assert [p["name"].strip() for p in players] == names
        assert players[1]["day_score"][25] == 500 * SCALE and players[1]["days_played"] == 1


def test_deleting_the_days_champion_gives_the_title_to_the_next_best(build):
    work = demo_copy(build)
    config_line(work, 3, "Y")
    month(work)
    # The day's champion goes: ALICE's 300 is the best of the 25th now.
    status, out, err = rc_edit(build, work, "delete", "john smith")
    assert (status, err) == (0, ""), (status, err)
    assert out == "Deleted JOHN SMITH, record 2 of 3; day 25 now ALICE with 300\n", out
    assert titles(work)[24] == (1, "ALICE", 400) and titles(work)[25] == (1, "ALICE", 300)
    assert_files_agree(work)
    # BOB's record moved up: his is the title of the 25th once ALICE goes,
    # and day 24, which nobody else played, has no champion.
    status, out, _ = rc_edit(build, work, "delete", "ALICE")
    assert status == 0, status
    assert out == ("Deleted ALICE, record 1 of 2; day 24 now Nobody Yet with 0;"
                   " day 25 now BOB with 200\n"), out
    assert titles(work)[25] == (1, "BOB", 200) and titles(work)[24] == (0, "Nobody Yet", 0)
    assert_files_agree(work)
    status, out, _ = rc_edit(build, work, "delete", "BOB")
    assert status == 0 and out == "Deleted BOB, record 1 of 1; day 25 now Nobody Yet with 0\n", out
    assert read_players(os.path.join(work, "RIDGE-C.DAT")) == []
    assert titles(work)[25] == (0, "Nobody Yet", 0)
    assert_files_agree(work)
    # Three sysop's edits in the log; the champions agree with the players.
    edits = [e for e in log_entries(work) if EVENT.fullmatch(e[1])]
    assert [e[2][len("OUT: 14:02 "):].split(",")[0] for e in edits] == \
        ["Deleted JOHN SMITH", "Deleted ALICE", "Deleted BOB"], edits
    status, out, _ = rc_edit(build, work, "champions")
    assert status == 0 and out.endswith(
        "The champions agree with the player file: nothing written\n"), out
    # Nobody by that name any more: refused, and said on standard error.
    assert rc_edit(build, work, "delete", "BOB") == \
        (1, "", "rc_edit: Not deleted: there is no player BOB this month\n")


def test_the_full_screen_editor_writes_nothing_before_a_yes(build):
    work = demo_copy(build)
    config_line(work, 3, "Y")
    month(work)
    before = data_files(work)
    editor = Terminal([os.path.join(build, "rc_edit")], cwd=work, faketime=START)
    editor.wait_for("the month's players")
    editor.wait_for("JOHN SMITH")
    editor.send("\x1b[B")  # down to JOHN SMITH
    settle(editor, seconds=0.3)
    for answer in ("n", "\x1b"):  # No, and Esc, leave him
        editor.send("d")
        editor.wait_for("Delete the player")
        editor.send(answer)
        settle(editor, seconds=0.3)
        assert data_files(work) == before, answer
    editor.send("\r")  # his days: the 25th his title, no key of the line an escape
    editor.wait_for("Left Right Home End  choose a day")
    assert re.search(r" 25 +500 +3/3 +x +champion", editor.text()), editor.text()
    editor.send("\x1b")
    editor.wait_for("Enter  the player's days")
    editor.send("r")  # a new name typed, then Esc in its field
    editor.wait_for("New name:")
    editor.send("X\x1b")
    settle(editor, seconds=0.3)
    assert data_files(work) == before
    editor.send("d")
    editor.wait_for("Delete the player")
    editor.send("y")
    editor.wait_for("Deleted JOHN SMITH, record 2 of 3")
    assert [p["name"].strip() for p in read_players(os.path.join(work, "RIDGE-C.DAT"))] == \
        ["ALICE", "BOB"]
    assert_files_agree(work)
    editor.send("x")  # the outcome's key
    settle(editor, seconds=0.3)
    editor.send("\x1b")
    assert editor.wait_exit() == 0


def test_the_command_line_of_the_editor(build):
    work = demo_copy(build)
    month(work)
    before = data_files(work)
    usage = "Usage: rc_edit                        the full-screen editor\n"
    cases = [  # words, status, what standard output starts with, standard error
        (["--help"], 0, usage, ""),
        (["bogus"], 2, "", usage),
        (["rename", "BOB"], 2, "", usage),
        (["list", "BOB"], 2, "", usage),
        (["reset-day", "BOB", "25th"], 2, "",
         "rc_edit: the day is a day of the month, 1 to 31: not 25th\n"),
        (["reset-day", "BOB", "32"], 1, "",
         "rc_edit: Day not reset: the month has the days 1 to 31\n"),
        (["rename", "BOB", "alice"], 1, "",
         "rc_edit: Not renamed: there is a player ALICE already\n"),
        (["rename", "BOB", "   "], 1, "", "rc_edit: Not renamed: a player's name cannot be empty\n"),
        (["rename", "bob", "Bob"], 0, "BOB has that name already: nothing written\n", ""),
        (["show", "Nobody"], 1, "", "rc_edit: there is no player NOBODY this month\n"),
        (["show", " bob "], 0, "BOB, record 3 of 3\nMonth score 200 + bonus 0 = 200\n", ""),
    ]
    for words, status, out, err in cases:
        got = rc_edit(build, work, *words)
        assert got[0] == status and got[1].startswith(out), (words, got)
        assert (got[2].startswith(usage) if err == usage else got[2] == err), (words, got)
    # The names table a change holds is made by the first change, empty.
    assert data_files(work) == dict(before, **{"RIDGE-C.LCK": b""}), data_files(work).keys()
    assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG")), "nothing was changed"
    # Outside a game directory it says where it must run.
    elsewhere = os.path.dirname(work)
    assert rc_edit(build, elsewhere, "list")[0::2] == \
        (1, "rc_edit: there is no RIDGE-C.CFG here: rc_edit runs in the game's directory\n")


def test_the_edit_word_starts_the_editor_beside_the_game(build):
    work = demo_copy(build)
    month(work)
    term = Terminal([os.path.join(build, "ridge-c"), "EDIT"], cwd=work, faketime=START)
    term.wait_for("the month's players")
    term.wait_for("JOHN SMITH")
    term.send("c")  # the champions, the titles as the player file gives them
    term.wait_for("The titles of December 1994; the upkeep last ran on day 25")
    settle(term, seconds=0.3)
    assert term.row(7).startswith("   1  Nobody Yet"), term.text()
    titles = "".join(term.row(n) for n in range(7, 23))
    assert "JOHN SMITH" in titles and "*" not in titles, term.text()
    term.send("\x1b")
    term.wait_for("Enter  the player's days")
    term.send("\x1b")
    assert term.wait_exit() == 0, term.text()
    assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG")), "no call, no change"


if __name__ == "__main__":
    run([test_a_name_in_play_is_renamed_once_its_call_is_over,
         test_deleting_the_days_champion_gives_the_title_to_the_next_best,
         test_the_full_screen_editor_writes_nothing_before_a_yes,
         test_the_command_line_of_the_editor,
         test_the_edit_word_starts_the_editor_beside_the_game])
