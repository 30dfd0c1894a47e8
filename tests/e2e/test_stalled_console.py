"""The sysop's console never holds up the caller: with the local screen on a
terminal that takes no output (stopped, as a sysop's Ctrl-S stops it, or a
pseudo-terminal whose reader hangs with its buffer full) the caller goes
through the title screen to the main menu all the same; once the terminal
takes output again it shows the current screen whole, and the sysop keys
work."""

import errno
import os
import termios

from door_harness import demo_copy, run, settle
from test_game import ended, leave_from_menu, remote_call, to_main_menu

F1 = "\x1bOP"
WHEN = "1994-12-25 14:02:00"


def console_terminal(sysop):
    """The sysop's terminal as the program has it (its standard output)."""
    return os.open(os.readlink("/proc/%d/fd/1" % sysop.child.pid), os.O_RDWR | os.O_NOCTTY)


def stopped(fd):
    termios.tcflow(fd, termios.TCOOFF)

    def resume():
        termios.tcflow(fd, termios.TCOON)
    return resume


def full(fd):
    """Fills what the terminal holds for its reader, who reads nothing."""
    os.set_blocking(fd, False)
    try:
        while True:
            os.write(fd, b" " * 4096)
    except OSError as error:
        assert error.errno == errno.EAGAIN, error
    os.set_blocking(fd, True)
    return lambda: None  # the reader reads again: the test pumps the screen


def time_left(sysop):
    row = sysop.row(24)
    return int(row[row.index("Time:") + 5:].split()[0])


def test_a_console_that_takes_no_output_does_not_hold_up_the_caller(build):
    for what, stall in (("full, its reader hung", full), ("stopped", stopped)):
        work = demo_copy(build)
        caller, sysop = remote_call(build, work, WHEN)
        caller.wait_for("Press Any Key to continue", also=[sysop])
        sysop.wait_for("Press Any Key to continue", also=[caller])
        settle(caller, sysop)
        fd = console_terminal(sysop)
        resume = stall(fd)
        # Nobody reads the sysop's screen now.
        to_main_menu(caller, work)
        caller.wait_for("Your choice:")
        settle(caller, seconds=1.0)
        assert sysop.child.isalive(), what

        resume()
        sysop.wait_for("Your choice:", timeout=10, also=[caller])
        settle(sysop, caller, seconds=1.5)
        for row in range(1, 24):
            assert sysop.row(row) == caller.row(row), (what, row, sysop.text(), caller.text())
        assert sysop.row(24).startswith(" Baud: 2400 / Node 1"), (what, sysop.row(24))
        assert sysop.row(25).startswith(" User: [JOHN SMITH ********]  [F1]=TimeUp"), \
            (what, sysop.row(25))
        left = time_left(sysop)
        sysop.send(F1)
        sysop.wait_for("Time: %d" % (left + 1), also=[caller])
        os.close(fd)
        leave_from_menu(caller, sysop)
        assert ended(sysop, caller) == 0, what


if __name__ == "__main__":
    run([test_a_console_that_takes_no_output_does_not_hold_up_the_caller])
