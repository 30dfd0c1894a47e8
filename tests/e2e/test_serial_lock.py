"""Two nodes on one serial device: the line of a call in progress is refused
to a second ridge-c, whether it keeps the lock-file convention or only meets
the exclusive open (as root or not), with a clear message on its terminal;
the first call goes on, and its lock file is gone when it ends. A lock left
by a process that has ended is taken over."""

import os
import shutil
import subprocess

from door_harness import (LOCK_DIR, CallerLine, Terminal, demo_copy, door_sys, quit_from_menu,
                          read_text, run, settle)

START = "1994-12-25 14:02:00"
NOBODY = 65534


def lock_path(caller, directory=LOCK_DIR):
    return os.path.join(directory, "LCK.." + os.path.basename(os.path.realpath(caller.name)))


def lock_text(pid):
    return "%10d\n" % pid


def read_lock(path):
    with open(path) as f:
        return f.read()


def board(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    return work


def first_call(build, work, caller):
    return Terminal([os.path.join(build, "ridge-c")], cwd=work, env=caller.env(),
                    faketime=START)


def ends_the_call(caller, sysop, work):
    """The caller leaves from the main menu: a whole call, status 0."""
    caller.send("x")
    caller.wait_for("The daily patience tournament", also=[sysop])
    settle(caller, sysop)
    caller.send("x")
    quit_from_menu(caller, also=[sysop])
    status = sysop.wait_exit(timeout=15)
    assert status == 0, status
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[2].endswith(" Quit Before Playing"), log
    return log


def test_a_second_node_on_a_line_in_use_is_refused(build):
    work = board(build)
    caller = CallerLine()
    sysop = first_call(build, work, caller)
    caller.wait_for("Press Any Key", also=[sysop])
    path = lock_path(caller)
    assert read_lock(path) == lock_text(sysop.child.pid), read_lock(path)
    os.chmod(caller.name, 0o666)  # a node of another account may open it

    cases = [
        # what, a lock directory of its own (no lock file to see), run as nobody, it says
        ("the lock file", False, False, "in use by process %d" % sysop.child.pid),
        ("the exclusive open, as root", True, False, "holds it exclusively"),
        ("the exclusive open", True, True, "holds it exclusively"),
    ]
    for what, own_locks, unprivileged, says in cases:
        second_work = board(build)
        env = dict(caller.env())
        argv = [os.path.join(build, "ridge-c")]
        if own_locks:
            env["RC_LOCKDIR"] = os.path.join(second_work, "locks")
            os.mkdir(env["RC_LOCKDIR"])
        if unprivileged:
            subprocess.run(["chown", "-R", "%d:%d" % (NOBODY, NOBODY), second_work], check=True)
            argv = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                    "--clear-groups"] + argv
        before = len(caller.raw)
        second = Terminal(argv, cwd=second_work, env=env)
        status = second.wait_exit(timeout=10)
        assert status == 1, (what, status, second.text())
        raw = second.raw.replace("\r\n", " ").replace("\n", " ")
        assert "Ridgecard: cannot start: %s: " % caller.name in raw, (what, second.raw)
        assert says in raw, (what, second.raw)
        assert "could not finish starting up" in raw, (what, second.raw)
        settle(caller, sysop)
        assert caller.raw[before:] == b"", (what, caller.raw[before:])
        assert sysop.child.isalive(), what
        assert not os.path.exists(os.path.join(second_work, "RIDGE-C.LOG")), what
        if own_locks:
            assert os.listdir(env["RC_LOCKDIR"]) == [], what
        shutil.rmtree(second_work, True)
    assert read_lock(path) == lock_text(sysop.child.pid), read_lock(path)

    # The first call goes on, and lets the line go when it ends.
    ends_the_call(caller, sysop, work)
    assert not os.path.exists(path), os.listdir(LOCK_DIR)


def test_a_lock_left_by_a_process_that_has_ended_is_taken_over(build):
    work = board(build)
    caller = CallerLine()
    ended = subprocess.Popen(["true"])
    ended.wait()
    path = lock_path(caller)
    with open(path, "w") as f:
        f.write(lock_text(ended.pid))
    sysop = first_call(build, work, caller)
    caller.wait_for("Press Any Key", also=[sysop])
    assert read_lock(path) == lock_text(sysop.child.pid), read_lock(path)
    ends_the_call(caller, sysop, work)
    assert not os.path.exists(path), os.listdir(LOCK_DIR)


if __name__ == "__main__":
    run([test_a_second_node_on_a_line_in_use_is_refused,
         test_a_lock_left_by_a_process_that_has_ended_is_taken_over])
