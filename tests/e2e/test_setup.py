"""rc_setup on the sysop's terminal: a new configuration typed in and saved,
the old file kept when the sysop leaves without saving, and a terminal too
small for the form told so without a file touched. Files are written only
for what the sysop changed and agreed to: a node table looked at is left as
it was, a line too long for its field is saved whole, and there is always a
way out: Esc reaches the save question, Ctrl-C ends the program."""

import atexit
import os
import shutil
import subprocess
import tempfile

import pexpect

from door_harness import Terminal, note_output, read_text, run


def work_dir(build):
    work = tempfile.mkdtemp(prefix="ridgecard-setup-")
    atexit.register(shutil.rmtree, work, True)
    shutil.copy(os.path.join(build, "RIDGE-C.SLB"), work)
    return work


def key(term, data, settle=0.3):
    """One key where the program drops keys typed ahead (the node table, the
    questions): sent once the program waits, then time for it to act."""
    term.pump(settle)
    term.send(data)
    term.pump(settle)


def write_config(work, lines):
    with open(os.path.join(work, "RIDGE-C.CFG"), "w", newline="", encoding="cp437") as f:
        f.write("".join(line + "\r\n" for line in lines))


DOWN, ESC = "\x1b[B", "\x1b"


def test_a_short_node_table_looked_at_is_left_as_it_was(build):
    work = work_dir(build)
    write_config(work, ["Old BBS", "Jo", "N", "LOG"] + [""] * 10)
    # Two records and the start of a third, as another tool may leave it.
    short = (b"03F84 " + b"/bbs/node1/".ljust(40) + b"02F83 " + b"/bbs/node2".ljust(40) +
             b"03E84 /srv/n3/")
    assert len(short) == 106
    table = os.path.join(work, "DOORINFO.DAT")
    with open(table, "wb") as f:
        f.write(short)
    os.utime(table, ns=(1_000_000_000, 1_000_000_000))
    term = Terminal([os.path.join(build, "rc_setup")], cwd=work)
    term.wait_for("Old BBS")
    term.send(DOWN * 10)  # field 11: the working directory
    term.wait_for("DOORINFO.DAT directory:")
    term.send("\r")
    term.wait_for("  004 \u2502 02E8")  # beyond the file: the defaults, shown only
    listed = term.text()
    key(term, DOWN)   # node 2, stepped through without a change
    key(term, "\r")
    for _ in range(3):
        key(term, "\r")  # port, interrupt line, directory, and round again
    key(term, ESC)    # done with the node
    key(term, ESC)    # back to the form
    key(term, ESC)    # the node table exists: Esc goes to the save question
    term.wait_for("Save the configuration?")
    key(term, "n")
    status = term.wait_exit()
    assert status == 0, (status, term.text())
    with open(table, "rb") as f:
        data = f.read()
    assert data == short, (len(data), data[:140])
    assert os.stat(table).st_mtime_ns == 1_000_000_000, "the file was written"
    assert sorted(os.listdir(work)) == ["DOORINFO.DAT", "RIDGE-C.CFG", "RIDGE-C.SLB"]
    # The record the file cuts short is shown as far as it goes.
    assert "  003 \u2502 03E8 \u2502  4  \u2502 /srv/n3/ " in listed, listed


def test_a_line_longer_than_the_screen_is_saved_whole(build):
    work = work_dir(build)
    comment = "A comment " + "that goes on " * 12 + "to its end."
    assert len(comment) > 150
    write_config(work, ["Old BBS", "Jo", "N", "LOG", "GAP", "DOOR.SYS", "", "", comment] +
                 [""] * 5)
    term = Terminal([os.path.join(build, "rc_setup")], cwd=work)
    term.wait_for("Old BBS")
    term.wait_for("A comment that goes on")
    term.send("N")  # field 1 changed: "Nld BBS"
    term.wait_for("Nld BBS")
    term.send(ESC)
    term.wait_for("Save the configuration?")
    key(term, "y")
    status = term.wait_exit()
    assert status == 0, (status, term.text())
    lines = read_text(os.path.join(work, "RIDGE-C.CFG")).split("\r\n")
    assert lines[0] == "Nld BBS", lines[0]
    assert lines[8] == comment, lines[8]


def test_esc_from_field_11_without_a_node_table_reaches_the_save_question(build):
    work = work_dir(build)
    write_config(work, ["Old BBS", "Jo", "N", "LOG"] + [""] * 10)
    with open(os.path.join(work, "RIDGE-C.CFG"), "rb") as f:
        old = f.read()
    term = Terminal([os.path.join(build, "rc_setup")], cwd=work)
    term.wait_for("Old BBS")
    term.send(DOWN * 10)
    term.wait_for("DOORINFO.DAT directory:")
    term.send("\r")
    term.wait_for("There is no DOORINFO.DAT here.")
    key(term, "n")  # not created: the field stays, emptied
    term.pump(0.3)
    assert "There is no DOORINFO.DAT here." not in term.text()
    term.send(ESC)  # asked again, and then on to the save question
    term.wait_for("There is no DOORINFO.DAT here.")
    key(term, "n")
    term.wait_for("Save the configuration?")
    key(term, "n")
    status = term.wait_exit()
    assert status == 0, (status, term.text())
    with open(os.path.join(work, "RIDGE-C.CFG"), "rb") as f:
        assert f.read() == old
    assert sorted(os.listdir(work)) == ["RIDGE-C.CFG", "RIDGE-C.SLB"]


def test_ctrl_c_ends_rc_setup_with_nothing_written(build):
    work = work_dir(build)
    write_config(work, ["Old BBS", "Jo", "N", "LOG"] + [""] * 10)
    with open(os.path.join(work, "RIDGE-C.CFG"), "rb") as f:
        old = f.read()
    term = Terminal([os.path.join(build, "rc_setup")], cwd=work)
    term.wait_for("Old BBS")
    term.send("New")
    term.send(DOWN * 10)  # field 11, changed on the way
    term.wait_for("DOORINFO.DAT directory:")
    term.send("\r")
    term.wait_for("There is no DOORINFO.DAT here.")
    key(term, "\x03")  # Ctrl-C in the question that takes only Y or N
    status = term.wait_exit()
    assert status == 130, (status, term.text())
    assert term.raw.endswith("\x1b[?1049l"), repr(term.raw[-40:])  # the terminal given back
    with open(os.path.join(work, "RIDGE-C.CFG"), "rb") as f:
        assert f.read() == old
    assert sorted(os.listdir(work)) == ["RIDGE-C.CFG", "RIDGE-C.SLB"]


def test_without_a_terminal_rc_setup_says_so(build):
    work = work_dir(build)
    done = subprocess.run([os.path.join(build, "rc_setup")], cwd=work, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=10)
    note_output("rc_setup", done.stderr)
    assert done.returncode == 1, done
    assert done.stderr == \
        b"rc_setup needs a terminal: its standard input and output are not one.\n", done.stderr
    assert done.stdout == b"", done.stdout
    assert sorted(os.listdir(work)) == ["RIDGE-C.SLB"]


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
         test_a_small_terminal_is_told_and_nothing_is_touched,
         test_a_short_node_table_looked_at_is_left_as_it_was,
         test_a_line_longer_than_the_screen_is_saved_whole,
         test_esc_from_field_11_without_a_node_table_reaches_the_save_question,
         test_ctrl_c_ends_rc_setup_with_nothing_written,
         test_without_a_terminal_rc_setup_says_so])
