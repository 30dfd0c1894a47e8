"""Calls from a BBSDEV.DRP, which a board names in BBSDEV_DRP: the file says
which line the caller is on and in which encoding his terminal speaks, and
the call takes both from it, with no word on the command line. A UTF-8
caller gets UTF-8 out and is read in UTF-8; an IBM437 caller gets the PC's
own bytes."""

import os
import socket
import subprocess
import tempfile
import time

from door_harness import (CallerLine, Terminal, config_line, demo_copy, faked_clock,
                          note_output, quit_from_menu, read_text, run, settle)
from test_door32 import TelnetCaller

START = "1994-12-25 14:02:00"


def bbsdev_drp(path, comm_type="stdio", parameter="", encoding="UTF-8",
               logoff="1994-12-25T14:47:00Z", alias="Jane Doe", node="2"):
    """Writes a BBSDEV.DRP of its 19 lines, in UTF-8 with CR LF."""
    lines = ["1.0", comm_type, parameter, alias, "u-1207", "80", "25", "Y", "N", "", logoff,
             encoding, "en-US", "Ridgecard Test BBS 1.0", "Ridgecard Demo BBS", "Sam Sysop",
             "20", node, "Y"]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))


def board_with_bbsdev(build, **fields):
    """The demo's game directory set for BBSDEV.DRP, and the board's own
    directory for the node, where it writes the file and names it."""
    work = demo_copy(build)
    config_line(work, 6, "BBSDEV.DRP")
    node = tempfile.mkdtemp(prefix="ridgecard-node-")
    path = os.path.join(node, "BBSDEV.DRP")
    bbsdev_drp(path, **fields)
    # The logoff time is UTC; the faked clock is read in the zone TZ names.
    return work, dict(faked_clock(START), BBSDEV_DRP=path, TZ="UTC")


def stdio_call(build, encoding):
    """A call on the program's standard input and output (a pseudo-terminal,
    as a board's "standard" I/O hands it), the caller's terminal speaking
    `encoding`; the command line has no word at all."""
    work, env = board_with_bbsdev(build, encoding=encoding)
    caller = CallerLine(encoding="utf-8" if encoding == "UTF-8" else "cp437")
    errors = tempfile.TemporaryFile()
    child = subprocess.Popen([os.path.join(build, "ridge-c")], cwd=work,
                             env=dict(os.environ, **env), stdin=caller.slave,
                             stdout=caller.slave, stderr=errors)
    return work, caller, child, errors


def end_call(child, errors, caller, ended=True):
    """Waits for the program to end (kills it at once when the call did not
    get to its end); its standard error is searched for sanitizer reports.
    Returns the exit status."""
    deadline = time.time() + (15 if ended else 0)
    while child.poll() is None and time.time() < deadline:
        settle(caller, seconds=0.1)
    if child.poll() is None:
        child.kill()
    status = child.wait()
    errors.seek(0)
    note_output("ridge-c", errors.read())
    errors.close()
    return status


class SocketCaller(TelnetCaller):
    """The caller's end of a socket with no telnet on it: every byte the door
    sends is data, of code page 437."""

    def _take(self, data):
        self.raw += data
        self.stream.feed(data.decode("cp437"))


def log_lines(work):
    return read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")


def stdio_call_to_the_menu_and_back(build, encoding, at_the_menu=lambda caller: None):
    """A call on standard input and output by a caller of `encoding`: the
    opening screen, the title, the main menu (where `at_the_menu` has its
    turn) and out without playing. Returns the game's directory and the
    caller."""
    work, caller, child, errors = stdio_call(build, encoding)
    try:
        caller.wait_for("* Press Any Key to continue *")
        # The opening screen's frame and suits, as the caller's terminal shows them.
        assert caller.row(1)[3:8] == "\u2554\u2550\u2550\u2550\u2550", caller.row(1)
        if encoding == "UTF-8":  # the code page's suits are control bytes to pyte
            assert caller.row(2)[5:8] == "\u2665 \u2660", caller.row(2)
        caller.send("x")
        caller.wait_for("The daily patience tournament")  # the title screen
        caller.send("x")
        caller.wait_for("Your choice:")
        at_the_menu(caller)
        quit_from_menu(caller)
        caller.wait_for("Closing the Synchronet Door")
    except BaseException:
        end_call(child, errors, caller, ended=False)
        raise
    assert end_call(child, errors, caller) == 0
    log = log_lines(work)
    assert log[1] == "IN: JANE DOE 14:02 12-25-1994 stdio Color", log
    assert log[2].endswith(" Quit Before Playing"), log
    return work, caller


def test_a_utf8_caller_on_standard_io_without_the_word(build):
    def types_in_utf8(caller):
        # One character in two writes is one key, so the help's "more"
        # shows the second page, not the third.
        caller.send("6")
        caller.wait_for("Any key for more")
        caller.send(b"\xc3")
        settle(caller, seconds=0.3)
        caller.send(b"\xa9")
        caller.wait_for("The Keys")
        settle(caller, seconds=1.0)
        assert "Scoring" not in caller.text(), caller.text()
        caller.send("a")

    _, caller = stdio_call_to_the_menu_and_back(build, "UTF-8", types_in_utf8)
    caller.raw.decode("utf-8")  # strict: no byte of the code page went out
    assert b"\xe2\x95\x94" in caller.raw, caller.raw[:300]


def test_an_ibm437_caller_on_standard_io_gets_the_pc_bytes(build):
    _, caller = stdio_call_to_the_menu_and_back(build, "IBM437")
    assert b"\xc9\xcd\xcd" in caller.raw and b"\x03 \x06" in caller.raw, caller.raw[:300]
    assert b"\xe2\x95" not in caller.raw, "a UTF-8 box line went to a code page 437 terminal"


def test_a_socket_carries_the_bytes_as_they_are(build):
    """A socket the board leaves open for the door, named in line 3: the
    door speaks on it without telnet, and the sysop watches on the
    program's own terminal."""
    board, door = socket.socketpair()
    work, env = board_with_bbsdev(build, comm_type="socket", parameter=str(door.fileno()),
                                  encoding="IBM437", node="3")
    sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work, env=env,
                     pass_fds=[door.fileno()])
    door.close()  # the program holds its own copy now
    caller = SocketCaller(board)
    caller.wait_for("* Press Any Key to continue *", also=[sysop])
    sysop.wait_for("Baud: socket / Node 3", also=[caller])
    caller.send(bytes([255]))  # no telnet: the byte is a key of its own
    caller.wait_for("The daily patience tournament", also=[sysop])
    caller.send("x")
    quit_from_menu(caller, also=[sysop])
    caller.wait_for("Closing the Synchronet Door", also=[sysop])
    assert sysop.wait_exit() == 0
    assert not any(caller.raw[i] == 255 and caller.raw[i + 1] in (251, 252, 253, 254)
                   for i in range(len(caller.raw) - 1)), "the door negotiated telnet"
    assert b"\xc9\xcd\xcd" in caller.raw, caller.raw[:300]
    log = log_lines(work)
    assert log[1] == "IN: JANE DOE 14:02 12-25-1994 socket Color", log
    assert log[2].endswith(" Quit Before Playing"), log


if __name__ == "__main__":
    run([test_a_utf8_caller_on_standard_io_without_the_word,
         test_an_ibm437_caller_on_standard_io_gets_the_pc_bytes,
         test_a_socket_carries_the_bytes_as_they_are])
