"""One name in play on one node at a time, with the real program: a second
call of a name in play elsewhere is told so and goes back to the board
without touching the records (on a multi-node board and on one that runs
two copies without MultiNode), other names play meanwhile, and a node
killed with SIGKILL leaves its name free. A month's player file that is
full turns a new player away with a message and a log line."""

import os
import stat
import signal
import time

from door_harness import (CallerLine, Terminal, config_line, demo_copy, door_sys, read_text,
                          run, settle)
from records_layouts import champs, player, write
from test_game import leave_from_menu, to_main_menu

START = "1994-12-25 14:02:00"
IN_PLAY = "Your name is in play on another node right now."
FULL = "This month's player file is full."


class Call:
    """One call of `name` on the board in `work`: the caller on COM1, the
    sysop on the program's own terminal (libfaketime preloaded, so that a
    kill finds the program itself)."""

    def __init__(self, build, work, name):
        door_sys(os.path.join(work, "DOOR.SYS"), name=name)
        self.caller = CallerLine()
        self.sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work,
                              env=self.caller.env(), faketime=START)

    def screens(self):
        return [self.caller, self.sysop]

    def ended(self, timeout=15.0):
        end = time.time() + timeout
        while self.sysop.child.isalive() and time.time() < end:
            settle(*self.screens(), seconds=0.1)
        return self.sysop.wait_exit()


def data_files(work):
    """Every file of the board but the log, the drop file and the sockets of
    the calls running, with its bytes."""
    files = {}
    for name in sorted(os.listdir(work)):
        if name not in ("RIDGE-C.LOG", "DOOR.SYS") and \
                not stat.S_ISSOCK(os.lstat(os.path.join(work, name)).st_mode):
            with open(os.path.join(work, name), "rb") as f:
                files[name] = f.read()
    return files


def last_entry(work):
    return read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")[-4:-1]


def test_one_name_plays_on_one_node_at_a_time(build):
    for multi_node in ("Y", "N"):
        work = demo_copy(build)
        config_line(work, 3, multi_node)
        first = Call(build, work, "John Smith")
        to_main_menu(first.caller, work, [first.sysop])

        # The same name (as the records compare names) on a second node.
        before = data_files(work)
        second = Call(build, work, "  JOHN SMITH ")
        others = second.screens() + first.screens()
        second.caller.wait_for("Press Any Key to continue", also=others)
        second.caller.send("x")
        second.caller.wait_for(IN_PLAY, also=others)
        second.sysop.wait_for(IN_PLAY, also=others)
        second.caller.send("x")  # a key ends the five seconds early
        assert second.ended() == 0, multi_node
        assert data_files(work) == before, multi_node
        entry = last_entry(work)
        assert entry[1].startswith("IN: JOHN SMITH 14:0"), entry
        assert entry[2].endswith(" Name In Play On Another Node"), entry

        # Another name plays meanwhile.
        other = Call(build, work, "Mary Jones")
        to_main_menu(other.caller, work, [other.sysop] + first.screens())
        leave_from_menu(other.caller, other.sysop)
        assert other.ended() == 0
        assert last_entry(work)[2].endswith(" Quit Before Playing"), last_entry(work)

        # The first node dies: its name is free at once.
        os.kill(first.sysop.child.pid, signal.SIGKILL)
        end = time.time() + 10
        while first.sysop.child.isalive() and time.time() < end:
            time.sleep(0.05)
        assert not first.sysop.child.isalive()
        again = Call(build, work, "JOHN SMITH")
        to_main_menu(again.caller, work, [again.sysop])
        assert IN_PLAY not in again.caller.text()
        leave_from_menu(again.caller, again.sysop)
        assert again.ended() == 0
        entry = last_entry(work)
        assert entry[1].startswith("IN: JOHN SMITH"), entry
        assert entry[2].endswith(" Quit Before Playing"), entry


def test_a_full_player_file_turns_a_new_player_away(build):
    work = demo_copy(build)
    write(work, "RIDGE-C.CHP", champs(last_date="12-01-1994", all_date="12-01-1994",
                                      last_maint_day=25))
    write(work, "RIDGE-C.DAT", player("SOMEONE", {1: 100}, days_played=1, days_done=(1,),
                                      last_visit="12-01-1994") * 65535)
    call = Call(build, work, "New Player")
    to_main_menu(call.caller, work, [call.sysop])
    before = data_files(work)
    call.caller.send("1")  # play
    call.caller.wait_for(FULL, also=[call.sysop])
    call.sysop.wait_for(FULL, also=[call.caller])
    call.caller.send("x")
    assert call.ended() == 0
    assert data_files(work) == before
    entry = last_entry(work)
    assert entry[1].startswith("IN: NEW PLAYER"), entry
    assert entry[2].endswith(" Player File Full"), entry
    # The sysop's terminal (the program's standard error) is told as well.
    assert "RIDGE-C.DAT: the month's player file is full (65535 players)" in call.sysop.raw, \
        call.sysop.raw[-400:]


if __name__ == "__main__":
    run([test_one_name_plays_on_one_node_at_a_time,
         test_a_full_player_file_turns_a_new_player_away])
