"""Synchronet's recipe without the board: the command line of
contrib/synchronet/install-xtrn.ini run the way Synchronet 3.22a runs a
native door with "Standard" I/O (its specifiers %f and %# expanded, the
line split at blanks, the game directory as start-up directory, the
board's environment with SBBSNNUM and the rest, the caller on a
pseudo-terminal as standard input and output, standard error going to the
board's log), with a DOOR.SYS as the board writes it. A call of node 2
plays a card and leaves; a call whose drop file is missing shows the
caller the start-up message and puts one line in the board's log; the
guide's configuration (line 10 SBBSNNUM) gives a command line of words
only the right node too."""

import os
import subprocess
import tempfile
import time

from door_harness import config_line, demo_copy, faked_clock, read_text, run, settle
from records_layouts import SCALE, read_players
from test_game import BoardView, GlyphCaller, Player

START = "1994-12-25 14:02:00"
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
INI = os.path.join(SOURCE, "contrib", "synchronet", "install-xtrn.ini")


def recipe_command():
    """The door's command line in install-xtrn.ini."""
    section = None
    with open(INI, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line
            elif section == "[prog:RIDGECRD]" and line.startswith("cmd"):
                return line.partition("=")[2].strip()
    raise AssertionError("no command line for the door in " + INI)


def board_command(build, drop_file, node):
    """The command line as Synchronet runs it: the specifiers expanded
    (%f quoted when it holds a blank), split at blanks, no shell. The
    source's file names the default prefix's ridge-c; the built one stands
    in for it."""
    line = recipe_command().replace("/usr/local/bin/ridge-c", os.path.join(build, "ridge-c"))
    path = '"%s"' % drop_file if " " in drop_file else drop_file
    return line.replace("%f", path).replace("%#", str(node)).split(" ")


def synchronet_door_sys(path, node, name="Alice Example", handle="Alice", minutes=239):
    """A DOOR.SYS of 52 lines as Synchronet 3.22a writes it for a remote
    caller, line ends and all."""
    lines = ["COM1:", "38400", "8", str(node), "38400", "Y", "Y", "Y", "Y", name,
             "Loopback, LB", "555-555-0100", "555-555-0100", "ALICEPW", "50", "10", "12/25/94",
             str(minutes * 60), str(minutes), "GR", "25", "N", " " * 26, "0", "01/01/70", "1",
             "Z", "0", "0", "0", "20240", "01/01/80", os.path.dirname(path) + "/",
             "/sbbs/data/", "Sysop", handle, "05:00", "Y", "N", "Y", "15", "0", "01/01/70",
             "14:02", "14:02", "32767", "0", "0", "0", "", "0", "0"]
    assert len(lines) == 52
    with open(path, "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("cp437"))


class Board:
    """One node of the board: its directory with the drop file, and the
    environment Synchronet gives a native program."""

    def __init__(self, node):
        self.root = tempfile.mkdtemp(prefix="ridgecard-sbbs-")
        self.node = node
        self.node_dir = os.path.join(self.root, "node%d" % node)
        os.makedirs(self.node_dir)
        self.drop_file = os.path.join(self.node_dir, "DOOR.SYS")

    def environment(self):
        return dict(os.environ, TERM="pc3", SBBSNNUM=str(self.node),
                    SBBSNODE=self.node_dir + "/", SBBSCTRL=self.root + "/ctrl/",
                    SBBSDATA=self.root + "/data/", SBBSEXEC=self.root + "/exec/",
                    **faked_clock(START))

    def run(self, argv, game):
        """The door on the caller's pseudo-terminal; its standard error is
        the board's log."""
        caller = GlyphCaller()
        self.log = tempfile.TemporaryFile()
        self.door = subprocess.Popen(argv, cwd=game, env=self.environment(),
                                     stdin=caller.slave, stdout=caller.slave, stderr=self.log,
                                     start_new_session=True)
        return caller

    def wait(self, caller, timeout=15):
        end = time.time() + timeout
        while self.door.poll() is None and time.time() < end:
            caller.pump(0.1)
        assert self.door.poll() is not None, "the door did not end:\n" + caller.text()
        caller.pump(0.2)
        self.log.seek(0)
        return self.door.returncode, self.log.read().decode("utf-8", "replace")


def game_directory(build):
    """The guide's configuration: several nodes, Synchronet's node
    variable."""
    work = demo_copy(build)
    config_line(work, 3, "Y")
    config_line(work, 10, "SBBSNNUM")
    return work


def to_the_menu(caller):
    caller.wait_for("Press Any Key to continue")
    caller.send("x")
    caller.wait_for("press S to skip")
    settle(caller, seconds=0.3)
    caller.send("s")
    caller.wait_for("Your choice:")


def leave(caller):
    to_the_menu(caller)
    caller.send("7")
    caller.wait_for("Leave without playing today?")
    caller.send("y")


def test_a_call_through_the_recipes_command_line(build):
    """Node 2's call: the drop file found in the board's node directory by
    its path alone (DOORINFO.DAT names no directory for node 2), a card
    played, the hand called over, the game left."""
    work = game_directory(build)
    board = Board(node=2)
    synchronet_door_sys(board.drop_file, node=2)
    caller = board.run(board_command(build, board.drop_file, 2), work)
    to_the_menu(caller)
    caller.send("1")
    player = Player(caller)
    player.wait_for_board()
    for _ in range(17):
        targets = player.playable_columns(BoardView(caller))
        if targets:
            player.play(targets[0])
            break
        player.turn()
    assert player.cards == 1, caller.text()
    caller.send("D")
    caller.wait_for("[Q]")
    caller.send("Q")
    caller.wait_for("standings before you go?")
    caller.send("N")
    status, log = board.wait(caller)
    assert status == 0, (status, log, caller.text())
    assert "Sanitizer" not in log and "runtime error" not in log, log
    lines = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert lines[1] == "IN: ALICE EXAMPLE 14:02 12-25-1994 38400 Color", lines
    assert lines[2].startswith("OUT: 14:") and lines[2].endswith(" Normal Exit"), lines
    [record] = read_players(os.path.join(work, "RIDGE-C.DAT"))
    assert record["name"].strip() == "ALICE EXAMPLE", record["name"]
    assert record["day_score"][25] == player.points * SCALE > 0, record["day_score"][25]


def cut_short(work):
    """A configuration of 5 lines of its 14."""
    path = os.path.join(work, "RIDGE-C.CFG")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines[:5]))


def test_a_call_that_cannot_start_is_shown_to_the_caller_and_logged_once(build):
    """The start-up message reaches the caller as plain text, and nothing
    of the sysop's local screen (drawn in UTF-8 on a screen of its own):
    Synchronet would translate that once more. The board's log gets one
    line."""
    for trouble, drop_file_written, said in (
            (None, False, "DOOR.SYS"),  # the board wrote no drop file
            (cut_short, True, "RIDGE-C.CFG")):
        work = game_directory(build)
        if trouble:
            trouble(work)
        board = Board(node=1)
        if drop_file_written:
            synchronet_door_sys(board.drop_file, node=1)
        caller = board.run(board_command(build, board.drop_file, 1), work)
        status, log = board.wait(caller)
        assert status == 1, (said, status, log)
        caller.wait_for("Ridgecard cannot start:")
        assert b"\x1b[?1049h" not in caller.raw, (said, caller.raw[:200])
        assert "\u2500" not in caller.raw.decode("utf-8", "replace"), (said, caller.raw[:200])
        lines = log.splitlines()
        assert len(lines) == 1 and lines[0].startswith("Ridgecard: cannot start: "), log
        assert said in lines[0], (said, log)
        assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG")), "no call was logged"


def test_the_guides_configuration_gives_a_command_line_of_words_the_node(build):
    """Line 10 SBBSNNUM: the board's own variable chooses the node's record
    of DOORINFO.DAT, and so the directory of its drop file."""
    work = game_directory(build)
    board = Board(node=2)
    synchronet_door_sys(board.drop_file, node=2)
    with open(os.path.join(work, "DOORINFO.DAT"), "r+b") as f:
        f.seek(46 + 6)  # node 2's directory
        f.write((board.node_dir + "/").ljust(40).encode())
    caller = board.run([os.path.join(build, "ridge-c"), "FOSSIL"], work)
    leave(caller)
    status, log = board.wait(caller)
    assert status == 0, (status, log, caller.text())
    lines = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert lines[1] == "IN: ALICE EXAMPLE 14:02 12-25-1994 38400 Color", lines


if __name__ == "__main__":
    run([test_a_call_through_the_recipes_command_line,
         test_a_call_that_cannot_start_is_shown_to_the_caller_and_logged_once,
         test_the_guides_configuration_gives_a_command_line_of_words_the_node])
