"""How a call starts and ends as a board sees it: the exit status, what a
failed start leaves on standard error and on the caller's connection, a
local call without the sysop's terminal, a drop file that is no file, and a
caller who hangs up while the title screen is showing."""

import os
import subprocess
import time

from door_harness import faked_clock, demo_copy, door_sys, note_output, read_text, run

START = "1994-12-25 14:02:00"


def fossil_call(build, work, stdin=subprocess.PIPE):
    return subprocess.Popen([os.path.join(build, "ridge-c"), "FOSSIL"], env=dict(os.environ, **faked_clock(START)),
                            cwd=work, stdin=stdin, stdout=subprocess.PIPE,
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


if __name__ == "__main__":
    run([test_a_failed_start_tells_the_board_and_the_caller,
         test_a_local_call_without_the_sysops_terminal_is_refused,
         test_a_drop_file_that_is_a_fifo_does_not_block,
         test_an_error_report_names_the_routine_and_fails_the_exit_status,
         test_a_hang_up_during_the_title_screen_is_a_dropped_carrier])
