"""`ridge-c --maintenance`, the board's nightly event: on the first of a
month it closes the month with no caller (and a second run the same day
changes nothing); a call that reaches its own maintenance while the nightly
run works waits for it, on a board of one node or several; the run waits
for another node's maintenance in its turn, or gives up after 15 seconds;
at a sysop's terminal it prints its line and paints nothing."""

import fcntl
import os
import shutil
import subprocess
import time

from door_harness import (Terminal, config_line, demo_copy, door_sys, note_output, read_text,
                          run)
from records_layouts import faked, hands_sound, read
from stress_run import log_entries
from test_records_months import EXPECTED_CHAMPS, EXPECTED_RESULTS, february_board

# February 2026 closes on the 1st of March.
FIRST = "2026-03-01 00:05:00"
CLOSED_LINE = ("Ridgecard: nightly maintenance 03-01-2026: February closed (RIDGE-C.RES), "
               "March's decks shuffled (RIDGE-C.HND), the bulletins written\n")
MONTH_FILES = ("RIDGE-C.DAT", "RIDGE-C.CHP", "RIDGE-C.HND")


def february_in(build, multi_node):
    """The demo board (one node, logging on, the bulletins named) with the
    files February left, line 3 set for one node or several."""
    work = demo_copy(build)
    source = february_board(build)
    for name in MONTH_FILES:
        shutil.copy(os.path.join(source, name), work)
    config_line(work, 3, "Y" if multi_node else "N")
    return work


def nightly(build, work, when, timeout=60, from_elsewhere=False):
    """Runs `ridge-c --maintenance` in `work` with no terminal, to its end:
    (status, standard output, standard error). `from_elsewhere`: started in
    another directory, with `--data work`."""
    argv, cwd = [os.path.join(build, "ridge-c"), "--maintenance"], work
    if from_elsewhere:
        argv, cwd = argv + ["--data", work], os.path.dirname(work)
    done = subprocess.run(argv, cwd=cwd, env=faked(when), stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    note_output("ridge-c --maintenance", done.stderr)
    return done.returncode, done.stdout.decode("cp437"), done.stderr.decode("cp437")


def start_nightly(build, work, when):
    return subprocess.Popen([os.path.join(build, "ridge-c"), "--maintenance"], cwd=work,
                            env=faked(when), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def ended(child):
    out, err = child.communicate(timeout=60)
    note_output("ridge-c --maintenance", err)
    return child.returncode, out.decode("cp437"), err.decode("cp437")


def every_file(work):
    return {name: read(work, name) for name in sorted(os.listdir(work))}


def check_closed(work):
    """February closed once, as an unbroken month change closes it."""
    assert read(work, "RIDGE-C.RES") == EXPECTED_RESULTS
    assert read(work, "RIDGE-C.CHP") == EXPECTED_CHAMPS
    assert hands_sound(read(work, "RIDGE-C.HND"), 31)  # March's 31 days
    for name in ("RIDGE-C.DAT", "RIDGE-C.TMP"):
        assert not os.path.exists(os.path.join(work, name)), name


def test_the_first_of_a_month_is_closed_with_no_caller(build):
    for multi_node in (False, True):
        work = february_in(build, multi_node)
        old_hands = read(work, "RIDGE-C.HND")
        # The board's event runs it in its own directory, naming the game's.
        status, out, err = nightly(build, work, FIRST, from_elsewhere=True)
        assert (status, out, err) == (0, CLOSED_LINE, ""), (multi_node, status, out, err)
        check_closed(work)
        assert read(work, "RIDGE-C.HND")[:1166] != old_hands[:1166]  # shuffled anew
        # The bulletins name February's champion, and March has no player yet.
        bulletin = read_text(os.path.join(work, "RIDGE-C.BLT"))
        assert "Last Months Champion is DAVE with 31,000" in bulletin, bulletin
        assert "ALICE" not in bulletin, bulletin
        log = read_text(os.path.join(work, "RIDGE-C.LOG"))
        assert log == ("=" * 58 + "\r\nEVENT: Nightly Maintenance 00:05 03-01-2026\r\n"
                       "OUT: 00:05 Month Closed\r\n"), log

        # Later the same day: nothing to do, and not a byte changes.
        before = every_file(work)
        status, out, err = nightly(build, work, "2026-03-01 06:00:00")
        assert (status, out, err) == (
            0, "Ridgecard: nightly maintenance 03-01-2026: nothing to do: today's maintenance"
               " is done\n", ""), (multi_node, status, out, err)
        assert every_file(work) == before, multi_node


def test_at_a_terminal_it_prints_its_line_and_paints_nothing(build):
    work = february_in(build, False)
    term = Terminal([os.path.join(build, "ridge-c"), "--maintenance"], cwd=work, faketime=FIRST)
    status = term.wait_exit(timeout=30)
    assert status == 0, (status, term.raw)
    assert term.raw == CLOSED_LINE.replace("\n", "\r\n"), repr(term.raw)
    check_closed(work)


class Call:
    """A caller's call on standard input and output, who leaves at the main
    menu without playing ("7", "Y") once let go past the opening screen."""

    def __init__(self, build, work, when):
        door_sys(os.path.join(work, "DOOR.SYS"))
        self.child = subprocess.Popen([os.path.join(build, "ridge-c"), "FOSSIL"], cwd=work,
                                      env=faked(when), stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.set_blocking(self.child.stdout.fileno(), False)
        self.seen = b""
        self.going = False
        self.ended_at = None

    def pump(self):
        try:
            data = self.child.stdout.read()
        except BlockingIOError:
            data = None
        if data:
            self.seen += data
            if self.going:
                self.keys()
        if self.ended_at is None and self.child.poll() is not None:
            self.ended_at = time.monotonic()

    def keys(self):
        try:
            self.child.stdin.write(b" 7y")
            self.child.stdin.flush()
        except BrokenPipeError:
            pass

    def go(self):
        self.going = True
        self.keys()

    def wait_for(self, text, timeout=30):
        end = time.time() + timeout
        while text not in self.seen and time.time() < end:
            self.pump()
            time.sleep(0.02)
        assert text in self.seen, self.seen[-300:]

    def finish(self, timeout=60):
        end = time.time() + timeout
        while self.child.poll() is None and time.time() < end:
            self.pump()
            time.sleep(0.02)
        if self.child.poll() is None:
            self.child.kill()
        status = self.child.wait()
        self.pump()
        os.set_blocking(self.child.stdout.fileno(), True)
        self.seen += self.child.stdout.read()
        note_output("ridge-c", self.child.stderr.read())
        for stream in (self.child.stdin, self.child.stdout, self.child.stderr):
            try:
                stream.close()
            except BrokenPipeError:
                pass
        return status


def test_a_call_reaching_its_maintenance_while_the_nightly_run_works_waits_for_it(build):
    for multi_node in (False, True):
        work = february_in(build, multi_node)
        old_hands = read(work, "RIDGE-C.HND")
        call = Call(build, work, "2026-03-01 00:04:50")
        call.wait_for(b"to continue")  # the call holds nothing yet
        # The nightly run's clock goes at a fifth of the real pace: the
        # second it pauses after the shuffle, with the month's files half
        # rebuilt, lasts five.
        nightly_run = start_nightly(build, work, FIRST + " x0.2")
        end = time.time() + 30
        while read(work, "RIDGE-C.HND") == old_hands and time.time() < end:
            call.pump()
            time.sleep(0.02)
        assert read(work, "RIDGE-C.HND") != old_hands, "the nightly run never shuffled"
        assert nightly_run.poll() is None, "the nightly run ended before the call could meet it"
        shuffled = read(work, "RIDGE-C.HND")
        call.go()  # on to the names in play and the maintenance
        while nightly_run.poll() is None and time.time() < end:
            call.pump()
            time.sleep(0.02)
        nightly_end = time.monotonic()
        status, out, err = ended(nightly_run)
        assert (status, out, err) == (0, CLOSED_LINE, ""), (multi_node, status, out, err)
        assert call.finish() == 0, call.seen[-300:]
        assert call.ended_at is None or call.ended_at >= nightly_end, multi_node
        # The call found the month closed and did none of it again.
        assert b"Shuffling" not in call.seen, multi_node
        check_closed(work)
        assert read(work, "RIDGE-C.HND") == shuffled, multi_node
        # The log: the nightly run's entry and the call's, each whole; the
        # stress run's reader finds the one call in it.
        log = read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")
        assert log[1] == "EVENT: Nightly Maintenance 00:05 03-01-2026", log
        assert log[2].endswith(" Month Closed"), log
        assert log[5].endswith(" Quit Before Playing"), log
        entries, faults = log_entries(work)
        assert faults == [] and [e["name"] for e in entries] == ["JOHN SMITH"], (entries, faults)


def test_another_nodes_maintenance_is_waited_for_or_given_up(build):
    # A node of a multi-node board holds the marker, as it does while it
    # works, and lets go after two seconds without having done the work:
    # the run waits, then does it itself.
    work = february_in(build, True)
    marker = os.path.join(work, "RIDGE-C.TMP")
    with open(marker, "wb") as held:
        held.write(b"Temp File For Multi-Node Maintenance.\r\n")
        held.flush()
        fcntl.lockf(held, fcntl.LOCK_EX)
        started = time.monotonic()
        child = start_nightly(build, work, FIRST)
        time.sleep(2)
        assert child.poll() is None, "the run did not wait for the marker"
        os.remove(marker)
    status, out, err = ended(child)
    assert time.monotonic() - started >= 2
    assert (status, out, err) == (0, CLOSED_LINE, ""), (status, out, err)
    check_closed(work)

    # A marker held on: after 15 seconds of its clock (here ten times the
    # real pace) the run gives up, nothing written but the log's entry.
    work = february_in(build, True)
    before = every_file(work)  # (a close of the marker here would let go of its lock)
    with open(os.path.join(work, "RIDGE-C.TMP"), "wb") as held:
        held.write(b"Temp File For Multi-Node Maintenance.\r\n")
        held.flush()
        fcntl.lockf(held, fcntl.LOCK_EX)
        status, out, err = nightly(build, work, FIRST + " x10")
    assert (status, out) == (75, ""), (status, out, err)
    assert err == ("Ridgecard: nightly maintenance 03-01-2026: another node's maintenance held"
                   " RIDGE-C.TMP for 15 seconds: nothing done; run this again later\n"), err
    after = every_file(work)
    assert after.pop("RIDGE-C.TMP") == b"Temp File For Multi-Node Maintenance.\r\n"
    log = after.pop("RIDGE-C.LOG").decode("cp437").split("\r\n")
    assert log[1] == "EVENT: Nightly Maintenance 00:05 03-01-2026", log
    assert log[2].endswith(" Maintenance Wait Abandoned"), log
    assert after == before


if __name__ == "__main__":
    run([test_the_first_of_a_month_is_closed_with_no_caller,
         test_at_a_terminal_it_prints_its_line_and_paints_nothing,
         test_a_call_reaching_its_maintenance_while_the_nightly_run_works_waits_for_it,
         test_another_nodes_maintenance_is_waited_for_or_given_up])
