"""rc_setup on the sysop's terminal: a new configuration typed in and saved,
the old file kept when the sysop leaves without saving, and a terminal too
small for the form told so without a file touched."""

import atexit
import os
import shutil
import tempfile

import pexpect

from door_harness import Terminal, read_text, run


def work_dir(build):
    work = tempfile.mkdtemp(prefix="ridgecard-setup-")
    atexit.register(shutil.rmtree, work, True)
    shutil.copy(os.path.join(build, "RIDGE-C.SLB"), work)
    return work


def test_a_new_configuration_is_saved(build):
    work = work_dir(build)
    term = Terminal([os.path.join(build, "rc_setup")], cwd=work)
    term.wait_for("Configuration File Not Found, Editing New File")
    term.wait_for("BBS name:")  # the help of field 1, after the notice
    term.send("My BBS\r")
    term.wait_for("Sysop")
    term.send("\x1b")
    term.wait_for("Save the configuration?")
    term.send("y")
    status = term.wait_exit()
    assert status == 0, (status, term.text())
    assert read_text(os.path.join(work, "RIDGE-C.CFG")) == \
        "My BBS\r\n\r\n\r\nNOLOG\r\n" + "\r\n" * 10
    assert not os.path.exists(os.path.join(work, "RIDGE-C.CFG.new"))


def test_leaving_without_saving_keeps_the_old_file(build):
    work = work_dir(build)
    old = "Old BBS\r\nJo\r\nN\r\nLOG\r\n" + "\r\n" * 10
    with open(os.path.join(work, "RIDGE-C.CFG"), "w", newline="") as f:
        f.write(old)
    term = Terminal([os.path.join(build, "rc_setup")], cwd=work)
    term.wait_for("Old BBS")
    term.send("New")
    term.wait_for("New BBS")
    term.send("\x1b")
    term.wait_for("Save the configuration?")
    term.send("n")
    status = term.wait_exit()
    assert status == 0, (status, term.text())
    assert read_text(os.path.join(work, "RIDGE-C.CFG")) == old


def test_a_small_terminal_is_told_and_nothing_is_touched(build):
    work = work_dir(build)
    child = pexpect.spawn(os.path.join(build, "rc_setup"), [], cwd=work,
                          env=dict(os.environ, TERM="xterm"), dimensions=(24, 80),
                          encoding="utf-8", codec_errors="replace")
    out = child.read()  # everything up to the end
    child.close()
    assert child.exitstatus == 1, (child.exitstatus, out)
    assert "rc_setup needs a terminal of at least 80 columns and 25 lines." in out, out
    assert sorted(os.listdir(work)) == ["RIDGE-C.SLB"]


if __name__ == "__main__":
    run([test_a_new_configuration_is_saved,
         test_leaving_without_saving_keeps_the_old_file,
         test_a_small_terminal_is_told_and_nothing_is_touched])
