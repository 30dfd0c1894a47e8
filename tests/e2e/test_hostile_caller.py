"""A remote caller on a modem line who does what a line can do to a door: a
megabyte of noise at the main menu, output held with XOFF while the board is
drawn, and a hang-up while the output is held in the middle of a hand. The
door goes on answering, sends what was held once XON comes, and keeps the
score of a hand cut short."""

import os
import random

from door_harness import demo_copy, run, settle
from test_game import (Player, assert_one_hand_saved, drop_the_line, ended, log_lines,
                       remote_call, to_main_menu)

XOFF, XON = "\x13", "\x11"
WHEN = "1994-12-25 14:02:00"


def noise(size, seed=7):
    """Bytes no question of the main menu takes: control codes, broken
    escape sequences and the high half of the code page. XON and XOFF are
    left out: on a modem line they are the line's own."""
    rng = random.Random(seed)
    pool = [b for b in range(256)
            if (b < 32 or b >= 127) and b not in (0x11, 0x13, 0x0d, 0x0a)]
    out = bytearray()
    while len(out) < size:
        if rng.random() < 0.05:
            out += b"\x1b[" + bytes(rng.choice(pool) for _ in range(rng.randint(0, 6)))
        else:
            out.append(rng.choice(pool))
    return bytes(out[:size])


def test_a_megabyte_of_noise_at_the_main_menu(build):
    work = demo_copy(build)
    caller, sysop = remote_call(build, work, WHEN)
    to_main_menu(caller, work, [sysop])
    data = noise(1 << 20)
    for start in range(0, len(data), 4096):
        os.write(caller.master, data[start:start + 4096])
        caller.pump(0.001)
        sysop.pump(0.001)
    assert sysop.child.isalive(), "the door ended under the noise:\n" + sysop.text()
    settle(caller, sysop, seconds=1.5)
    caller.send("7")
    caller.wait_for("Leave without playing today?", also=[sysop])
    caller.send("y")
    assert ended(sysop, caller) == 0
    assert log_lines(work)[2].endswith(" Quit Before Playing"), log_lines(work)
    assert not os.path.exists(os.path.join(work, "RIDGE-C.ERR"))


def test_output_held_with_xoff_comes_whole_with_xon(build):
    work = demo_copy(build)
    caller, sysop = remote_call(build, work, WHEN)
    to_main_menu(caller, work, [sysop])
    caller.send(XOFF)
    settle(caller, sysop, seconds=0.3)
    before = len(caller.raw)
    caller.send("1")
    player = Player(caller, [sysop])
    # The door waits for the line to take its output (a hold longer than
    # the line's stall limit would count as a dropped line).
    settle(caller, sysop, seconds=1.5)
    held = caller.raw[before:]
    assert b"help   redraw" not in held, "the board came through XOFF: %r" % held[-200:]
    caller.send(XON)
    player.wait_for_board()
    drop_the_line(caller, sysop, work)


def test_a_hang_up_while_xoff_holds_the_output_keeps_the_hands_score(build):
    work = demo_copy(build)
    caller, sysop = remote_call(build, work, WHEN)
    to_main_menu(caller, work, [sysop])
    caller.send("1")
    player = Player(caller, [sysop])
    player.wait_for_board()
    player.play_hand(most_cards=2)
    assert player.cards > 0, "no card was ever playable:\n" + caller.text()
    caller.send(XOFF)
    caller.send("\r" * 5)  # stock cards turned while the caller's screen is held
    settle(caller, sysop, seconds=0.5)
    drop_the_line(caller, sysop, work)
    assert_one_hand_saved(work, player)


if __name__ == "__main__":
    run([test_a_megabyte_of_noise_at_the_main_menu,
         test_output_held_with_xoff_comes_whole_with_xon,
         test_a_hang_up_while_xoff_holds_the_output_keeps_the_hands_score])
