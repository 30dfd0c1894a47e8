"""Links planted beside the files the programs rewrite whole, at every name
that anyone could foresee for a temporary copy (the file's name plus ".new",
and plus ".new" and the node number), each pointing at a file of its own
outside the board: rc_setup saving the configuration and creating the node
table, then a call that closes the month and writes the bulletins into a
shared text directory, leave every file the links point at as it was, and
every file of the board a regular file of its own, with the mode, owner and
group that the file it replaced had."""

import atexit
import os
import shutil
import stat
import subprocess
import tempfile
import time

from door_harness import Terminal, config_line, demo_copy, door_sys, note_output, read_text, run
from records_layouts import champs, faked, hands_file, hands_sound, player, read, write

NODE = "3"
WHEN = "1994-12-01 10:00:00"  # the first call of December closes November

# Every file the two programs rewrite whole; the bulletins in a directory of
# their own, as a board's shared text directory.
SETUP_FILES = ["RIDGE-C.CFG", "DOORINFO.DAT"]
GAME_FILES = ["RIDGE-C.HND", "RIDGE-C.CHP", "RIDGE-C.RES", "text/RIDGE.TXT", "text/RIDGE.ANS"]
# The names the temporary copies were once written under.
FORESEEABLE = [".new", ".new" + NODE, ".new1"]

# What each replaced file was before: mode, owner and group (a board's
# account and group, which root may give).
KEPT = {"RIDGE-C.CFG": (0o640, 4321, 4322), "RIDGE-C.CHP": (0o660, 0, 4322),
        "RIDGE-C.HND": (0o604, 4321, 0), "RIDGE-C.RES": (0o600, 0, 0),
        "text/RIDGE.TXT": (0o640, 4321, 4322), "text/RIDGE.ANS": (0o644, 0, 4322)}


def plant_links(work, names):
    """A link at every foreseeable temporary name of `names`, each to a
    sentinel file of its own outside `work`; {link: (sentinel, its bytes)}."""
    outside = tempfile.mkdtemp(prefix="ridgecard-sentinels-")
    atexit.register(shutil.rmtree, outside, True)
    links = {}
    for name in names:
        for suffix in FORESEEABLE:
            sentinel = os.path.join(outside, name.replace("/", "_") + suffix)
            data = ("the sentinel behind %s%s\n" % (name, suffix)).encode()
            with open(sentinel, "wb") as f:
                f.write(data)
            os.symlink(sentinel, os.path.join(work, name + suffix))
            links[name + suffix] = (sentinel, data)
    return links


def take_over(work, name, mode, uid, gid):
    path = os.path.join(work, name)
    os.chown(path, uid, gid)
    os.chmod(path, mode)


def check_sentinels(work, links):
    for link, (sentinel, data) in links.items():
        with open(sentinel, "rb") as f:
            assert f.read() == data, "written through the link at %s" % link
        assert os.readlink(os.path.join(work, link)) == sentinel, link


def check_board_files(work, names, links):
    for name in names:
        st = os.lstat(os.path.join(work, name))
        assert stat.S_ISREG(st.st_mode), "%s is no regular file: %o" % (name, st.st_mode)
        assert st.st_nlink == 1, name
        if name in KEPT:
            mode, uid, gid = KEPT[name]
            assert (stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid) == (mode, uid, gid), \
                (name, oct(st.st_mode), st.st_uid, st.st_gid)
    # Nothing else is left beside them: no temporary copy.
    for directory in {os.path.dirname(n) for n in names}:
        for entry in os.listdir(os.path.join(work, directory)):
            name = os.path.join(directory, entry) if directory else entry
            assert name in names or name in links or name in ("RIDGE-C.SLB", "RIDGE-C.ANS",
                                                                "RIDGE-C.ASC", "RIDGE-C.DAT",
                                                                "RIDGE-C.LOG", "RIDGE-C.LCK", "DOOR.SYS",
                                                                "text"), \
                "left behind: %s" % name


def save_with_rc_setup(build, work):
    """rc_setup creates the node table from field 11 and saves the form."""
    term = Terminal([os.path.join(build, "rc_setup")], cwd=work)
    term.wait_for("BBS name:")
    term.send("\x1b[B" * 10)  # down to field 11, the directory of the node table
    term.send("\r")
    term.wait_for("There is no DOORINFO.DAT here.")
    term.send("y")
    term.wait_for("Node table DOORINFO.DAT")
    term.wait_for("001")
    term.pump(0.3)
    term.send("\x1b")      # out of the node table
    term.pump(0.5)
    term.send("\x1b[B")    # field 11 is left
    term.send("\x1b")
    term.wait_for("Save the configuration?")
    term.send("y")
    status = term.wait_exit()
    assert status == 0, (status, term.text())


def call_dropped_at_the_menu(build, work):
    """A call on standard input and output that reaches the main menu and
    hangs up there: its records and the bulletins are written."""
    door_sys(os.path.join(work, "DOOR.SYS"))
    child = subprocess.Popen([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work,
                             env=dict(faked(WHEN), RIDGECARD_NODE=NODE),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    seen = b""
    os.set_blocking(child.stdout.fileno(), False)
    end = time.time() + 30
    while b"Your choice:" not in seen and child.poll() is None and time.time() < end:
        try:
            data = child.stdout.read()
        except BlockingIOError:
            data = None
        if data:
            seen += data
            if b"to continue" in seen:  # a key for every pause from the first on
                child.stdin.write(b" ")
                child.stdin.flush()
        time.sleep(0.05)
    assert b"Your choice:" in seen, seen[-500:]
    child.stdin.close()  # the caller hangs up
    try:
        child.wait(timeout=15)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    note_output("ridge-c", child.stderr.read())
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[-2].endswith(" Carrier Dropped"), log[-4:]


def test_links_at_temporary_names_are_never_followed_and_replaced_files_keep_their_mode(build):
    work = demo_copy(build)
    os.remove(os.path.join(work, "DOORINFO.DAT"))  # rc_setup creates it
    os.mkdir(os.path.join(work, "text"))
    config_line(work, 3, "Y")  # several nodes
    config_line(work, 7, "text/RIDGE.TXT")
    config_line(work, 8, "text/RIDGE.ANS")
    config_line(work, 10, "RIDGECARD_NODE")
    config_line(work, 11, "")  # the node table in the game directory
    take_over(work, "RIDGE-C.CFG", *KEPT["RIDGE-C.CFG"])
    links = plant_links(work, SETUP_FILES + GAME_FILES)

    save_with_rc_setup(build, work)
    check_sentinels(work, links)
    check_board_files(work, SETUP_FILES, links)
    assert read_text(os.path.join(work, "RIDGE-C.CFG")).split("\r\n")[6] == "text/RIDGE.TXT"
    assert os.path.getsize(os.path.join(work, "DOORINFO.DAT")) == 11500
    # A file that replaces none gets the mode a plain create gives.
    umask = os.umask(0)
    os.umask(umask)
    assert stat.S_IMODE(os.stat(os.path.join(work, "DOORINFO.DAT")).st_mode) == 0o666 & ~umask

    # November to close: Gina its champion.
    write(work, "RIDGE-C.DAT", player("GINA", {2: 7000}, 1, 2, days_done={2}))
    write(work, "RIDGE-C.CHP", champs(last_date="11-01-1994", last_maint_day=30,
                                      day_champs={2: (1, "GINA", 7000)}))
    write(work, "RIDGE-C.HND", hands_file(30, seed=4))
    write(work, "RIDGE-C.RES", b"")
    write(work, "text/RIDGE.TXT", b"yesterday's\r\n")
    write(work, "text/RIDGE.ANS", b"yesterday's\r\n")
    for name in GAME_FILES:
        take_over(work, name, *KEPT[name])

    call_dropped_at_the_menu(build, work)
    check_sentinels(work, links)
    check_board_files(work, SETUP_FILES + GAME_FILES, links)
    assert hands_sound(read(work, "RIDGE-C.HND"), 31)
    assert read(work, "RIDGE-C.RES")[:4] == b"GINA"
    assert "GINA" in read_text(os.path.join(work, "text/RIDGE.TXT"))
    assert read(work, "text/RIDGE.ANS").startswith(b"\x1b[2J")


if __name__ == "__main__":
    run([test_links_at_temporary_names_are_never_followed_and_replaced_files_keep_their_mode])
