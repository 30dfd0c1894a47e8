"""A caller whose terminal speaks UTF-8 ("UTF8" on the command line), on a
modem line: every byte the door sends must decode as UTF-8, the screens show
the card suits and the box lines as a PC terminal would, and what the caller
types in UTF-8 arrives as the PC's characters, one key per character."""

import os
import time

from door_harness import CallerLine, Terminal, demo_copy, door_sys, read_text, run, settle
from test_game import CONTROLS, CURSOR_LEFT, CURSOR_RIGHT, SUITS, Player, utf8_form

START = "1994-12-25 14:02:00"


def wait_until(check, what, screens, timeout=10.0):
    end = time.time() + timeout
    while not check():
        if time.time() > end:
            raise AssertionError("%s; the caller shows:\n%s" % (what, screens[0].text()))
        settle(*screens, seconds=0.05)


def test_a_utf8_caller_sees_the_board_and_types_in_utf8(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    caller = CallerLine(encoding="utf-8")
    sysop = Terminal([os.path.join(build, "ridge-c"), "utf8"], cwd=work, env=caller.env(),
                     faketime=START)
    both = [caller, sysop]

    # The opening screen: its frame and its suits.
    caller.wait_for("* Press Any Key to continue *", also=[sysop])
    assert caller.row(1)[3:8] == "\u2554\u2550\u2550\u2550\u2550", caller.row(1)
    assert caller.row(2)[5:8] == "\u2665 \u2660", caller.row(2)
    caller.send("x")

    # The title screen file comes with its glyphs in UTF-8 and its escape
    # sequences as they are (the end-of-file mark and the first clear are
    # not sent).
    with open(os.path.join(work, "RIDGE-C.ANS"), "rb") as f:
        title = f.read()[:-1].replace(b"\x1b[2J", b"", 1)
    wait_until(lambda: utf8_form(title) in caller.raw, "the title screen never came whole in UTF-8",
               both, timeout=15)
    caller.send("x")
    caller.wait_for("Your choice:", also=[sysop])
    assert caller.row(9)[49:56] == "\u250c\u2500\u2500\u2500\u2500\u2500\u2510", caller.row(9)
    assert caller.row(11)[49:56] == "\u2502  \u2665  \u2502", caller.row(11)

    # One character in two writes is one key: the help's "more" prompt
    # shows the second page, not the third.
    caller.send("6")
    caller.wait_for("Any key for more", also=[sysop])
    assert "The Game" in caller.text(), caller.text()
    caller.send(b"\xc3")
    settle(*both, seconds=0.3)
    caller.send(b"\xa9")
    caller.wait_for("The Keys", also=[sysop])
    settle(*both, seconds=1.0)
    assert "The Keys" in caller.text() and "Scoring" not in caller.text(), caller.text()
    caller.send("a")
    caller.wait_for("Your choice:", also=[sysop])

    # "1" beside a character of three bytes that the menu does not take.
    caller.send("\u25501")
    player = Player(caller, [sysop], left=CURSOR_LEFT, right=CURSOR_RIGHT)
    player.wait_for_board()
    player.move(6)  # the cursor keys still work
    settle(*both, seconds=0.5)
    assert caller.row(1)[1] == SUITS[0] and caller.row(1)[3] == SUITS[3], caller.row(1)
    assert caller.row(2)[1:3] == "\u2554\u2550" and caller.row(2)[30] == "\u2557", caller.row(2)
    assert caller.row(5)[1:31] == "\u255f" + "\u2500" * 28 + "\u2562", caller.row(5)
    assert caller.row(19)[50:55] == "\u2592\u2591\u2592\u2591\u2592", caller.row(19)
    suits = {c for line in caller.screen.display for c in line if c in SUITS}
    assert len(suits) > 1, caller.text()
    # The caller sees the board as the sysop does.
    for n in range(1, 23):
        assert caller.row(n) == sysop.row(n), (n, caller.row(n), sysop.row(n))

    caller.send("D")
    caller.wait_for("hand(s) left to play", also=[sysop])
    caller.send("Q")
    caller.wait_for("standings before you go?", also=[sysop])
    caller.send("N")
    end = time.time() + 15
    while sysop.child.isalive() and time.time() < end:
        settle(*both, seconds=0.1)
    assert sysop.wait_exit() == 0
    settle(caller, seconds=0.3)

    caller.raw.decode("utf-8")  # strict: no byte of the code page is left
    controls = {b for b in caller.raw if b < 32 or b == 127}
    assert controls <= CONTROLS, sorted(controls)
    log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
    assert log[1] == "IN: JOHN SMITH 14:02 12-25-1994 2400 Color", log
    assert log[2].endswith(" Normal Exit"), log


def test_without_the_word_the_caller_gets_the_pc_bytes(build):
    work = demo_copy(build)
    door_sys(os.path.join(work, "DOOR.SYS"))
    caller = CallerLine()
    sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work, env=caller.env(),
                     faketime=START)
    caller.wait_for("* Press Any Key to continue *", also=[sysop])
    settle(caller, sysop)
    assert b"\xc9\xcd\xcd" in caller.raw and b"\x03 \x06" in caller.raw, caller.raw[:200]
    caller.hang_up()
    assert sysop.wait_exit() == 0


if __name__ == "__main__":
    run([test_a_utf8_caller_sees_the_board_and_types_in_utf8,
         test_without_the_word_the_caller_gets_the_pc_bytes])
