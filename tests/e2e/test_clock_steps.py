"""The board's clock stepped while a caller is on, as a time-sync correction
does: libfaketime reads the program's wall clock from a file that the test
rewrites during the call, and leaves the steady clock alone, as the kernel
does. The call goes on as if nothing had happened: no time-out, no time
given or taken, and the log's times are the wall clock's."""

import os

from door_harness import CallerLine, Terminal, clock_preload, demo_copy, door_sys, run, settle
from test_game import ended, log_lines, to_main_menu


def set_clock(path, when):
    """The wall clock runs on from `when` (libfaketime adds the time passed
    since the program started)."""
    with open(path, "w") as f:
        f.write("@" + when + "\n")


def test_the_clock_stepped_back_over_midnight_and_forward_ends_nothing(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    clock = os.path.join(work, "faked-clock")
    set_clock(clock, "1994-12-26 00:01:00")
    caller = CallerLine()
    env = caller.env()
    env.update(LD_PRELOAD=clock_preload(), FAKETIME_TIMESTAMP_FILE=clock, FAKETIME_NO_CACHE="1",
               FAKETIME_DONT_FAKE_MONOTONIC="1")
    sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work, env=env)
    to_main_menu(caller, work, [sysop])
    time_left = sysop.row(24)[71:]
    assert time_left.startswith("Time: 4"), sysop.row(24)

    for when in ("1994-12-25 23:58:00",   # back three minutes, over midnight
                 "1994-12-26 02:00:00"):  # forward two hours
        set_clock(clock, when)
        settle(caller, sysop, seconds=2.5)  # a few passes of the wait
        assert sysop.child.isalive(), "the call ended at %s:\n%s" % (when, caller.text())
        assert "No input in" not in caller.text(), caller.text()
        assert sysop.row(24)[71:] == time_left, (when, sysop.row(24))

    caller.send("7")
    caller.wait_for("Leave without playing today?", also=[sysop])
    caller.send("y")
    assert ended(sysop, caller) == 0
    lines = log_lines(work)
    assert " 00:01 " in lines[1], lines  # IN at the time the call began
    assert lines[2].startswith("OUT: 02:0") and lines[2].endswith(" Quit Before Playing"), lines


if __name__ == "__main__":
    run([test_the_clock_stepped_back_over_midnight_and_forward_ends_nothing])
