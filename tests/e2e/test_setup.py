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


def test_the_node_table_is_created_and_edited_from_field_11(build):
    work = work_dir(build)
    term = Terminal([os.path.join(build, "rc_setup")], cwd=work)
    term.wait_for("BBS name:")
    term.send("\x1b[B" * 10)  # Down to field 11, the working directory
    term.send("\r")
    term.wait_for("There is no DOORINFO.DAT here.")
    term.send("y")
    term.wait_for("Node table DOORINFO.DAT")
    term.wait_for("001")
    # The list drops keys typed ahead: one key at a time.
    term.pump(0.3)
    term.send("\x1b[B")  # node 2
    term.pump(0.3)
    term.send("\r")      # its port
    term.pump(0.3)
    term.send("2e8")      # the last position goes on: Enter takes the next value
    term.send("\x1b[A")   # Up ends the editing; the record is written
    term.wait_for("  002 \u2502 2E88")  # the port typed over "02F8"
    term.send("\x1b")
    term.pump(0.5)        # a lone Esc
    term.send("\x1b[B")   # the node table exists now: field 11 is left
    term.send("\x1b")
    term.wait_for("Save the configuration?")
    term.send("y")
    status = term.wait_exit()
    assert status == 0, (status, term.text())
    with open(os.path.join(work, "DOORINFO.DAT"), "rb") as f:
        data = f.read()
    assert len(data) == 11500
    assert data[46:52] == b"2E883 ", data[46:52]
    assert not os.path.exists(os.path.join(work, "DOORINFO.DAT.new"))
    assert os.path.exists(os.path.join(work, "RIDGE-C.CFG"))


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


def test_the_game_without_a_configuration_brings_the_form_up(build):
    work = work_dir(build)
    term = Terminal([os.path.join(build, "ridge-c"), "LOCAL"], cwd=work)
    term.wait_for("Configuration File Not Found, Editing New File")
    term.wait_for("BBS name:")
    term.send("\x1b")
    term.wait_for("Save the configuration?")
    term.send("n")
    status = term.wait_exit()
    assert status == 0, (status, term.text())
    assert not os.path.exists(os.path.join(work, "RIDGE-C.CFG"))
    assert not os.path.exists(os.path.join(work, "RIDGE-C.LOG")), "no session"


if __name__ == "__main__":
    run([test_the_game_without_a_configuration_brings_the_form_up,
         test_a_new_configuration_is_saved,
         test_leaving_without_saving_keeps_the_old_file,
         test_the_node_table_is_created_and_edited_from_field_11,
         test_a_small_terminal_is_told_and_nothing_is_touched])
