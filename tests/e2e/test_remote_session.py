"""Remote calls: the caller's line is a pseudo-terminal given as COM1 (or the
board's standard input and output, the FOSSIL port), the sysop watches on
the program's own terminal; both screens are read back with pyte."""

import os
import subprocess
import time

from door_harness import (chat_both_ways, faked_clock, quit_from_menu, CallerLine, Terminal, demo_copy, door_sys, note_output,
                          read_text, run, settle)

F1, F2, F7, F10 = "\x1bOP", "\x1bOQ", "\x1b[18~", "\x1b[21~"
ESC = "\x1b"
START = "1994-12-25 14:02:00"


def log_lines(work):
    return read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")


def remote_call(build, work, args=()):
    caller = CallerLine()
    sysop = Terminal([os.path.join(build, "ridge-c")] + list(args), cwd=work,
                     env=caller.env(), faketime=START)
    return caller, sysop


def ended(sysop, caller, timeout=15.0):
    end = time.time() + timeout
    while sysop.child.isalive() and time.time() < end:
        settle(sysop, caller, seconds=0.1)
    return sysop.wait_exit()


def area(screen, top=1, bottom=23):
    return [screen.row(n) for n in range(top, bottom + 1)]


def test_caller_and_sysop_on_a_modem_line(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    caller, sysop = remote_call(build, work)
    caller.wait_for("* Press Any Key to continue *", also=[sysop])
    sysop.wait_for("* Press Any Key to continue *", also=[caller])
    settle(sysop, caller)
    assert caller.raw.startswith(b"\x1b[!"), caller.raw[:20]  # the RIP probe

    # The status lines are the sysop's alone.
    assert sysop.row(24).startswith(" Baud: 2400 / Node 1"), sysop.row(24)
    assert sysop.row(24)[30:46] == "Ridgecard 4.2\u00bd A", sysop.row(24)
    assert sysop.row(24)[71:] == "Time: 44 ", sysop.row(24)
    assert sysop.row(25) == (" User: [JOHN SMITH ********]  [F1]=TimeUp   [F2]=TimeDn"
                             "   [F7]=Chat   [F10]=BBS "), sysop.row(25)
    assert caller.row(24).strip() == "" and caller.row(25).strip() == ""
    assert area(caller, 1, 23)[22] == area(sysop, 1, 23)[22]

    # F1 and F2: a minute more, a minute less.
    sysop.send(F1)
    sysop.wait_for("Time: 45", also=[caller])
    sysop.send(F2)
    sysop.wait_for("Time: 44", also=[caller])

    # F7: both type, Esc puts both screens back.
    settle(sysop, caller)
    before_sysop, before_caller = area(sysop), area(caller)
    sysop.send(F7)
    caller.wait_for("sysop above, you below", also=[sysop])
    chat_both_ways(sysop, caller)
    hello = caller.screen.buffer[6][19]
    assert hello.fg == "brown" and hello.bold, hello  # 1;33: yellow
    hi = caller.screen.buffer[11][19]
    assert hi.fg == "cyan" and hi.bold, hi
    sysop.send(ESC)
    sysop.wait_for("Version 4.2", also=[caller])
    settle(sysop, caller, seconds=1.0)
    assert area(sysop) == before_sysop, "\n".join(area(sysop))
    assert area(caller) == before_caller, "\n".join(area(caller))

    # F10: back to the board at once.
    sysop.send(F10)
    caller.wait_for("* Sysop Forcing You Back To BBS *", also=[sysop])
    status = ended(sysop, caller)
    assert status == 0, status
    assert caller.row(12)[23:56] == "* Sysop Forcing You Back To BBS *", caller.row(12)
    # The sysop's terminal keeps the text of the last picture after the end.
    assert "* Sysop Forcing You Back To BBS *" in sysop.text(), sysop.text()
    log = log_lines(work)
    assert log[0] == "=" * 58, log
    assert log[1] == "IN: JOHN SMITH 14:02 12-25-1994 2400 Color", log
    assert log[2].startswith("OUT: 14:0") and log[2].endswith(" Forced Off By Sysop"), log
    assert log[3:] == [""], log
    assert not os.path.exists(os.path.join(work, "RIDGE-C.ERR"))


def test_caller_answers_the_colour_question(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"), graphics="NG", name="Ann Lee")
    caller, sysop = remote_call(build, work)
    caller.wait_for("[C] Colour  [M] Monochrome  [A] Abort", also=[sysop])
    sysop.wait_for("[C] Colour  [M] Monochrome  [A] Abort", also=[caller])
    assert "Press Any Key" not in caller.text(), caller.text()
    caller.send("x")  # not an answer
    settle(sysop, caller)
    assert sysop.child.isalive()
    caller.send("a")
    status = ended(sysop, caller)
    assert status == 0, status
    log = log_lines(work)
    assert log[1] == "IN: ANN LEE 14:02 12-25-1994 2400 Mono", log
    assert log[2].endswith(" None ANSI - Aborted Game"), log


def test_dropped_line_ends_with_carrier_dropped(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    caller, sysop = remote_call(build, work)
    caller.wait_for("Press Any Key", also=[sysop])
    caller.hang_up()
    sysop.wait_for("The caller's line has dropped.")
    status = sysop.wait_exit()
    assert status == 0, status
    log = log_lines(work)
    assert log[1] == "IN: JOHN SMITH 14:02 12-25-1994 2400 Color", log
    assert log[2].startswith("OUT: 14:0") and log[2].endswith(" Carrier Dropped"), log


def test_fossil_session_over_standard_input_and_output(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "door.sys"), speed="38400")  # found in any case
    caller = Terminal([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work, faketime=START)
    caller.wait_for("* Press Any Key to continue *")
    caller.pump(0.5)
    assert caller.row(24).strip() == "" and caller.row(25).strip() == "", caller.text()
    assert "Using Dectected Fossil" not in caller.text(), "a local line"
    # The sysop's local screen never went to the caller's line, not even at the start.
    assert "\x1b[?1049h" not in caller.raw, caller.raw[:200]
    caller.send("x")
    caller.wait_for("The daily patience tournament")  # the title screen
    caller.send("x")
    quit_from_menu(caller)
    caller.wait_for("Closing the Synchronet Door and Returning to Ridgecard Demo BBS...")
    status = caller.wait_exit()
    assert status == 0, status
    log = log_lines(work)
    assert log[1] == "IN: JOHN SMITH 14:02 12-25-1994 38400 Color", log
    assert log[2].endswith(" Quit Before Playing"), log


def test_fossil_session_whose_input_closes(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    child = subprocess.Popen([os.path.join(build, "ridge-c"), "FOSSIL"], env=dict(os.environ, **faked_clock(START)),
                             cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    seen = b""
    os.set_blocking(child.stdout.fileno(), False)
    end = time.time() + 10
    while b"to continue" not in seen and time.time() < end:
        try:
            seen += child.stdout.read() or b""
        except BlockingIOError:
            pass
        time.sleep(0.05)
    assert b"Any Key " in seen, seen
    child.stdin.close()  # the caller has gone
    try:
        status = child.wait(timeout=15)
    finally:
        if child.poll() is None:
            child.kill()
    note_output("ridge-c", child.stderr.read())
    assert status == 0, status
    log = log_lines(work)
    assert log[2].endswith(" Carrier Dropped"), log


# The programs' clock at a fiftieth of the real one: a wait of one of their
# seconds takes 50 real seconds.
SLOW_START = START + " x0.02"


def test_first_screen_once_the_terminal_has_answered(build):
    """A caller's terminal that answers the request for its cursor position
    ends the terminal probe's wait at once, on a serial line with the
    sysop watching and on the FOSSIL port, where nobody watches and the
    note "Using Dectected Fossil..." has no second of its own either. The
    answer is no key."""
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    caller = CallerLine(answers=True)
    sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work, env=caller.env(),
                     faketime=SLOW_START)
    caller.wait_for("* Press Any Key to continue *", also=[sysop])
    assert caller.raw.startswith(b"\x1b[!\x1b[6n"), caller.raw[:20]
    settle(caller, sysop)
    assert "* Press Any Key to continue *" in caller.text(), caller.text()
    sysop.child.terminate(force=True)

    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    caller = Terminal([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work, faketime=SLOW_START,
                      answers=True)
    caller.wait_for("* Press Any Key to continue *")
    assert caller.raw.startswith("\x1b[!\x1b[6n"), caller.raw[:20]
    settle(caller)
    assert "* Press Any Key to continue *" in caller.text(), caller.text()
    caller.child.terminate(force=True)


def test_missing_drop_file(build):
    work = demo_copy(build)
    sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work, faketime=START)
    status = sysop.wait_exit()
    assert status != 0, status
    assert "Ridgecard cannot start: the drop file was not found." in sysop.text(), sysop.text()
    assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG"))
    assert not os.path.exists(os.path.join(work, "RIDGE-C.ERR"))


def test_damaged_drop_files(build):
    damaged = {
        "noise": bytes(range(256)) * 8,
        "too short": b"COM1:\r\n2400\r\n0\r\n",
        "no time": None,
    }
    for what, data in damaged.items():
        work = demo_copy(build)
        path = os.path.join(work, "DOOR.SYS")
        if data is None:
            door_sys(path, minutes="unlimited")
        else:
            with open(path, "wb") as f:
                f.write(data)
        sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work, faketime=START)
        status = sysop.wait_exit()
        assert status != 0, (what, status)
        assert "the drop file is there but could not be read" in sysop.text(), \
            (what, sysop.text())
        assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG")), what
        # The error file names the file and its line, as standard error does.
        report = read_text(os.path.join(work, "RIDGE-C.ERR")).split("\r\n")
        assert report[2].startswith("DOOR.SYS line "), (what, report)
        assert "Ridgecard: cannot start: " + report[2] in sysop.raw, (what, sysop.raw[-600:])


if __name__ == "__main__":
    run([test_caller_and_sysop_on_a_modem_line,
         test_caller_answers_the_colour_question,
         test_dropped_line_ends_with_carrier_dropped,
         test_fossil_session_over_standard_input_and_output,
         test_fossil_session_whose_input_closes,
         test_first_screen_once_the_terminal_has_answered,
         test_missing_drop_file,
         test_damaged_drop_files])
