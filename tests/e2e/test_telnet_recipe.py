"""The plain telnet board: socat listens on a localhost port and runs
contrib/telnet/ridgecard-telnet for each call; a caller reaches the game
with the ordinary telnet client, read back with pyte."""

import atexit
import os
import shutil
import subprocess
import tempfile

from door_harness import (Terminal, demo_copy, free_port, quit_from_menu,
                          read_text, run, wait_listening, with_faked_clock)
from recipe_call import (assert_call_recorded, assert_calls_cleaned_up, calls_directory,
                         play_a_card_and_quit)
from test_install import installed, share

START = "1994-12-25 14:02:00"
WRAPPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "contrib",
                       "telnet", "ridgecard-telnet")


class Board:
    """socat as the board's listener, its clock faked for the door it runs."""

    def __init__(self, build, work, env=None, script=WRAPPER):
        self.port = free_port()
        self.calls = calls_directory()
        environment = dict(os.environ, TMPDIR=self.calls,
                           RIDGE_C=with_faked_clock(os.path.join(build, "ridge-c"), START))
        environment.update(env or {})
        environment = {name: value for name, value in environment.items() if value is not None}
        # What socat, the script and the door say on standard error: a file,
        # which a call still running when the board stops cannot hold open.
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr,fork" % self.port,
             "EXEC:%s %s,nofork" % (os.path.abspath(script), work)],
            env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=self.errors)
        wait_listening(self.port, self.process, "socat")

    def call(self):
        return Terminal(["telnet", "127.0.0.1", str(self.port)], cwd=os.getcwd())

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.errors.seek(0)
        return self.errors.read().decode("utf-8", "replace")


def game_directory(build):
    """The demo's directory as it is: the script names the drop file on the
    command line, so the configuration's line 6 and the node table are not
    used."""
    return demo_copy(build)


def assert_clean(text):
    assert "Sanitizer" not in text and "runtime error" not in text, text[-2000:]


def leave_from_the_opening(caller):
    """From the opening screen through the title to the menu, and out: the
    connection closes."""
    caller.send("x")
    caller.wait_for("The daily patience tournament")
    caller.send("x")
    quit_from_menu(caller)
    caller.wait_for("Connection closed by foreign host.")
    caller.wait_exit()


def test_caller_reaches_the_menu_over_telnet(build):
    for needed in ("socat", "telnet"):
        assert shutil.which(needed), needed + " is not installed (scripts/deps)"
    work = game_directory(build)
    board = Board(build, work)
    try:
        caller = board.call()
        caller.wait_for("Ridgecard - your name please:")
        caller.send("Ann Example\r")  # the client in line mode sends CR LF
        caller.wait_for("* Press Any Key to continue *")
        # The door put the client in character mode: single keys, no Enter.
        caller.send("x")
        caller.wait_for("The daily patience tournament")
        caller.send("x")
        quit_from_menu(caller)
        caller.wait_for("Closing the Synchronet Door and Returning to Ridgecard Demo BBS...")
        caller.wait_for("Connection closed by foreign host.")
        caller.wait_exit()
        assert_clean(caller.raw)
    finally:
        errors = board.stop()
    assert_clean(errors)
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[1] == "IN: ANN EXAMPLE 14:02 12-25-1994 38400 Color", log
    assert log[2].startswith("OUT: 14:0") and log[2].endswith(" Quit Before Playing"), log
    assert_calls_cleaned_up(board.calls)


def test_a_second_caller_on_a_one_node_board_is_told_it_is_busy(build):
    work = game_directory(build)
    board = Board(build, work, env={"RIDGECARD_NAME": "First Caller"})
    try:
        first = board.call()
        first.wait_for("* Press Any Key to continue *")
        second = board.call()
        second.wait_for("All lines of Ridgecard are busy. Please call again later.",
                        also=[first])
        second.wait_exit()
        leave_from_the_opening(first)
    finally:
        errors = board.stop()
    assert "all 1 nodes busy" in errors, errors
    assert_clean(errors)
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[1].startswith("IN: FIRST CALLER 14:02 12-25-1994"), log
    assert len([l for l in log if l.startswith("IN: ")]) == 1, log


def test_a_caller_with_the_sysops_words_plays_a_card_and_quits(build):
    work = game_directory(build)
    # UTF8 for the caller's terminal, which is UTF-8.
    board = Board(build, work, env={"RIDGECARD_WORDS": "utf8  Split"})
    try:
        caller = board.call()
        caller.wait_for("Ridgecard - your name please:")
        caller.send("Ann Example\r")
        player = play_a_card_and_quit(caller, work)
        caller.wait_for("Connection closed by foreign host.", timeout=15)
        caller.wait_exit()
    finally:
        errors = board.stop()
    assert_clean(errors)
    assert "\ufffd" not in caller.raw, "a byte that is no UTF-8 reached the caller"
    assert_call_recorded(work, "ANN EXAMPLE", player)
    assert_calls_cleaned_up(board.calls)


def test_a_board_the_script_cannot_serve_is_refused(build):
    cases = [  # (file removed from the game directory, settings, what the sysop is told)
        ("RIDGE-C.CFG", {}, "no RIDGE-C.CFG in "),
        (None, {"RIDGECARD_WORDS": "UTF8 LOCAL"},
         "RIDGECARD_WORDS: 'LOCAL' is none of UTF8, ALIAS and SPLIT"),
    ]
    for removed, env, told in cases:
        work = demo_copy(build)
        if removed:
            os.remove(os.path.join(work, removed))
        board = Board(build, work, env=env)
        try:
            caller = board.call()
            caller.wait_for("Ridgecard is not available.")
            caller.wait_exit()
        finally:
            errors = board.stop()
        assert told in errors, (env, errors)
        assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG")), env
        assert_calls_cleaned_up(board.calls)


def test_the_installed_script_runs_the_ridge_c_installed_with_it(build):
    """Without RIDGE_C, the script where it is installed runs bin/ridge-c of
    its own prefix, not another ridge-c that comes first on the PATH."""
    prefix = installed(build)
    elsewhere = tempfile.mkdtemp(prefix="ridgecard-elsewhere-")
    atexit.register(shutil.rmtree, elsewhere, True)
    with open(os.path.join(elsewhere, "ridge-c"), "w") as f:
        f.write("#!/bin/sh\necho another ridge-c ran >&2\nexit 1\n")
    os.chmod(os.path.join(elsewhere, "ridge-c"), 0o755)
    work = game_directory(build)
    board = Board(build, work, script=os.path.join(share(prefix), "contrib", "telnet",
                                                   "ridgecard-telnet"),
                  env={"RIDGE_C": None, "RIDGECARD_NAME": "Ann Example",
                       "PATH": elsewhere + os.pathsep + os.environ["PATH"]})
    try:
        caller = board.call()
        caller.wait_for("* Press Any Key to continue *")
        leave_from_the_opening(caller)
    finally:
        errors = board.stop()
    assert "another ridge-c ran" not in errors, errors
    assert_clean(errors)
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[1].startswith("IN: ANN EXAMPLE "), log
    assert_calls_cleaned_up(board.calls)


if __name__ == "__main__":
    run([test_caller_reaches_the_menu_over_telnet,
         test_a_second_caller_on_a_one_node_board_is_told_it_is_busy,
         test_a_caller_with_the_sysops_words_plays_a_card_and_quits,
         test_a_board_the_script_cannot_serve_is_refused,
         test_the_installed_script_runs_the_ridge_c_installed_with_it])
