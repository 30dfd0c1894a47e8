"""One call through a recipe for a board-less line, as the guide promises
it: the caller, on a UTF-8 terminal, reaches the board from the opening
screen, plays a card, calls the hand over and quits; the log and the
caller's record show the call."""

import atexit
import os
import shutil
import tempfile

from door_harness import read_text
from records_layouts import SCALE, read_players
from test_game import Player, title_shown


def calls_directory():
    """A directory for the scripts' TMPDIR, where each call's drop file is
    written: any account may write it, as /tmp."""
    where = tempfile.mkdtemp(prefix="ridgecard-calls-")
    atexit.register(shutil.rmtree, where, True)
    os.chmod(where, 0o1777)
    return where


def assert_calls_cleaned_up(where):
    """Every call's drop file and its directory are gone."""
    assert os.listdir(where) == [], os.listdir(where)


def assert_utf8_opening(caller):
    """The opening screen's frame and suits as a UTF-8 terminal shows them."""
    caller.wait_for("* Press Any Key to continue *")
    assert caller.row(1)[3:8] == "\u2554\u2550\u2550\u2550\u2550", caller.row(1)
    assert caller.row(2)[5:8] == "\u2665 \u2660", caller.row(2)


def play_a_card_and_quit(caller, work):
    """From the opening screen to the end of the game; returns the player,
    who knows the points the card earned."""
    assert_utf8_opening(caller)
    caller.send("x")
    title_shown(caller, work)
    caller.send("x")
    caller.wait_for("Your choice:")
    caller.send("1")
    player = Player(caller)
    player.wait_for_board()
    player.play_hand(most_cards=1)
    assert player.cards == 1, "no card was ever playable:\n" + caller.text()
    caller.send("D")
    caller.wait_for("hand(s) left to play")
    caller.send("Q")
    caller.wait_for("standings before you go?")
    caller.send("N")
    return player


def assert_call_recorded(work, name, player, logged_in="14:02 12-25-1994 38400 Color"):
    """The log's lines of the one call of `name` and his record of the one
    hand he played on the 25th, with its points."""
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[1] == "IN: %s %s" % (name, logged_in), log
    assert log[2].startswith("OUT: 14:") and log[2].endswith(" Normal Exit"), log
    [record] = read_players(os.path.join(work, "RIDGE-C.DAT"))
    assert record["name"].strip() == name, record["name"]
    assert record["hands_played"][25] == 1 and sum(record["hands_played"]) == 1, \
        record["hands_played"]
    assert record["day_score"][25] == player.points * SCALE > 0, (record["day_score"][25],
                                                                 player.points)
