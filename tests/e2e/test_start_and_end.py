"""How a call starts and ends as a board sees it: the exit status, what a
failed start leaves on standard error, in RIDGE-C.ERR and on the caller's
connection (a node number that is no number, each kind of damaged drop
file, a game directory the door may not write, a FOSSIL start without a
connection), a local call without the sysop's terminal, a drop file that is
no file, the error report kept on standard error once the terminal is back,
and a caller who hangs up while the title screen is showing."""

import os
import subprocess
import time

from door_harness import (Terminal, config_line, faked_clock, demo_copy, door_sys, note_output,
                          read_text, run)

START = "1994-12-25 14:02:00"


def fossil_call(build, work, stdin=subprocess.PIPE, env=None, prefix=(), clock=True):
    environment = dict(os.environ, **(faked_clock(START) if clock else {}))
    environment.update(env or {})
    return subprocess.Popen(list(prefix) + [os.path.join(build, "ridge-c"), "FOSSIL"],
                            env=environment, cwd=work, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def read_until(child, text, seconds=10):
    """What the caller has received once `text` is among it (or time is up)."""
    seen = b""
    os.set_blocking(child.stdout.fileno(), False)
    end = time.time() + seconds
    while text not in seen and time.time() < end:
        try:
            seen += child.stdout.read() or b""
        except BlockingIOError:
            pass
        time.sleep(0.05)
    return seen


def finish(child, seconds=15):
    """Waits for the end with the caller still on the line; the exit status,
    what the caller received and what standard error got."""
    try:
        child.wait(timeout=seconds)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    out = b""
    if child.stdout:
        os.set_blocking(child.stdout.fileno(), True)
        out = child.stdout.read()
    err = note_output("ridge-c", child.stderr.read().decode("utf-8", "replace"))
    if child.stdin:
        child.stdin.close()
    return child.returncode, out, err


def test_a_failed_start_tells_the_board_and_the_caller(build):
    work = demo_copy(build)  # no DOOR.SYS
    child = fossil_call(build, work)
    status, out, err = finish(child)
    assert status != 0, status
    assert "Ridgecard: cannot start:" in err and "DOOR.SYS" in err, err
    assert len(err.strip().splitlines()) == 1, err
    # The caller's connection gets the message as plain text.
    assert b"Ridgecard cannot start: the drop file was not found." in out, out
    assert b"\x1b" not in out, out


def test_a_local_call_without_the_sysops_terminal_is_refused(build):
    work = demo_copy(build)
    child = subprocess.Popen([os.path.join(build, "ridge-c"), "LOCAL"], cwd=work,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    status, _, err = finish(child, seconds=10)
    assert status != 0, status
    assert "a local session needs the sysop's terminal" in err, err
    assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG"))


def test_a_drop_file_that_is_a_fifo_does_not_block(build):
    work = demo_copy(build)
    os.mkfifo(os.path.join(work, "DOOR.SYS"))
    child = fossil_call(build, work)
    status, out, err = finish(child, seconds=10)
    assert status != 0, status
    assert "not a regular file" in err, err
    assert b"the drop file is there but could not be read" in out, out


def test_an_error_report_names_the_routine_and_fails_the_exit_status(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    config = os.path.join(work, "RIDGE-C.CFG")
    with open(config, "rb") as f:
        lines = f.read().split(b"\r\n")
    with open(config, "wb") as f:
        f.write(b"\r\n".join(lines[:11]) + b"\r\n")  # lines 12-14 missing
    child = fossil_call(build, work)
    read_until(child, b"to continue")
    child.stdin.write(b"x")
    child.stdin.flush()
    status, _, _ = finish(child)
    assert status != 0, status
    report = read_text(os.path.join(work, "RIDGE-C.ERR"))
    assert "Ridgecard ERROR 62 " in report, report
    assert "Last Precedure Was: ReadGameSettings\r\n" in report, report


def test_a_hang_up_during_the_title_screen_is_a_dropped_carrier(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    child = fossil_call(build, work)
    read_until(child, b"to continue")
    child.stdin.write(b"x")
    child.stdin.flush()
    read_until(child, b"\x1b[2J", seconds=5)  # the title screen has begun
    time.sleep(0.5)
    started = time.time()
    child.stdin.close()  # the caller has gone during the title's pause
    child.stdin = None
    status, _, _ = finish(child)
    assert status == 0, status
    assert time.time() - started < 4, "noticed within about a second"
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[2].endswith(" Carrier Dropped"), log


def error_file(work):
    path = os.path.join(work, "RIDGE-C.ERR")
    return read_text(path) if os.path.exists(path) else ""


def test_a_node_number_that_is_no_plain_number_stops_the_start(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    config_line(work, 10, "RIDGENODE")
    sysop = Terminal([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work, faketime=START,
                     env={"RIDGENODE": "1/../../tmp"})
    assert sysop.wait_exit() == 1
    # The start-up message of an unreadable configuration or node record.
    assert "Ridgecard cannot start: RIDGE-C.CFG, or this node's record in" in sysop.text(), \
        sysop.text()
    assert "Press Any Key" not in sysop.raw
    said = 'the node number "1/../../tmp" in RIDGENODE is no number from 1 to 250'
    assert "Ridgecard: cannot start: " + said in sysop.raw, sysop.raw[-600:]
    assert error_file(work).endswith("\r\n" + said + "\r\n"), error_file(work)
    assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG"))


def test_an_unknown_drop_file_lists_the_ones_read(build):
    work = demo_copy(build)
    config_line(work, 6, "EXITINFO.BBS")
    door_sys(os.path.join(work, "EXITINFO.BBS"))
    sysop = Terminal([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work, faketime=START)
    assert sysop.wait_exit() == 1
    screen = sysop.text()
    assert "Ridgecard cannot start: it does not know the drop file named in" in screen, screen
    assert "It reads DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, SFDOORS.DAT, CHAIN.TXT," in screen, screen
    assert "BBSDEV.DRP and any name that begins with DORINFO (DORINFO1.DEF ...)." in screen, screen
    assert "its path with --dropfile." in screen, screen
    assert "Ridgecard: cannot start: EXITINFO.BBS: unknown drop file" in sysop.raw, sysop.raw[-600:]


def test_each_damaged_drop_file_is_named_with_its_line(build):
    work = demo_copy(build)
    path = os.path.join(work, "DOOR.SYS")
    cases = [({"minutes": "abc"}, "line 19: the minutes left are no number"),
             ({"name": "   "}, "line 10: the caller's name is blank"),
             ({"name": "A" * 256}, "line 10: longer than 255 characters"),
             ({"name": "JOHN\x01SMITH"}, "line 10: holds control characters")]
    for changes, says in cases + [(None, "line 19: missing: the file ends after line 15")]:
        if changes is None:  # cut short: a board that stopped writing
            door_sys(path)
            with open(path, "rb") as f:
                lines = f.read().split(b"\r\n")
            with open(path, "wb") as f:
                f.write(b"\r\n".join(lines[:15]) + b"\r\n")
        else:
            door_sys(path, **changes)
        child = fossil_call(build, work)
        status, out, err = finish(child)
        assert status == 1, (says, status)
        assert err.strip() == "Ridgecard: cannot start: DOOR.SYS " + says, (says, err)
        assert b"or a line the game needs in it is missing or garbled" in out, (says, out)
        assert error_file(work).endswith("Last Precedure Was: ParaInitialize\r\nDOOR.SYS "
                                         + says + "\r\n"), (says, error_file(work))


def run_as_nobody():
    """The program's account may not write the game's directory: we run as
    root, who may write anything."""
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def test_an_unwritable_game_directory_is_found_at_start_up(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    config_line(work, 3, "Y")  # a multi-node board: a lock would be waited for
    os.chmod(work, 0o755)  # the board's account may read, not write
    errors = os.path.join(work, "RIDGE-C.ERR")
    with open(errors, "wb"):
        pass
    os.chown(errors, 65534, 65534)  # the one file it may write
    started = time.time()
    # No faked clock: libfaketime's semaphore would be made by setpriv, as root.
    child = fossil_call(build, work, prefix=run_as_nobody(), clock=False)
    status, out, err = finish(child, seconds=40)
    assert time.time() - started < 10, "no retries while permission is denied"
    assert status == 1, status
    assert err.strip() == ("Ridgecard: cannot start: the game's directory cannot be written: %s: "
                           "Permission denied" % work), err
    assert b"Ridgecard could not finish starting up" in out, out
    assert b"Press Any Key" not in out, "the caller is shown nothing else"
    report = error_file(work)
    assert report.startswith("Ridgecard ERROR 70 "), report
    assert "the game's directory cannot be written: %s: Permission denied" % work in report


def test_a_fossil_start_without_a_connection_says_why(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    child = fossil_call(build, work, stdin=subprocess.DEVNULL)
    status, _, err = finish(child)
    assert status == 1, status
    assert ("Ridgecard: error 255 in ParaInitialize: no FOSSIL driver answered: standard input "
            "is a device that is no terminal (/dev/null?), not the caller's connection") in err, err


def local_failure(build, work, keys, also_wait=None):
    """A local call at the sysop's terminal that ends in an error report;
    what the terminal got once the program gave it back."""
    sysop = Terminal([os.path.join(build, "ridge-c"), "LOCAL"], cwd=work, faketime=START)
    for wanted, key in keys:
        sysop.wait_for(wanted)
        time.sleep(0.3)
        sysop.send(key)
    assert sysop.wait_exit() == 1
    back = sysop.raw.rfind("\x1b[?1049l")
    assert back >= 0, sysop.raw[-800:]
    return sysop.raw[back:].replace("\r", "")


def test_the_error_report_stays_on_standard_error_once_the_terminal_is_back(build):
    work = demo_copy(build)
    config = os.path.join(work, "RIDGE-C.CFG")
    with open(config, "rb") as f:
        lines = f.read().split(b"\r\n")
    with open(config, "wb") as f:
        f.write(b"\r\n".join(lines[:11]) + b"\r\n")  # lines 12-14 missing
    after = local_failure(build, work, [("Press Any Key to continue", "x")])
    # Only row 23 of the report is left of the picture; standard error has all.
    assert after.count("Unexplainable Error") == 2, after
    said = after[after.index("Unexplainable Error\n", after.index("Unexplainable Error") + 1):]
    lines = said.splitlines()
    assert lines[:2] == ["Unexplainable Error",
                         "Please notify SYSOP of program failure in Ridgecard"], said
    assert lines[2].startswith("Ridgecard: error 62 in ReadGameSettings: RIDGE-C.CFG"), said


def test_a_data_file_that_is_a_directory_is_reported_in_the_systems_words(build):
    work = demo_copy(build)
    config_line(work, 3, "Y")
    os.mkdir(os.path.join(work, "RIDGE-C.DAT"))
    started = time.time()
    after = local_failure(build, work, [("Press Any Key to continue", "x"),
                                        ("press S to skip", "x"), ("Your choice:", "1")])
    assert time.time() - started < 20, "nothing was retried"
    assert "Ridgecard: error 75 in RecordVisit: RIDGE-C.DAT: Is a directory" in after, after
    report = error_file(work)
    assert report.endswith("Last Precedure Was: RecordVisit\r\nRIDGE-C.DAT: Is a directory\r\n"), \
        report


if __name__ == "__main__":
    run([test_a_failed_start_tells_the_board_and_the_caller,
         test_a_local_call_without_the_sysops_terminal_is_refused,
         test_a_drop_file_that_is_a_fifo_does_not_block,
         test_an_error_report_names_the_routine_and_fails_the_exit_status,
         test_a_hang_up_during_the_title_screen_is_a_dropped_carrier,
         test_a_node_number_that_is_no_plain_number_stops_the_start,
         test_an_unknown_drop_file_lists_the_ones_read,
         test_each_damaged_drop_file_is_named_with_its_line,
         test_an_unwritable_game_directory_is_found_at_start_up,
         test_a_fossil_start_without_a_connection_says_why,
         test_the_error_report_stays_on_standard_error_once_the_terminal_is_back,
         test_a_data_file_that_is_a_directory_is_reported_in_the_systems_words])
