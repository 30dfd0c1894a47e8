"""The serial line without a board: agetty (util-linux) answers a
pseudo-terminal that stands in for the line, asks the caller's login name
and runs contrib/serial/ridgecard-serial, which runs the game on the line as
an unprivileged account; the caller's end of the line is read back with
pyte."""

import os
import pwd
import shutil
import subprocess

from door_harness import (CallerLine, demo_copy, note_output, read_text, run, settle,
                          with_faked_clock)
from recipe_call import (assert_call_recorded, assert_calls_cleaned_up, calls_directory,
                         play_a_card_and_quit)

START = "1994-12-25 14:02:00"
SCRIPT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                      "contrib", "serial", "ridgecard-serial"))
AGETTY = "/sbin/agetty"
ACCOUNT = "nobody"  # the account the game runs as


def serial_board(build):
    """The demo's game directory as it is, the account's: the script names
    the drop file on the command line, so the configuration's line 6 and
    the node table are not used."""
    work = demo_copy(build)
    for top, dirs, files in os.walk(work):
        for name in [top] + [os.path.join(top, f) for f in files]:
            shutil.chown(name, user=ACCOUNT)
    return work


def getty(build, work, line, calls, settings):
    """agetty on the caller's line with the script as its login program, as
    the guide's recipe has it (node 1), its clock faked for the game."""
    assert os.access(AGETTY, os.X_OK), "agetty (util-linux) is not installed"
    assert os.geteuid() == 0, "a getty runs as root: run the serial recipe's test as root"
    game = with_faked_clock(os.path.join(build, "ridge-c"), START)
    os.chmod(os.path.dirname(game), 0o755)
    environment = dict(os.environ, RIDGECARD_USER=ACCOUNT, RIDGE_C=game, TMPDIR=calls)
    environment.update(settings)
    return subprocess.Popen(
        [AGETTY, "-l", SCRIPT, "-o", "%s 1 -- \\u" % work, "--noissue", "--nohostname",
         "--noclear", "--nohints", "-L", "38400", line.name[len("/dev/"):], "vt100"],
        env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)


def ended(process, caller, timeout=15.0):
    for _ in range(int(timeout * 10)):
        if process.poll() is not None:
            return process.returncode
        settle(caller, seconds=0.1)
    process.kill()
    raise AssertionError("the call did not end; the caller shows:\n" + caller.text())


def test_a_caller_on_the_line_logs_in_plays_a_card_and_quits(build):
    work = serial_board(build)
    caller = CallerLine(encoding="utf-8")
    calls = calls_directory()
    process = getty(build, work, caller, calls, {"RIDGECARD_WORDS": "utf8"})
    try:
        caller.wait_for("login:")
        caller.send("Ann Example\r")
        # The word of the setting: UTF-8 on the caller's terminal.
        player = play_a_card_and_quit(caller, work)
        assert ended(process, caller) == 0, caller.text()
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
        note_output("the caller's line", caller.raw)
    caller.raw.decode("utf-8")  # strict: every byte the door sent was UTF-8
    assert_call_recorded(work, "ANN EXAMPLE", player)
    assert_calls_cleaned_up(calls)
    for name in ("RIDGE-C.LOG", "RIDGE-C.DAT"):  # written by the game as the account
        assert os.stat(os.path.join(work, name)).st_uid == pwd.getpwnam(ACCOUNT).pw_uid, name


def test_a_dropped_line_ends_the_call_and_its_drop_file(build):
    work = serial_board(build)
    caller = CallerLine()
    calls = calls_directory()
    process = getty(build, work, caller, calls, {})
    try:
        caller.wait_for("login:")
        caller.send("Ann Example\r")
        caller.wait_for("* Press Any Key to continue *")
        note_output("the caller's line", caller.raw)
        caller.hang_up()
        process.wait(timeout=15)
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[1].startswith("IN: ANN EXAMPLE 14:02") and log[2].endswith(" Carrier Dropped"), log
    assert_calls_cleaned_up(calls)


if __name__ == "__main__":
    run([test_a_caller_on_the_line_logs_in_plays_a_card_and_quits,
         test_a_dropped_line_ends_the_call_and_its_drop_file])
