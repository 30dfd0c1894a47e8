"""The companion programs rc_setup and rc_edit: looked for beside ridge-c
first, then on the PATH, started without a shell and waited for; one that
cannot be started ends with the command-line help."""

import atexit
import os
import shutil
import stat
import tempfile

from door_harness import Terminal, demo_copy, run


def scratch(prefix):
    where = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, where, True)
    return where


def program_dir(build, companions=()):
    """A directory holding a copy of ridge-c and stand-ins for companions,
    each of which notes where it came from, its directory and its arguments."""
    where = scratch("ridgecard-bin-")
    shutil.copy(os.path.join(build, "ridge-c"), where)
    for name in companions:
        stand_in(where, name, "beside")
    return where


def stand_in(where, name, tag):
    path = os.path.join(where, name)
    with open(path, "w") as f:
        f.write('#!/bin/sh\necho "%s %s $PWD $#" >> ran.txt\n' % (name, tag))
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def run_door(where, work, args, path_dirs=()):
    env = {"PATH": os.pathsep.join(list(path_dirs) + ["/usr/bin", "/bin"])}
    term = Terminal([os.path.join(where, "ridge-c")] + args, cwd=work, env=env)
    return term, term.wait_exit()


def ran(work):
    path = os.path.join(work, "ran.txt")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return f.read().split("\n")[:-1]


def test_setup_beside_the_program_comes_first(build):
    work = demo_copy(build)
    on_path = scratch("ridgecard-path-")
    stand_in(on_path, "rc_setup", "path")
    where = program_dir(build, ["rc_setup"])
    term, status = run_door(where, work, ["setup"], [on_path])
    assert status == 0, (status, term.text())
    assert ran(work) == ["rc_setup beside %s 0" % os.path.realpath(work)], ran(work)


def test_edit_is_found_on_the_path(build):
    work = demo_copy(build)
    on_path = scratch("ridgecard-path-")
    stand_in(on_path, "rc_edit", "path")
    where = program_dir(build)
    term, status = run_door(where, work, ["EDIT"], [on_path])
    assert status == 0, (status, term.text())
    assert ran(work) == ["rc_edit path %s 0" % os.path.realpath(work)], ran(work)


def test_missing_configuration_runs_setup(build):
    work = demo_copy(build)
    os.remove(os.path.join(work, "RIDGE-C.CFG"))
    where = program_dir(build, ["rc_setup"])
    term, status = run_door(where, work, ["LOCAL"])
    assert status == 0, (status, term.text())
    assert ran(work) == ["rc_setup beside %s 0" % os.path.realpath(work)], ran(work)
    assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG")), "no session"


def test_a_companion_that_cannot_be_started(build):
    work = demo_copy(build)
    where = program_dir(build)
    term, status = run_door(where, work, ["SETUP"])
    assert status != 0, status
    assert "rc_setup could not be started: keep it with the game." in term.text(), term.text()
    # The data editor is a program of its own: its absence is said as such.
    term, status = run_door(where, work, ["EDIT"])
    assert status != 0, status
    assert "No data editor: rc_edit: cannot be started" in term.text(), term.text()
    assert "Usage:" not in term.text(), term.text()


def test_question_mark_shows_the_help(build):
    work = demo_copy(build)
    where = program_dir(build)
    term, status = run_door(where, work, ["?"])
    assert "Usage:  ridge-c [LOCAL] [FOSSIL] [SPLIT] [ALIAS]" in term.text(), term.text()
    assert ran(work) == []


if __name__ == "__main__":
    run([test_setup_beside_the_program_comes_first,
         test_edit_is_found_on_the_path,
         test_missing_configuration_runs_setup,
         test_a_companion_that_cannot_be_started,
         test_question_mark_shows_the_help])
