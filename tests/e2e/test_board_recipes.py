"""Mystic BBS's and ENiGMA's recipes without the boards: the guide's command
line for each, run the way the board runs a door (its specifiers filled in,
its start-up directory, the caller's pseudo-terminal as standard input and
output) with the drop file as the board writes it. Mystic 1.10 on Linux
writes DOOR.SYS for its menu command DG, with line ends of its own system,
in the node's temporary directory, and starts the door in its own
directory; ENiGMA's abracadabra module writes DOOR.SYS in drop/node<N>/ and
starts the door in the `cwd` of its configuration. Mystic's D3 door32.sys
names the node's terminal, descriptor 0, as a telnet socket: the call cannot
start, as the guide says."""

import os
import re
import subprocess
import tempfile
import time

from door_harness import config_line, demo_copy, faked_clock, read_text, run
from test_game import GlyphCaller

START = "1994-12-25 14:02:00"
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GUIDE = os.path.join(SOURCE, "docs", "sysop.md")
GAME_DIR = "/srv/ridgecard"  # the game directory the guide's recipes name


def guide_text():
    with open(GUIDE, encoding="utf-8") as f:
        return f.read()


def recipe(title):
    """The guide's section "Recipe: `title`"."""
    found = re.search(r"^## \d+\. Recipe: %s\n(.*?)^## " % re.escape(title), guide_text(),
                      re.M | re.S)
    assert found, "no recipe for %s in the guide" % title
    return found.group(1)


def mystic_command():
    """The data of the guide's DG menu item."""
    found = re.search(r"\| Data \| `([^`]*)` \|", recipe("Mystic BBS"))
    assert found, "no Data line for Mystic's menu item in the guide"
    return found.group(1)


def enigma_command():
    """`cmd` and `args` of the guide's abracadabra entry."""
    text = recipe("ENiGMA\u00bd")
    cmd = re.search(r"^\s+cmd: (\S+)$", text, re.M)
    args = re.search(r"^\s+args: \[(.*)\]$", text, re.M)
    cwd = re.search(r"^\s+cwd: (\S+)$", text, re.M)
    assert cmd and args and cwd, "no abracadabra entry in the guide"
    assert cwd.group(1) == GAME_DIR, cwd.group(1)
    return [cmd.group(1)] + re.findall(r'"([^"]*)"', args.group(1))


def mystic_door_sys(path, node, name="Alice Example", handle="Alice", minutes=50):
    """A DOOR.SYS of 52 lines as Mystic 1.10 writes it for a remote caller on
    Linux (LF line ends)."""
    lines = ["COM1:", "38400", "8", str(node), "38400", "Y", "N", "Y", "Y", name, "Loopback",
             "555-0100", "555-0100", "ALICEPW", "20", "3", "12/24/94", str(minutes * 60),
             str(minutes), "GR", "24", "N", "", "", "", "1", "", "0", "0", "0", "1000",
             "1866613", "/mystic/data/", "/mystic/msgs/", "Sam Sysop", handle, "00:00", "Y",
             "N", "Y", "3", "0", "00/00/00", "14:02", "14:02", "32768", "0", "0", "0", "", "0",
             "0"]
    assert len(lines) == 52
    with open(path, "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("cp437"))


def mystic_door32_sys(path, node, name="Alice Example", handle="Alice", minutes=50):
    """door32.sys as Mystic 1.10 writes it on Linux: telnet, descriptor 0."""
    lines = ["2", "0", "38400", "Mystic 1.10 A38", "1", name, handle, "20", str(minutes), "1",
             str(node)]
    with open(path, "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("cp437"))


def enigma_door_sys(path, node, name="Alice Example", alias="alice"):
    """A DOOR.SYS of 52 lines as ENiGMA's dropfile.js writes it (CR LF)."""
    lines = ["COM1:", "57600", "8", str(node), "57600", "Y", "Y", "Y", "Y", name, "Anywhere",
             "123-456-7890", "123-456-7890", "NOPE", "30", "4", "12/25/94", "15360", "256", "GR",
             "25", "N", "1,2,3,4,5,6,7", "1", "01/01/99", "7", "Z", "0", "0", "0", "999999",
             "01/01/80", "X:\\MAIN\\", "X:\\GEN\\", "sysop", alias, "00:05", "Y", "Y", "Y", "7",
             "256", "07/07/90", "02:02", "02:02", "9999", "0", "0", "0", "None", "0", "0"]
    assert len(lines) == 52
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))


def fill_in(argv, build, work, values):
    """The board's specifiers filled in; the guide's program and game
    directory are the built ones and the test's."""
    out = []
    for word in argv:
        word = word.replace("/usr/bin/ridge-c", os.path.join(build, "ridge-c"))
        word = word.replace(GAME_DIR, work)
        for specifier, value in values.items():
            word = word.replace(specifier, value)
        out.append(word)
    return out


def start(argv, cwd):
    """The door on the caller's pseudo-terminal; standard error kept."""
    caller = GlyphCaller()
    errors = tempfile.TemporaryFile()
    door = subprocess.Popen(argv, cwd=cwd, env=dict(os.environ, **faked_clock(START)),
                            stdin=caller.slave, stdout=caller.slave, stderr=errors,
                            start_new_session=True)
    return caller, door, errors


def finish(caller, door, errors, timeout=15):
    end = time.time() + timeout
    while door.poll() is None and time.time() < end:
        caller.pump(0.1)
    assert door.poll() is not None, "the door did not end:\n" + caller.text()
    errors.seek(0)
    return door.returncode, errors.read().decode("utf-8", "replace")


def enter_and_leave(caller):
    caller.wait_for("Press Any Key to continue")
    caller.send("x")
    caller.wait_for("press S to skip")
    time.sleep(0.3)
    caller.pump(0.1)
    caller.send("s")
    caller.wait_for("Your choice:")
    caller.send("7")
    caller.wait_for("Leave without playing today?")
    caller.send("y")


def board_call(build, board, node):
    """A call of `node` through `board`'s recipe: the caller goes in and
    leaves from the game's menu. Returns the game directory."""
    work = demo_copy(build)
    config_line(work, 3, "Y")
    root = tempfile.mkdtemp(prefix="ridgecard-%s-" % board)
    if board == "mystic":
        temp = os.path.join(root, "temp%d" % node)
        os.makedirs(temp)
        mystic_door_sys(os.path.join(temp, "DOOR.SYS"), node)
        argv = fill_in(mystic_command().split(" "), build, work,
                       {"%P": temp + "/", "%3": str(node)})
        cwd = root  # Mystic's own directory
    else:
        drop = os.path.join(root, "drop", "node%d" % node)
        os.makedirs(drop)
        enigma_door_sys(os.path.join(drop, "DOOR.SYS"), node)
        argv = fill_in(enigma_command(), build, work,
                       {"{dropFilePath}": os.path.join(drop, "DOOR.SYS"), "{node}": str(node)})
        cwd = work
    caller, door, errors = start(argv, cwd)
    enter_and_leave(caller)
    status, said = finish(caller, door, errors)
    assert status == 0, (board, status, said, caller.text())
    assert said == "", (board, said)
    return work


def test_the_mystic_and_enigma_recipes_call_through_their_drop_files(build):
    for board, node, speed in (("mystic", 3, "38400"), ("enigma", 2, "57600")):
        work = board_call(build, board, node)
        lines = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
        assert lines[1] == "IN: ALICE EXAMPLE 14:02 12-25-1994 %s Color" % speed, (board, lines)
        assert lines[2].startswith("OUT: 14:") and lines[2].endswith("Quit Before Playing"), \
            (board, lines)


def test_mystics_door32_of_linux_cannot_start_a_call(build):
    """What the guide says of D3: descriptor 0, the node's terminal, is no
    socket."""
    work = demo_copy(build)
    root = tempfile.mkdtemp(prefix="ridgecard-mystic-")
    temp = os.path.join(root, "temp1")
    os.makedirs(temp)
    mystic_door32_sys(os.path.join(temp, "door32.sys"), 1)
    argv = fill_in(mystic_command().replace("DOOR.SYS", "door32.sys").split(" "), build, work,
                   {"%P": temp + "/", "%3": "1"})
    caller, door, errors = start(argv, root)
    status, said = finish(caller, door, errors)
    assert status == 1, (status, said)
    told = "Ridgecard: cannot start: the line's descriptor 0 is not a socket"
    assert said.strip() == told, said
    assert "`%s`" % told in recipe("Mystic BBS"), "the guide names another refusal"


if __name__ == "__main__":
    run([test_the_mystic_and_enigma_recipes_call_through_their_drop_files,
         test_mystics_door32_of_linux_cannot_start_a_call])
