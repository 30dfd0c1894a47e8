"""Watching a node with rc_watch: a FOSSIL call and a DOOR32.SYS telnet call
watched from other terminals, the sysop's keys typed there; a watcher
killed mid-call; a user who may not read the game's directory refused."""

import os
import signal
import socket
import stat
import subprocess
import time

import pexpect

import door_harness
from door_harness import (chat_both_ways, COLS, ROWS, ScreenReader, Terminal, config_line, demo_copy, door32_sys,
                          door_sys, faked_clock, note_output, quit_from_menu, read_text, run,
                          settle)
from test_door32 import TelnetCaller
from test_game import GlyphCaller

F1, F2, F7, F10 = "\x1bOP", "\x1bOQ", "\x1b[18~", "\x1b[21~"
ESC, DETACH = "\x1b", "\x1d"
START = "1994-12-25 14:02:00"
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def show_glyphs(screen):
    """The caller's terminal shows the code page 437 glyphs of the low bytes
    the door draws with, as a BBS terminal does (and the local screen)."""
    stream = screen.stream

    class Glyphs:
        def feed(self, text):
            stream.feed(text.translate(GlyphCaller.GLYPHS))
    screen.stream = Glyphs()
    return screen


class FossilCaller(Terminal):
    """A caller on the door's standard input and output: a terminal of code
    page 437."""

    who = "caller"

    def __init__(self, argv, cwd, faketime):
        ScreenReader.__init__(self)
        env = dict(os.environ, TERM="xterm", **faked_clock(faketime))
        self.child = pexpect.spawn(argv[0], argv[1:], cwd=cwd, env=env, dimensions=(ROWS, COLS),
                                   encoding="cp437", codec_errors="replace")
        self.raw = ""
        door_harness._terminals.append(self)  # searched for sanitizer reports
        show_glyphs(self)


def leave_without_playing(caller):
    """The FOSSIL caller goes through the title to the menu and leaves."""
    caller.send("x")
    caller.wait_for("The daily patience tournament")
    caller.send("x")
    quit_from_menu(caller)
    assert caller.wait_exit() == 0


def log_lines(work):
    return read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")


def listing(build, work, as_user=()):
    """rc_watch's list of the nodes in play: (status, stdout, stderr)."""
    done = subprocess.run(list(as_user) + [os.path.join(build, "rc_watch")], cwd=work,
                          capture_output=True, text=True, timeout=20)
    note_output("rc_watch", done.stdout + done.stderr)
    return done.returncode, done.stdout, done.stderr


def wait_listed(build, work, line, timeout=10.0):
    end = time.time() + timeout
    while True:
        status, out, err = listing(build, work)
        if line in out.split("\n"):
            return
        if time.time() > end:
            raise AssertionError("rc_watch never listed %r; it says:\n%s%s" % (line, out, err))
        time.sleep(0.2)


def watcher(build, work, node):
    return Terminal([os.path.join(build, "rc_watch"), node], cwd=work)


def wait_said(spy, needle, also=(), timeout=10.0):
    """Waits for rc_watch's closing line, wherever on its terminal's main
    screen it wraps."""
    end = time.time() + timeout
    while needle not in spy.text().replace("\n", "") and time.time() < end:
        settle(spy, *also, seconds=0.1)
    assert needle in spy.text().replace("\n", ""), spy.text()


def rows(screen, top, bottom):
    return [screen.row(n) for n in range(top, bottom + 1)]


def assert_same_rows(a, b, top=1, bottom=23):
    end = time.time() + 5
    while rows(a, top, bottom) != rows(b, top, bottom) and time.time() < end:
        settle(a, b, seconds=0.2)
    assert rows(a, top, bottom) == rows(b, top, bottom), \
        "\n".join(rows(a, top, bottom) + ["---"] + rows(b, top, bottom))


def time_left(caller):
    """The minutes left on the caller's board (row 23, from column 27)."""
    return int(caller.row(23)[26:29])


def test_fossil_call_watched_with_the_sysop_keys(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"), speed="38400")
    caller = FossilCaller([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work, faketime=START)
    caller.wait_for("* Press Any Key to continue *")
    socket_path = os.path.join(work, "RIDGE-C.W1")
    mode = os.lstat(socket_path).st_mode
    assert stat.S_ISSOCK(mode) and stat.S_IMODE(mode) == 0o600, oct(mode)
    wait_listed(build, work, "   1  JOHN SMITH                 14:02  menu")

    spy = watcher(build, work, "1")
    spy.wait_for("* Press Any Key to continue *", also=[caller])
    assert_same_rows(spy, caller)
    assert spy.row(24).startswith(" Baud: 38400 F / Node 1"), spy.row(24)
    assert spy.row(24)[71:] == "Time: 44 ", spy.row(24)
    assert spy.row(25).startswith(" User: [JOHN SMITH ********]  [F1]=TimeUp"), spy.row(25)

    # The caller plays on; the watcher follows him onto the board.
    caller.send("x")
    caller.wait_for("The daily patience tournament", also=[spy])
    caller.send("x")
    caller.wait_for("Your choice:", also=[spy])
    caller.send("1")
    caller.wait_for("min Left:", also=[spy])
    settle(caller, spy, seconds=1.0)
    assert_same_rows(spy, caller)
    wait_listed(build, work, "   1  JOHN SMITH                 14:02  board")

    # F1 from the watcher: a minute more, on the caller's board and the status line.
    before = time_left(caller)
    spy.send(F1)
    spy.wait_for("Time: %d " % (before + 1), also=[caller])
    end = time.time() + 5
    while time_left(caller) != before + 1 and time.time() < end:
        settle(caller, spy, seconds=0.1)
    assert time_left(caller) == before + 1, caller.row(23)

    # Ctrl-] detaches a watcher and leaves the call running.
    other = watcher(build, work, "1")
    other.wait_for("min Left:", also=[caller, spy])
    other.send(DETACH)
    wait_said(other, "rc_watch: detached from node 1; the call goes on.", also=[caller, spy])
    assert other.wait_exit() == 0
    assert caller.alive()

    # F7: a chat the caller sees; both sides' lines reach both; Esc ends it.
    before_caller = rows(caller, 1, 23)
    spy.send(F7)
    caller.wait_for("sysop above, you below", also=[spy])
    wait_listed(build, work, "   1  JOHN SMITH                 14:02  chat")
    chat_both_ways(spy, caller)
    spy.send(ESC)
    end = time.time() + 5
    while rows(caller, 1, 23) != before_caller and time.time() < end:
        settle(caller, spy, seconds=0.2)
    assert rows(caller, 1, 23) == before_caller, "\n".join(rows(caller, 1, 23))
    assert_same_rows(spy, caller)

    # F10: the caller goes back to the board, the watcher is told.
    spy.send(F10)
    caller.wait_for("* Sysop Forcing You Back To BBS *", also=[spy])
    assert caller.wait_exit() == 0
    wait_said(spy, "rc_watch: the call on node 1 has ended.")
    assert spy.wait_exit() == 0
    log = log_lines(work)
    assert log[2].startswith("OUT: 14:0") and log[2].endswith(" Forced Off By Sysop"), log
    assert not os.path.exists(socket_path), "the socket stays after the call"
    assert listing(build, work) == (0, "No node is in play.\n", "")


def test_telnet_call_watched_twice_and_one_watcher_killed(build):
    work = demo_copy(build)
    config_line(work, 6, "DOOR32.SYS")
    board, door = socket.socketpair()
    door32_sys(os.path.join(work, "door32.sys"), handle=str(door.fileno()))
    sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work, faketime=START,
                     pass_fds=[door.fileno()])
    door.close()
    caller = show_glyphs(TelnetCaller(board))
    caller.wait_for("* Press Any Key to continue *", also=[sysop])
    sysop.wait_for("Baud: 38400 / Node 2", also=[caller])

    first, second = watcher(build, work, "2"), watcher(build, work, "2")
    for spy in (first, second):
        spy.wait_for("Baud: 38400 / Node 2", also=[caller, sysop])
        assert_same_rows(spy, sysop, 1, 25)  # the local screen, status lines and all
        assert_same_rows(spy, caller)

    # F1 from one watcher is seen by the other and on the sysop's own screen.
    first.send(F1)
    for screen in (second, sysop):
        screen.wait_for("Time: 50 ", also=[first, caller])

    # A watcher killed mid-call: the caller plays on, the other still watches.
    first.child.kill(signal.SIGKILL)
    first.child.wait()
    caller.send("x")
    caller.wait_for("The daily patience tournament", also=[sysop, second])
    caller.send("x")
    quit_from_menu(caller, also=[sysop, second])
    caller.wait_for("Closing the Synchronet Door", also=[sysop, second])
    wait_said(second, "rc_watch: the call on node 2 has ended.", also=[sysop, caller])
    assert second.wait_exit() == 0
    assert sysop.wait_exit() == 0
    log = log_lines(work)
    assert log[1] == "IN: JANE DOE 14:02 12-25-1994 38400 Color", log
    assert log[2].endswith(" Quit Before Playing"), log
    assert not os.path.exists(os.path.join(work, "RIDGE-C.W2"))


def test_a_user_who_may_not_read_the_directory_is_refused(build):
    if os.geteuid() != 0:
        return  # the test plays another user; as anyone but root it cannot
    work = demo_copy(build)
    os.chmod(work, 0o711)  # others may pass through, not read
    door_sys(os.path.join(work, "DOOR.SYS"))
    caller = FossilCaller([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work, faketime=START)
    caller.wait_for("* Press Any Key to continue *")
    wait_listed(build, work, "   1  JOHN SMITH                 14:02  menu")

    status, out, err = listing(build, work, as_user=NOBODY)
    assert status == 1, (status, out, err)
    assert err == "rc_watch: the game's directory: Permission denied\n", err
    spy = Terminal(NOBODY + [os.path.join(build, "rc_watch"), "1"], cwd=work)
    spy.wait_for("rc_watch: node 1: Permission denied")
    assert spy.wait_exit() == 1

    # The call never noticed.
    leave_without_playing(caller)
    assert log_lines(work)[2].endswith(" Quit Before Playing")


def test_a_killed_nodes_socket_is_passed_over_and_replaced(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    caller = FossilCaller([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work, faketime=START)
    caller.wait_for("* Press Any Key to continue *")
    wait_listed(build, work, "   1  JOHN SMITH                 14:02  menu")
    caller.child.kill(signal.SIGKILL)
    caller.child.wait()
    socket_path = os.path.join(work, "RIDGE-C.W1")
    assert stat.S_ISSOCK(os.lstat(socket_path).st_mode), "the killed node left no socket"
    assert listing(build, work) == (0, "No node is in play.\n", "")
    done = subprocess.run([os.path.join(build, "rc_watch"), "1"], cwd=work, capture_output=True,
                          text=True, timeout=20)
    note_output("rc_watch", done.stdout + done.stderr)
    assert (done.returncode, done.stderr) == (1, "rc_watch: node 1: not in play\n"), done

    # The next call on the node offers its screen there again.
    caller = FossilCaller([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work, faketime=START)
    caller.wait_for("* Press Any Key to continue *")
    wait_listed(build, work, "   1  JOHN SMITH                 14:02  menu")
    spy = watcher(build, work, "1")
    spy.wait_for("* Press Any Key to continue *", also=[caller])
    spy.send(DETACH)
    assert spy.wait_exit() == 0
    leave_without_playing(caller)
    assert not os.path.exists(socket_path)


if __name__ == "__main__":
    run([test_fossil_call_watched_with_the_sysop_keys,
         test_telnet_call_watched_twice_and_one_watcher_killed,
         test_a_user_who_may_not_read_the_directory_is_refused,
         test_a_killed_nodes_socket_is_passed_over_and_replaced])
