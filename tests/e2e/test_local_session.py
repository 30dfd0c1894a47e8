"""A local session in the demo directory, seen on the sysop's console."""

import os

from door_harness import Terminal, demo_copy, quit_from_menu, read_text, run


def test_local_session_opens_and_closes(build):
    work = demo_copy(build)
    term = Terminal([os.path.join(build, "ridge-c"), "LOCAL"], cwd=work,
                    faketime="1994-12-25 14:02:00")
    term.wait_for("Press Any Key to continue")
    assert "* Press Any Key to continue *" in term.row(23)
    term.send("x")
    term.wait_for("The daily patience tournament")  # the title screen
    term.send("x")  # ends its five-second wait
    quit_from_menu(term)
    status = term.wait_exit()
    assert status == 0, status
    assert "Closing the Synchronet Door and Returning to Ridgecard Demo BBS..." in term.text()
    assert "Please Wait..." in term.text()  # the terminal keeps the last picture's text
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[0] == "=" * 58, log
    assert log[1].startswith("IN: DEMO SYSOP 14:02 12-25-1994 Local Color"), log
    assert log[2].startswith("OUT: 14:0") and log[2].endswith(" Quit Before Playing"), log


if __name__ == "__main__":
    run([test_local_session_opens_and_closes])
