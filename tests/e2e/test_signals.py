"""The signals that stop a program (a board's or init's SIGTERM, SIGINT,
SIGQUIT) in the middle of a hand: the call ends as a dropped line does, the
hand's score is kept, the log has its OUT line and the exit status is a
dropped line's. A second signal while the call closes changes nothing."""

import os
import signal
import time

from door_harness import Terminal, demo_copy, run, settle
from test_game import Player, assert_one_hand_saved, log_lines, remote_call, to_main_menu

WHEN = "1994-12-25 14:02:00"


def mid_hand(player, screens):
    """Plays a card or two of the first hand."""
    player.wait_for_board()
    player.play_hand(most_cards=2)
    assert player.cards > 0, "no card was ever playable:\n" + player.screen.text()
    settle(*screens, seconds=0.3)


def stopped(sysop, others, first, again=()):
    """Sends the signal `first`, then the signals `again` over and over until
    the program has ended (so that they come while it closes); its exit
    status (None when a signal ended it)."""
    os.kill(sysop.child.pid, first)
    end = time.time() + 15
    while sysop.child.isalive() and time.time() < end:
        for sig in again:
            try:
                os.kill(sysop.child.pid, sig)
            except ProcessLookupError:
                break
        settle(sysop, *others, seconds=0.05)
    status = sysop.wait_exit()
    assert sysop.child.signalstatus is None, \
        "ended by signal %s:\n%s" % (sysop.child.signalstatus, sysop.text())
    return status


def test_a_stop_signal_mid_hand_on_a_remote_call_keeps_the_hand(build):
    cases = [
        ("SIGTERM", signal.SIGTERM, ()),
        ("SIGINT", signal.SIGINT, ()),
        ("SIGQUIT, then SIGTERM and SIGINT while it closes", signal.SIGQUIT,
         (signal.SIGTERM, signal.SIGINT)),
    ]
    for what, first, again in cases:
        work = demo_copy(build)
        caller, sysop = remote_call(build, work, WHEN)
        to_main_menu(caller, work, [sysop])
        caller.send("1")
        player = Player(caller, [sysop])
        mid_hand(player, [caller, sysop])
        status = stopped(sysop, [caller], first, again)
        assert status == 0, (what, status)
        log = log_lines(work)
        assert log[1] == "IN: JOHN SMITH 14:02 12-25-1994 2400 Color", (what, log)
        assert log[2].startswith("OUT: 14:0") and log[2].endswith(" Carrier Dropped"), \
            (what, log)
        assert log[3:] == [""], (what, log)
        assert_one_hand_saved(work, player)
        assert not os.path.exists(os.path.join(work, "RIDGE-C.ERR")), what


def test_sigterm_mid_hand_on_a_local_call_keeps_the_hand(build):
    work = demo_copy(build)
    term = Terminal([os.path.join(build, "ridge-c"), "LOCAL"], cwd=work, faketime=WHEN)
    to_main_menu(term, work)
    term.send("1")
    player = Player(term)
    mid_hand(player, [term])
    status = stopped(term, [], signal.SIGTERM)
    assert status == 0, status
    log = log_lines(work)
    assert log[1].startswith("IN: DEMO SYSOP 14:02 12-25-1994 Local"), log
    assert log[2].startswith("OUT: 14:0") and log[2].endswith(" Carrier Dropped"), log
    assert_one_hand_saved(work, player)


if __name__ == "__main__":
    run([test_a_stop_signal_mid_hand_on_a_remote_call_keeps_the_hand,
         test_sigterm_mid_hand_on_a_local_call_keeps_the_hand])
