"""What the command line asks of ridge-c before any call: --help, -h and
--version answer on standard output in any directory, with or without a
terminal; "?" keeps the help of the local screen; EDIT without a data
editor says so; a wrong option is refused before anything is done; a call
in one line names its drop file, node and game directory."""

import os
import shutil
import subprocess
import tempfile
import time

from door_harness import (CallerLine, Terminal, demo_copy, door_sys, note_output, quit_from_menu,
                          read_text, run, settle)

START = "1994-12-25 14:02:00"


def empty_directory():
    return tempfile.mkdtemp(prefix="ridgecard-empty-")


def without_terminal(build, work, words, merged=False, env=None):
    """The program run as `ridge-c WORDS 2>&1 | cat` would (or with standard
    error apart); its status and output."""
    done = subprocess.run([os.path.join(build, "ridge-c")] + words, cwd=work,
                          env=dict(os.environ, **(env or {})),
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT if merged else subprocess.PIPE, timeout=20)
    err = note_output("ridge-c", done.stderr.decode("utf-8", "replace")) if done.stderr else ""
    return done.returncode, done.stdout.decode("utf-8", "replace"), err


def test_help_and_version_anywhere_with_or_without_a_terminal(build):
    empty, board = empty_directory(), demo_copy(build)
    try:
        for work in (empty, board):
            before = sorted(os.listdir(work))
            for words, starts in ((["--help"], "Usage: ridge-c "), (["-h"], "Usage: ridge-c "),
                                  (["--version"], "ridge-c (Ridgecard) ")):
                for merged in (False, True):
                    status, out, err = without_terminal(build, work, words, merged)
                    assert (status, err) == (0, ""), (work, words, status, err)
                    assert out.startswith(starts), (work, words, out)
                    if words != ["--version"]:
                        assert "  FOSSIL " in out and "ridge-c(6)" in out, out
                term = Terminal([os.path.join(build, "ridge-c")] + words, cwd=work)
                assert term.wait_exit() == 0, (work, words, term.raw)
                assert starts in term.raw and "\x1b[?1049h" not in term.raw, (words, term.raw)
            # Nothing was started or written: no rc_setup in the empty one.
            assert sorted(os.listdir(work)) == before, (work, os.listdir(work))
    finally:
        shutil.rmtree(empty, True)


def test_a_question_mark_shows_the_help_on_the_local_screen(build):
    work = demo_copy(build)
    status, out, _ = without_terminal(build, work, ["?"])
    assert (status, out) == (1, ""), (status, out)
    term = Terminal([os.path.join(build, "ridge-c"), "?"], cwd=work)
    assert term.wait_exit() == 1
    assert "Usage:  ridge-c [LOCAL]" in term.raw, term.raw[-800:]


def test_edit_without_a_data_editor_says_so(build):
    work = demo_copy(build)
    # A copy of the program alone: no rc_edit beside it, nor on the PATH.
    alone = tempfile.mkdtemp(prefix="ridgecard-bin-")
    shutil.copy(os.path.join(build, "ridge-c"), alone)
    env = {"PATH": "/usr/bin:/bin"}
    term = Terminal([os.path.join(alone, "ridge-c"), "EDIT"], cwd=work, env=env)
    assert term.wait_exit() == 1
    said = "No data editor: rc_edit: cannot be started: No such file or directory"
    back = term.raw.rfind("\x1b[?1049l")
    assert back >= 0 and said in term.raw[back:], term.raw[-800:]  # the local screen's text
    assert "Ridgecard: no data editor: rc_edit: cannot be started" in term.raw[back:]
    assert "Usage:" not in term.raw, "not the command line help"
    status, _, err = without_terminal(alone, work, ["EDIT"], env=env)
    shutil.rmtree(alone, True)
    assert status == 1, status
    assert err == "Ridgecard: no data editor: %s\n" % said[len("No data editor: "):], err


def test_a_wrong_command_line_is_refused_before_anything_is_done(build):
    empty, board = empty_directory(), demo_copy(build)
    cases = [
        (["--bogus"], "unknown option --bogus"),
        (["--node", "0", "FOSSIL"], "--node 0: the node is a number from 1 to 250"),
        (["-n", "251"], "-n 251: the node is a number from 1 to 250"),
        (["--stdio", "--dropfile"], "--dropfile needs a value"),
        (["--dropfile", "/bbs/node1/EXITINFO.BBS"], "--dropfile /bbs/node1/EXITINFO.BBS: its name"
                                                    " tells no drop file format"),
        (["-d", "/x/drop", "--dropfile-format", "PCBOARD.SYS"],
         "--dropfile-format PCBOARD.SYS: no drop file format"),
        (["--node", "2", "/LOCAL/SPLIT"], "/LOCAL/SPLIT: neither an option nor a word"),
    ]
    try:
        for work in (empty, board):
            before = sorted(os.listdir(work))
            for words, said in cases:
                status, out, err = without_terminal(build, work, words)
                assert (status, out) == (2, ""), (words, status, out, err)
                first, hint = err.split("\n")[:2]
                assert first.startswith("ridge-c: " + said), (words, err)
                assert hint == "Try 'ridge-c --help' for more information.", err
            # No rc_setup in the empty one, no log or error file in the board.
            assert sorted(os.listdir(work)) == before, (work, os.listdir(work))
    finally:
        shutil.rmtree(empty, True)


def test_a_call_in_one_line_needs_no_node_table(build):
    """The drop file's path and the node on the command line: no DOORINFO.DAT,
    no node variable. The node's port is the one a new node table gives node
    2, COM2."""
    work = demo_copy(build)
    os.remove(os.path.join(work, "DOORINFO.DAT"))
    with open(os.path.join(work, "RIDGE-C.CFG"), "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[9] = b"RIDGECARD_NODE"  # a variable that holds no node number: never looked at
    with open(os.path.join(work, "RIDGE-C.CFG"), "wb") as f:
        f.write(b"\r\n".join(lines))
    drops = tempfile.mkdtemp(prefix="ridgecard-node2-")
    try:
        door_sys(os.path.join(drops, "door.sys"), name="Anna Node")
        caller = CallerLine()
        sysop = Terminal([os.path.join(build, "ridge-c"), "--dropfile",
                          os.path.join(drops, "DOOR.SYS"), "--node", "2"],
                         cwd=work, env={"RC_COM2": caller.name, "RIDGECARD_NODE": "junk"},
                         faketime=START)
        caller.wait_for("* Press Any Key to continue *", also=[sysop])
        sysop.wait_for("Baud: 2400 / Node 2", also=[caller])
        assert sysop.row(25).startswith(" User: [ANNA NODE"), sysop.row(25)
        caller.send("x")
        caller.wait_for("The daily patience tournament", also=[sysop])
        caller.send("x")
        quit_from_menu(caller, also=[sysop])
        end = time.time() + 15
        while sysop.child.isalive() and time.time() < end:
            settle(sysop, caller, seconds=0.1)
        assert sysop.wait_exit() == 0
        log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
        assert log[1] == "IN: ANNA NODE 14:02 12-25-1994 2400 Color", log
        assert log[2].endswith(" Quit Before Playing"), log
        assert not os.path.exists(os.path.join(work, "DOORINFO.DAT"))
        assert not os.path.exists(os.path.join(work, "RIDGE-C.ERR"))
        assert sorted(os.listdir(drops)) == ["door.sys"], os.listdir(drops)
    finally:
        shutil.rmtree(drops, True)


def test_the_game_directory_named_from_another_directory(build):
    """--data: the game's files are in that directory, and a relative drop
    file is found from where the board started the door."""
    work = demo_copy(build)
    board = tempfile.mkdtemp(prefix="ridgecard-board-")
    try:
        os.mkdir(os.path.join(board, "node1"))
        door_sys(os.path.join(board, "node1", "DOOR.SYS"), speed="38400", name="Rel Ative")
        caller = Terminal([os.path.join(build, "ridge-c"), "--data", work, "-d",
                           "node1/DOOR.SYS", "--stdio"], cwd=board, faketime=START)
        caller.wait_for("* Press Any Key to continue *")
        caller.send("x")
        caller.wait_for("The daily patience tournament")
        caller.send("x")
        quit_from_menu(caller)
        assert caller.wait_exit(15) == 0, caller.text()
        log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
        assert log[1] == "IN: REL ATIVE 14:02 12-25-1994 38400 Color", log
        assert sorted(os.listdir(board)) == ["node1"], os.listdir(board)
        assert os.listdir(os.path.join(board, "node1")) == ["DOOR.SYS"]

        # A directory that is not there is said, and nothing is started.
        missing = os.path.join(board, "nowhere")
        status, out, err = without_terminal(build, board, ["--data", missing, "--stdio"])
        assert (status, out) == (1, ""), (status, out, err)
        assert err == "Ridgecard: cannot start: --data %s: No such file or directory\n" % missing, err
        assert sorted(os.listdir(board)) == ["node1"], os.listdir(board)
    finally:
        shutil.rmtree(board, True)


if __name__ == "__main__":
    run([test_help_and_version_anywhere_with_or_without_a_terminal,
         test_a_question_mark_shows_the_help_on_the_local_screen,
         test_edit_without_a_data_editor_says_so,
         test_a_wrong_command_line_is_refused_before_anything_is_done,
         test_a_call_in_one_line_needs_no_node_table,
         test_the_game_directory_named_from_another_directory])
