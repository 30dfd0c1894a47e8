"""What the command line asks of ridge-c before any call: --help, -h and
--version answer on standard output in any directory, with or without a
terminal; "?" keeps the help of the local screen; EDIT without a data
editor says so."""

import os
import shutil
import subprocess
import tempfile

from door_harness import Terminal, demo_copy, note_output, run


def empty_directory():
    return tempfile.mkdtemp(prefix="ridgecard-empty-")


def without_terminal(build, work, words, merged=False, env=None):
    """The program run as `ridge-c WORDS 2>&1 | cat` would (or with standard
    error apart); its status and output."""
    done = subprocess.run([os.path.join(build, "ridge-c")] + words, cwd=work,
                          env=dict(os.environ, **(env or {})),
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT if merged else subprocess.PIPE, timeout=20)
    err = note_output("ridge-c", done.stderr.decode("utf-8", "replace")) if done.stderr else ""
    return done.returncode, done.stdout.decode("utf-8", "replace"), err


def test_help_and_version_anywhere_with_or_without_a_terminal(build):
    empty, board = empty_directory(), demo_copy(build)
    try:
        for work in (empty, board):
            before = sorted(os.listdir(work))
            for words, starts in ((["--help"], "Usage: ridge-c "), (["-h"], "Usage: ridge-c "),
                                  (["--version"], "ridge-c (Ridgecard) ")):
                for merged in (False, True):
                    status, out, err = without_terminal(build, work, words, merged)
                    assert (status, err) == (0, ""), (work, words, status, err)
                    assert out.startswith(starts), (work, words, out)
                    if words != ["--version"]:
                        assert "  FOSSIL " in out and "ridge-c(6)" in out, out
                term = Terminal([os.path.join(build, "ridge-c")] + words, cwd=work)
                assert term.wait_exit() == 0, (work, words, term.raw)
                assert starts in term.raw and "\x1b[?1049h" not in term.raw, (words, term.raw)
            # Nothing was started or written: no rc_setup in the empty one.
            assert sorted(os.listdir(work)) == before, (work, os.listdir(work))
    finally:
        shutil.rmtree(empty, True)


def test_a_question_mark_shows_the_help_on_the_local_screen(build):
    work = demo_copy(build)
    status, out, _ = without_terminal(build, work, ["?"])
    assert (status, out) == (1, ""), (status, out)
    term = Terminal([os.path.join(build, "ridge-c"), "?"], cwd=work)
    assert term.wait_exit() == 1
    assert "Usage:  ridge-c [LOCAL]" in term.raw, term.raw[-800:]


def test_edit_without_a_data_editor_says_so(build):
    work = demo_copy(build)
    env = {"PATH": "/usr/bin:/bin"}  # no rc_edit there, nor beside ridge-c
    term = Terminal([os.path.join(build, "ridge-c"), "EDIT"], cwd=work, env=env)
    assert term.wait_exit() == 1
    said = "No data editor: rc_edit: cannot be started: No such file or directory"
    back = term.raw.rfind("\x1b[?1049l")
    assert back >= 0 and said in term.raw[back:], term.raw[-800:]  # the local screen's text
    assert "Ridgecard: no data editor: rc_edit: cannot be started" in term.raw[back:]
    assert "Usage:" not in term.raw, "not the command line help"
    status, _, err = without_terminal(build, work, ["EDIT"], env=env)
    assert status == 1, status
    assert err == "Ridgecard: no data editor: %s\n" % said[len("No data editor: "):], err


if __name__ == "__main__":
    run([test_help_and_version_anywhere_with_or_without_a_terminal,
         test_a_question_mark_shows_the_help_on_the_local_screen,
         test_edit_without_a_data_editor_says_so])
