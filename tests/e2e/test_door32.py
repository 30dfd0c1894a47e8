"""Telnet calls: with DOOR32.SYS the caller's line is a socket the board
leaves open for the door, named by its number in line 2 (the sysop watches
on the program's own terminal); with FOSSIL TELNET it is the socket on
standard input and output. The test is the caller's telnet client at the
other end."""

import os
import select
import socket
import subprocess
import tempfile
import time

from door_harness import (DO, DONT, IAC, SB, SE, WILL, WONT, ScreenReader, Terminal, config_line,
                          demo_copy, door32_sys, door_sys, faked_clock, quit_from_menu, read_text,
                          run, settle, split_telnet)

START = "1994-12-25 14:02:00"
ECHO, SGA, TTYPE, NAWS = 1, 3, 24, 31


class TelnetCaller(ScreenReader):
    """A telnet client on one end of a socket: the data goes to its screen,
    the commands the door sends are kept apart."""

    who = "caller"

    def __init__(self, sock):
        super().__init__()
        self.sock = sock
        self.commands = []  # (verb, option) the door sent
        self.raw = b""      # the data, 255 undoubled
        self._pending = b""

    def pump(self, seconds=0.1):
        end = time.time() + seconds
        while self.sock is not None:
            ready, _, _ = select.select([self.sock], [], [], max(0.0, end - time.time()))
            if not ready:
                break
            data = self.sock.recv(65536)
            if not data:
                break
            self._take(data)
            if time.time() >= end:
                break

    def _take(self, data):
        out, commands, self._pending = split_telnet(self._pending + data)
        self.commands.extend(commands)
        self.raw += out
        self.stream.feed(out.decode("cp437"))

    def send(self, data):
        self.sock.sendall(data.encode("cp437") if isinstance(data, str) else data)

    def wait_commands(self, wanted, timeout=5.0):
        end = time.time() + timeout
        while time.time() < end and not all(c in self.commands for c in wanted):
            self.pump(0.05)
        missing = [c for c in wanted if c not in self.commands]
        assert not missing, "the door never sent %r; it sent %r" % (missing, self.commands)


def door32_call(build, comm_type="2", handle=None, pass_fds=None, args=()):
    """A game directory whose board writes DOOR32.SYS; a socket pair whose
    door end the program inherits (its number in line 2). `args` go on the
    program's command line."""
    work = demo_copy(build)
    config_line(work, 6, "DOOR32.SYS")
    board, door = socket.socketpair()
    number = door.fileno() if handle is None else handle
    door32_sys(os.path.join(work, "door32.sys"), comm_type=comm_type, handle=str(number))
    sysop = Terminal([os.path.join(build, "ridge-c")] + list(args), cwd=work, faketime=START,
                     pass_fds=[door.fileno()] if pass_fds is None else pass_fds)
    door.close()  # the program holds its own copy now
    return work, TelnetCaller(board), sysop


def log_lines(work):
    return read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")


def assert_no_sanitizer_report(sysop):
    assert "Sanitizer" not in sysop.raw and "runtime error" not in sysop.raw, sysop.raw[-2000:]


def test_telnet_call_on_an_inherited_socket(build):
    work, caller, sysop = door32_call(build)
    # The door opens the negotiation: it echoes, and both sides suppress go-ahead.
    caller.wait_commands([(WILL, ECHO), (WILL, SGA), (DO, SGA)])
    caller.wait_for("* Press Any Key to continue *", also=[sysop])
    sysop.wait_for("Baud: 38400 / Node 2", also=[caller])
    assert sysop.row(25).startswith(" User: [JANE DOE"), sysop.row(25)

    # The client confirms and offers its own: answered, never keys.
    caller.commands.clear()
    caller.send(bytes([IAC, DO, ECHO, IAC, DO, SGA, IAC, WILL, SGA,
                       IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE,
                       IAC, DO, TTYPE, IAC, 241]))  # ... and a NOP
    caller.wait_commands([(DONT, NAWS), (WONT, TTYPE)])
    settle(caller, sysop, seconds=1.0)
    assert "Press Any Key" in caller.text(), caller.text()
    assert sorted(caller.commands) == sorted([(DONT, NAWS), (WONT, TTYPE)]), \
        "a confirmation was answered again: %r" % caller.commands

    # A data byte 255, doubled by the client, is the key that goes on.
    caller.send(bytes([IAC, IAC]))
    caller.wait_for("The daily patience tournament", also=[sysop])  # the title screen
    caller.send("x")
    quit_from_menu(caller, also=[sysop])
    caller.wait_for("Closing the Synchronet Door and Returning to Ridgecard Demo BBS...",
                    also=[sysop])
    assert sysop.wait_exit() == 0
    log = log_lines(work)
    assert log[1] == "IN: JANE DOE 14:02 12-25-1994 38400 Color", log
    assert log[2].endswith(" Quit Before Playing"), log
    assert IAC not in caller.raw, "the door's data had no byte 255 to double"
    assert_no_sanitizer_report(sysop)


def test_caller_who_hangs_up_is_carrier_dropped(build):
    work, caller, sysop = door32_call(build)
    caller.wait_for("* Press Any Key to continue *", also=[sysop])
    caller.sock.close()
    caller.sock = None
    assert sysop.wait_exit(timeout=15) == 0
    log = log_lines(work)
    assert log[2].endswith(" Carrier Dropped"), log
    assert_no_sanitizer_report(sysop)


def test_fossil_telnet_on_standard_input_and_output(build):
    """A board that hands its door the raw telnet socket as standard input
    and output, with DOOR.SYS: FOSSIL TELNET."""
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"), speed="57600")
    board, door = socket.socketpair()
    with tempfile.TemporaryFile() as errors:
        child = subprocess.Popen([os.path.join(build, "ridge-c"), "FOSSIL", "TELNET"],
                                 cwd=work, env=dict(os.environ, **faked_clock(START)),
                                 stdin=door, stdout=door, stderr=errors)
        door.close()
        caller = TelnetCaller(board)
        try:
            caller.wait_commands([(WILL, ECHO), (WILL, SGA), (DO, SGA)])
            caller.wait_for("* Press Any Key to continue *")
            caller.send(bytes([IAC, WILL, NAWS]))
            caller.wait_commands([(DONT, NAWS)])
            caller.send("x")
            caller.wait_for("The daily patience tournament")
            caller.send("x")
            quit_from_menu(caller)
            caller.wait_for("Closing the Synchronet Door")
            assert child.wait(timeout=15) == 0
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
        errors.seek(0)
        said = errors.read().decode("utf-8", "replace")
    assert "Sanitizer" not in said and "runtime error" not in said, said
    log = log_lines(work)
    assert log[1] == "IN: JOHN SMITH 14:02 12-25-1994 57600 Color", log
    assert log[2].endswith(" Quit Before Playing"), log


def test_handles_that_are_no_line_stop_the_start(build):
    work = demo_copy(build)
    notes = os.path.join(work, "notes.txt")
    with open(notes, "wb") as f:
        f.write(b"the sysop's notes\n")
    with open(notes, "rb+") as held:
        cases = [("descriptor that is not open", "2", "57", [], "is not open"),
                 ("plain file as a socket", "2", str(held.fileno()), [held.fileno()],
                  "is not a socket"),
                 ("plain file as a serial line", "1", str(held.fileno()), [held.fileno()],
                  "is not a terminal device")]
        for what, comm_type, handle, fds, says in cases:
            config_line(work, 6, "DOOR32.SYS")
            door32_sys(os.path.join(work, "DOOR32.SYS"), comm_type=comm_type, handle=handle)
            sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work, faketime=START,
                             pass_fds=fds)
            status = sysop.wait_exit()
            assert status == 1, (what, status)
            assert "Ridgecard could not finish starting up" in sysop.text(), (what, sysop.text())
            assert says in sysop.raw, (what, sysop.raw[-600:])
            assert_no_sanitizer_report(sysop)
    with open(notes, "rb") as f:
        assert f.read() == b"the sysop's notes\n", "nothing was written to the file"
    assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG"))


def test_a_door32_that_says_local_on_standard_io_is_a_remote_call(build):
    """Synchronet's "Standard" I/O has no socket to name: line 1 is 0 and
    line 2 is -1, and the caller is on the door's standard input and
    output. He gets no status lines and no sysop keys."""
    work = demo_copy(build)
    config_line(work, 6, "DOOR32.SYS")
    door32_sys(os.path.join(work, "DOOR32.SYS"), comm_type="0", handle="-1")
    caller = Terminal([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work, faketime=START)
    caller.wait_for("* Press Any Key to continue *")
    f2, f10 = "\x1bOQ", "\x1b[21~"
    caller.send(f2 + f10)
    settle(caller, seconds=1.0)
    caller.send("x")
    caller.wait_for("The daily patience tournament")
    caller.send("x")
    caller.wait_for("Your choice:")
    caller.send(f10)
    settle(caller, seconds=1.0)
    assert caller.child.isalive(), "F10 is no key of the caller's"
    for text in ("Baud:", "KeyBrd", "[F10]=BBS"):
        assert text not in caller.raw, text
    quit_from_menu(caller)
    assert caller.wait_exit() == 0
    log = log_lines(work)
    assert log[1] == "IN: JANE DOE 14:02 12-25-1994 38400 Color", log
    assert log[2] == ("NOTE: DOOR32.SYS says the call is local, but the caller is on standard "
                      "input/output: taken as a remote call"), log
    assert log[3].endswith(" Quit Before Playing"), log
    assert sum("NOTE:" in line for line in log) == 1, log
    assert_no_sanitizer_report(caller)


if __name__ == "__main__":
    run([test_telnet_call_on_an_inherited_socket,
         test_caller_who_hangs_up_is_carrier_dropped,
         test_fossil_telnet_on_standard_input_and_output,
         test_handles_that_are_no_line_stop_the_start,
         test_a_door32_that_says_local_on_standard_io_is_a_remote_call])
