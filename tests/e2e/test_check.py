"""`ridge-c --check`: on a good board it names the caller and says a call
would start (status 0); on a board with a problem planted it names the
problem (status 1). Either way the game's directory is as it was, byte for
byte, with nothing made in it."""

import os
import subprocess

from door_harness import Terminal, demo_copy, door_sys, run

NOBODY = 65534


def as_nobody():
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]


def snapshot(work):
    """Every name in the directory with its bytes, mode, owner and time."""
    seen = {}
    for name in sorted(os.listdir(work)):
        path = os.path.join(work, name)
        st = os.stat(path)
        with open(path, "rb") as f:
            seen[name] = (f.read(), st.st_mode, st.st_uid, st.st_mtime_ns)
    st = os.stat(work)
    return seen, st.st_mode, st.st_mtime_ns


def check(build, work, extra=(), prefix=()):
    drop = os.path.join(work, "DOOR.SYS")
    done = subprocess.run(list(prefix) + [os.path.join(build, "ridge-c"), "--check", "--dropfile",
                                          drop, "--data", work, "--stdio"] + list(extra),
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=20)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8", "replace")


def test_a_good_board_names_the_caller_and_writes_nothing(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"), name="Mary Jones", minutes="37")
    before = snapshot(work)
    status, out, err = check(build, work, ["--node", "4"])
    assert (status, err) == (0, ""), (status, out, err)
    lines = out.splitlines()
    for wanted in ("caller: MARY JONES", "minutes: 37", "node: 4", "emulation: ANSI colour",
                   "line: standard input and output",
                   "file: RIDGE-C.DAT: read and written: not there yet, can be made",
                   "game directory: writable"):
        assert wanted in lines, (wanted, out)
    assert lines[-1] == "a call would start", out
    assert not [l for l in lines if l.startswith("problem:")], out
    assert snapshot(work) == before

    # A board that writes the name in UTF-8: the call has it in code page 437,
    # and the sysop reads it on his terminal as it was.
    drop = os.path.join(work, "DOOR.SYS")
    with open(drop, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[9] = "Jürgen Weiß ✓".encode("utf-8")
    with open(drop, "wb") as f:
        f.write(b"\r\n".join(lines))
    before = snapshot(work)
    status, out, err = check(build, work)
    assert (status, err) == (0, ""), (status, out, err)
    assert "caller: JüRGEN WEIß ?" in out.splitlines(), out
    assert snapshot(work) == before

    # At a terminal the same report, and the terminal is left as it was.
    term = Terminal([os.path.join(build, "ridge-c"), "--check", "-d", "DOOR.SYS", "--stdio"],
                    cwd=work)
    assert term.wait_exit() == 0, term.raw
    assert "caller: J\u00fcRGEN WEI\u00df ?" in term.raw and "\x1b[?1049h" not in term.raw, term.raw
    assert snapshot(work) == before


def plant_no_configuration(work):
    os.remove(os.path.join(work, "RIDGE-C.CFG"))
    return (), "problem: RIDGE-C.CFG: no configuration in the game's directory: run rc_setup"


def plant_unreadable_drop_file(work):
    # The door's account owns the game's files; the board kept its drop file.
    for name in os.listdir(work) + ["."]:
        os.chown(os.path.join(work, name), NOBODY, NOBODY)
    drop = os.path.join(work, "DOOR.SYS")
    os.chown(drop, 0, 0)
    os.chmod(drop, 0o600)
    return as_nobody(), "problem: %s: Permission denied: " % drop


def plant_garbled_line(work):
    door_sys(os.path.join(work, "DOOR.SYS"), minutes="forty")
    return (), "problem: %s line 19: the minutes left are no number: " % os.path.join(
        work, "DOOR.SYS")


def plant_unwritable_directory(work):
    os.chmod(work, 0o755)  # the door's account may read it, not write it
    return as_nobody(), "problem: the game's directory cannot be written: %s: Permission denied" % work


def plant_no_message_library(work):
    os.remove(os.path.join(work, "RIDGE-C.SLB"))
    return (), "problem: RIDGE-C.SLB: no message library"


def test_each_planted_problem_is_named_and_nothing_is_written(build):
    for plant in (plant_no_configuration, plant_unreadable_drop_file, plant_garbled_line,
                  plant_unwritable_directory, plant_no_message_library):
        work = demo_copy(build)
        door_sys(os.path.join(work, "DOOR.SYS"))
        prefix, said = plant(work)
        before = snapshot(work)
        status, out, err = check(build, work, prefix=prefix)
        assert (status, err) == (1, ""), (plant.__name__, status, out, err)
        problems = [l for l in out.splitlines() if l.startswith("problem:")]
        assert [p for p in problems if p.startswith(said)], (plant.__name__, out)
        assert out.splitlines()[-1].startswith("a call would not start: "), (plant.__name__, out)
        assert snapshot(work) == before, plant.__name__


if __name__ == "__main__":
    run([test_a_good_board_names_the_caller_and_writes_nothing,
         test_each_planted_problem_is_named_and_nothing_is_written])
