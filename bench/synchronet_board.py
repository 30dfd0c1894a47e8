#!/usr/bin/python3
"""Calls through a real Synchronet board, with Ridgecard set up from the
sysop's guide ("Recipe: Synchronet") and contrib/synchronet alone: the
board's own installer adds the door from the installed install-xtrn.ini,
and telnet callers on 127.0.0.1 reach it through the board's menus.

A maintainer runs it by hand, never CI. It needs a Synchronet built from its
public source (github SynchronetBBS/sbbs) by that source's own instructions
(its BUILDING.md: `make -C src/sbbs3` in the source tree); it fetches and
builds nothing of Synchronet and reaches no network. It builds this tree's
Ridgecard for a prefix of its own in the work directory and installs it
there, so that the door runs as an install would.

The board is laid out in the work directory from the Synchronet tree (its
ctrl, text, exec with the built programs linked in, and two node
directories) and runs its terminal server alone, telnet only, on a free
port of 127.0.0.1: the FTP, mail, web and services servers, RLogin, SSH
and the timed events are off, and the board is stopped by its process id
at the end. Three users are made for it with the board's makeuser: Alice
and Bob, and Carol, whose security level gives her two minutes a call. The
game directory is xtrn/ridgecard of the board, its RIDGE-C.CFG the guide's
lines (3 Y, 10 SBBSNNUM), and `jsexec install-xtrn ../xtrn/ridgecard`
installs the door and the nightly event from the install-xtrn.ini copied
there (after the installer has refused the installed directory, which holds
no RIDGE-C.CFG).

The steps (--only NAME runs some of them):
  event     the nightly event as the installer put it in the board's
            configuration (ctrl/xtrn.ini), its command line run in its
            start-up directory with the board's environment, as the
            board's event thread would run it (the thread is off here):
            the day's maintenance before any call
  play      Alice, a code page 437 terminal: the opening screen, a card
            played, the hand quit, back at the board's menu; the door
            entered again and left from the game's menu
  utf8      Alice, a UTF-8 terminal: the board turns the game's code page
            437 into UTF-8 (the boxes come whole, no byte is doubled)
  nodes     Alice and Bob in the game at once, on nodes 1 and 2
  hangup    Bob hangs up in the middle of a hand
  time      Carol's two minutes run out in the game
  refusal   a configuration cut short: what the caller and the board's
            log see of a call that cannot start
At the end it checks the game's log (RIDGE-C.LOG), the player records and
that no ridge-c is left running, and prints what it saw.

    /usr/bin/python3 bench/synchronet_board.py --sbbs ~/src/sbbs [--work DIR]
        [--keep] [--only play utf8 ...]
"""

import argparse
import codecs
import glob
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

from door_harness import (DO, DONT, IAC, SB, SE, WILL, WONT, ScreenReader, read_text,  # noqa: E402
                          split_telnet)
from records_layouts import read_players  # noqa: E402
from test_game import BoardView, Player  # noqa: E402

CALLS = ("event", "play", "utf8", "nodes", "hangup", "time", "refusal")
USERS = {"Alice": ("alicepw", 50), "Bob": ("bobpw", 50), "Carol": ("carolpw", 2)}

BINARY, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31


def ini_section(path, section):
    """The keys of `[section]` in one of Synchronet's .ini files."""
    keys, current = {}, None
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            heading = re.match(r"\[([^\]]+)\]", line)
            if heading:
                current = heading.group(1)
            elif current == section and "=" in line:
                key, _, value = line.partition("=")
                keys[key.strip().lower()] = value.strip()
    return keys


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def set_ini(path, section, key, value):
    """Sets `key` of `[section]` in one of Synchronet's .ini files, whose
    section lines may carry a description after the brackets."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    out, current, done = [], None, False
    for line in lines:
        heading = re.match(r"\[([^\]]+)\]", line)
        if heading:
            if current == section and not done:
                out.append("\t%s = %s" % (key, value))
                done = True
            current = heading.group(1)
        elif current == section and re.match(r"\s*%s\s*=" % re.escape(key), line, re.I):
            if not done:
                out.append("\t%s = %s" % (key, value))
                done = True
            continue
        out.append(line)
    if not done:
        out.append("\t%s = %s" % (key, value))
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("\n".join(out))


class TelnetCaller(ScreenReader):
    """A telnet caller on the board's port: the client's side of the
    negotiation (terminal type ANSI, 80 x 25), a terminal of `encoding`
    read back with pyte. A code page 437 terminal shows the suits and
    arrows of the low bytes, as a BBS terminal does."""

    GLYPHS = {3: "\u2665", 4: "\u2666", 5: "\u2663", 6: "\u2660", 0x10: "\u25ba",
              0x11: "\u25c4"}

    def __init__(self, port, encoding="cp437", who="caller"):
        super().__init__()
        self.who = who
        self.encoding = encoding
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock.setblocking(False)
        self.decoder = codecs.getincrementaldecoder(encoding)("replace")
        self.raw = b""
        self.pending = b""
        self.open = True
        # What the harness's Player reads on: the connection's descriptor.
        self.child = types.SimpleNamespace(child_fd=self.sock.fileno())
        # The board asks where the cursor is to learn the terminal's
        # character set: pyte answers on the connection.
        self.screen.write_process_input = lambda data: self.sock.sendall(data.encode("ascii"))

    def alive(self):
        return self.open

    def answer(self, command, option):
        if command == DO:
            if option in (BINARY, SGA, TTYPE, NAWS):
                self.sock.sendall(bytes([IAC, WILL, option]))
                if option == NAWS:
                    self.sock.sendall(bytes([IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE]))
            else:
                self.sock.sendall(bytes([IAC, WONT, option]))
        elif command == WILL:
            self.sock.sendall(bytes([IAC, DO if option in (BINARY, ECHO, SGA) else DONT, option]))

    def strip_telnet(self, data):
        """The data of what the board sent; its commands answered."""
        out, commands, self.pending = split_telnet(self.pending + data)
        for command, option in commands:
            if command == SB:
                if option[:2] == bytes([TTYPE, 1]):  # the terminal type, please
                    self.sock.sendall(bytes([IAC, SB, TTYPE, 0]) + b"ANSI" + bytes([IAC, SE]))
            else:
                self.answer(command, option)
        return out

    def pump(self, seconds=0.1):
        end = time.time() + seconds
        while self.open:
            ready, _, _ = select.select([self.sock], [], [], max(0.0, end - time.time()))
            if not ready:
                return
            try:
                data = self.sock.recv(65536)
            except (BlockingIOError, InterruptedError):
                continue
            except OSError:
                data = b""
            if not data:
                self.open = False
                return
            self.raw += data
            text = self.decoder.decode(self.strip_telnet(data))
            if self.encoding == "cp437":
                text = text.translate(self.GLYPHS)
            self.stream.feed(text)
            if time.time() >= end:
                return

    def send(self, data):
        if isinstance(data, str):
            data = data.encode(self.encoding)
        self.sock.sendall(data.replace(bytes([IAC]), bytes([IAC, IAC])))

    def cursor_line(self):
        return self.screen.display[self.screen.cursor.y]

    def hang_up(self):
        self.sock.close()
        self.open = False

    def log_on(self, name, password, timeout=90):
        """From the board's login prompt through its logon sequence (the
        bulletins, the message scan, its questions answered with their
        defaults) to the main menu's prompt."""
        self.wait_for("Login:", timeout=30)
        self.send(name + "\r")
        self.wait_for("Password:")
        self.send(password + "\r")
        end = time.time() + timeout
        while time.time() < end:
            self.pump(0.5)
            line = self.cursor_line()
            if " Main " in line and ("\u25a0" in line or "\uffed" in line):
                return
            if "Enter number of bulletin" in line:
                self.send("q")
            elif "[Hit a key]" in line or "Yes" in line or "No" in line:
                self.send("\r")
        raise AssertionError("%s never reached the board's main menu:\n%s" % (name, self.text()))

    def wait_at_board(self, needle, timeout=30):
        """Waits for `needle` at the board's prompts, passing the board's
        own messages meanwhile (another node's logon, with "[Hit a key]")."""
        end = time.time() + timeout
        while needle not in self.cursor_line():
            if time.time() > end or not self.open:
                raise AssertionError("%s never got the board's %r:\n%s"
                                     % (self.who, needle, self.text()))
            if "[Hit a key]" in self.cursor_line():
                self.send("\r")
            self.pump(0.3)

    def enter_door(self, timeout=30):
        """The board's external programs (X), the Games section, Ridgecard;
        from the program list straight away when the caller is at it.
        Returns how many bytes the caller had been sent before the door was
        chosen."""
        self.pump(0.5)
        if "[Hit a key]" in self.cursor_line():
            self.send("\r")
            self.pump(0.5)
        if "Which or Quit" not in self.cursor_line():
            self.send("X")
            self.wait_at_board("Which, Quit", timeout)
            section = re.search(r"(\d+): Games", self.text())
            assert section, self.text()
            self.send(section.group(1))
            self.wait_at_board("Which or Quit", timeout)
        program = re.search(r"(\d+) \S Ridgecard\s*$", self.text(), re.M)
        assert program, "no Ridgecard in the Games section:\n" + self.text()
        since = len(self.raw)
        self.send(program.group(1) + "\r")
        return since

    def plain(self, since=0):
        """What the caller was sent from byte `since` on, as text without
        the escape sequences."""
        text = self.raw[since:].decode(self.encoding, "replace")
        return re.sub(r"\x1b\[[0-9;?!]*[A-Za-z@]|[\x00-\x09\x0b\x0c\x0e-\x1f]", "", text)

    def log_off(self, timeout=30):
        """Back from the board's program lists to its main menu, and off:
        the board hangs up."""
        end = time.time() + timeout
        while self.open and time.time() < end:
            line = self.cursor_line()
            if "Which or Quit" in line or "Which, Quit" in line:
                self.send("q")
            elif " Main " in line:
                self.send("o")
            elif "Yes" in line or "No" in line or "[Hit a key]" in line:
                self.send("y")
            self.pump(1)
        if self.open:
            self.hang_up()


class Board:
    """The Synchronet board laid out in `work`: its terminal server only,
    on a free port of 127.0.0.1."""

    def __init__(self, sbbs, work):
        self.sbbs, self.root = sbbs, os.path.join(work, "sbbs")
        self.ctrl, self.exec = os.path.join(self.root, "ctrl"), os.path.join(self.root, "exec")
        self.port = free_port()
        self.process = None
        self.log = os.path.join(self.root, "sbbs.log")
        self.ridge_c = None  # the ridge-c installed for the board

    def lay_out(self):
        for name in ("ctrl", "text", "exec"):
            shutil.copytree(os.path.join(self.sbbs, name), os.path.join(self.root, name),
                            symlinks=True)
        for node in ("node1", "node2"):
            shutil.copytree(os.path.join(self.sbbs, "node1"), os.path.join(self.root, node))
        os.makedirs(os.path.join(self.root, "xtrn"))
        built = os.path.join(self.sbbs, "src", "sbbs3")
        programs = (glob.glob(os.path.join(built, "*.exe.release", "*"))
                    + glob.glob(os.path.join(built, "*.lib.release", "*"))
                    + glob.glob(os.path.join(built, "*", "*.exe.release", "*")))
        assert any(p.endswith("/sbbs") for p in programs), \
            "no sbbs built in %s (make -C src/sbbs3 RELEASE=1)" % built
        for program in programs:
            target = os.path.join(self.exec, os.path.basename(program))
            if os.path.lexists(target):
                os.remove(target)
            os.symlink(os.path.realpath(program), target)
        ini = os.path.join(self.ctrl, "sbbs.ini")
        for section, key, value in (
                ("Global", "Interface", "127.0.0.1"),
                ("BBS", "TelnetPort", str(self.port)),
                ("BBS", "FirstNode", "1"), ("BBS", "LastNode", "2"),
                ("BBS", "Options", "NO_EVENTS | NO_SPY_SOCKETS | NO_HOST_LOOKUP"),
                ("Mail", "AutoStart", "false"), ("FTP", "AutoStart", "false"),
                ("Web", "AutoStart", "false"), ("Services", "AutoStart", "false")):
            set_ini(ini, section, key, value)
        main = os.path.join(self.ctrl, "main.ini")
        set_ini(main, "newuser", "questions", "0")
        with open(main) as f:
            text = f.read().replace("new_install=true", "new_install=false")
        with open(main, "w") as f:
            f.write(text)

    def environment(self):
        """What a board started by its init system has: no more."""
        return {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": self.root, "LANG": "C.UTF-8",
                "SBBSCTRL": self.ctrl}

    def run(self, *argv, answers=""):
        done = subprocess.run([os.path.join(self.exec, argv[0])] + list(argv[1:]),
                              cwd=self.exec, env=self.environment(), input=answers,
                              capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout + done.stderr

    def start(self):
        # "ne": no event thread; "t!": the terminal server alone; "nd": in
        # the foreground, its log on standard output.
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen(
                [os.path.join(self.exec, "sbbs"), "ne", "t!", "nd", "nh"], cwd=self.exec,
                env=self.environment(), stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT, start_new_session=True)
        self.wait_for_log("Telnet Server listening on socket 127.0.0.1 port %d" % self.port)

    def log_text(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for_log(self, needle, timeout=30, start=0):
        end = time.time() + timeout
        while time.time() < end:
            if needle in self.log_text()[start:]:
                return
            assert self.process.poll() is None, "the board stopped:\n" + self.log_text()[-3000:]
            time.sleep(0.2)
        raise AssertionError("the board's log never said %r:\n%s"
                             % (needle, self.log_text()[-3000:]))

    def recycled(self, start):
        """Waits until the board has read its configuration again since
        byte `start` of its log, as install-xtrn asks it to, and listens.
        The board takes the request only when it is newer than its own
        start, to the second: one made in the second the board started is
        made once more."""
        try:
            self.wait_for_log("Recycling server", start=start, timeout=10)
        except AssertionError:
            time.sleep(1.1)
            os.utime(os.path.join(self.ctrl, "recycle"))
            self.wait_for_log("Recycling server", start=start)
        self.wait_for_log("Telnet Server listening", start=start)

    def stop(self):
        if self.process and self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait()


def build_ridgecard(work, jobs):
    """This tree's Ridgecard, built and installed for a prefix in `work`."""
    build, prefix = os.path.join(work, "build"), os.path.join(work, "prefix")
    for argv in (["cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                  "-DBUILD_TESTING=OFF", "-DCMAKE_INSTALL_PREFIX=" + prefix],
                 ["cmake", "--build", build, "-j%d" % jobs],
                 ["cmake", "--install", build]):
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
    return prefix


def set_up_the_door(board, prefix):
    """The guide's steps: the game directory with its configuration, the
    installed install-xtrn.ini copied into it, and the board's installer."""
    shipped = os.path.join(prefix, "share", "ridgecard")
    game = os.path.join(board.root, "xtrn", "ridgecard")
    os.makedirs(game)
    for name in ("RIDGE-C.CFG", "DOORINFO.DAT"):
        shutil.copy(os.path.join(shipped, name), game)
    with open(os.path.join(game, "RIDGE-C.CFG"), "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[0], lines[1], lines[2], lines[9] = b"Loopback Board", b"Test Sysop", b"Y", b"SBBSNNUM"
    with open(os.path.join(game, "RIDGE-C.CFG"), "wb") as f:
        f.write(b"\r\n".join(lines))
    # Installed from where it was installed, it is refused: no game there.
    status, out = board.run("jsexec", "install-xtrn",
                            os.path.join(shipped, "contrib", "synchronet"), answers="\n" * 10)
    assert "There is no RIDGE-C.CFG beside this install-xtrn.ini" in out, out
    assert "Installed 0 external programs" in out, out
    print("the installer refused the installed directory: " + next(
        line for line in out.splitlines() if "RIDGE-C.CFG" in line))
    shutil.copy(os.path.join(shipped, "contrib", "synchronet", "install-xtrn.ini"), game)
    # Every question answered with its default, Yes.
    status, out = board.run("jsexec", "install-xtrn", "../xtrn/ridgecard", answers="\n" * 10)
    print(out.strip())
    assert status == 0 and "Installed 2 items" in out, out
    return game


def to_the_game_menu(caller, timeout=30):
    caller.wait_for("Press Any Key to continue", timeout=timeout)
    caller.send("x")
    caller.wait_for("press S to skip", timeout=timeout)
    caller.pump(1)  # the rest of the title
    caller.send("s")
    caller.wait_for("Your choice:", timeout=timeout)


def play_one_card(caller):
    """The first hand of the day: one card played (stock cards turned
    until one fits)."""
    caller.send("1")
    player = Player(caller)
    player.wait_for_board()
    player.points = BoardView(caller).day_score or 0  # the day's earlier hands
    for _ in range(17):
        view = BoardView(caller)
        targets = player.playable_columns(view)
        if targets:
            player.play(targets[0])
            return player
        player.turn()
    raise AssertionError("no card fitted the pile in the whole stock")


def back_at_the_board(caller, since, timeout=60):
    """Waits until the board's program list comes again after byte `since`
    of what the caller was sent."""
    end = time.time() + timeout
    while "Which or Quit" not in caller.plain(since):
        if time.time() > end or not caller.alive():
            raise AssertionError("%s is not back at the board's program list:\n%s"
                                 % (caller.who, caller.text()))
        caller.pump(0.2)
    caller.pump(0.5)


def leave_the_game(caller):
    """From the game's menu without playing on."""
    caller.wait_for("Your choice:")
    caller.send("7")
    caller.wait_for("Leave without playing today?")
    caller.send("y")


def quit_the_hand(caller):
    """Calls the hand over and leaves the game."""
    caller.send("D")
    caller.wait_for("[Q]")  # "... hand(s) left to play", or the day's last hand
    caller.send("Q")
    caller.wait_for("standings before you go?")
    caller.send("N")


def call_event(board, game, seen):
    """The installed event: Synchronet splits its command line at blanks and
    runs it, native, in the start-up directory (relative to ctrl/)."""
    event = ini_section(os.path.join(board.ctrl, "xtrn.ini"), "event:RIDGEMNT")
    assert event.get("cmd") == board.ridge_c + " --maintenance", event
    where = os.path.normpath(os.path.join(board.ctrl, event["startup_dir"]))
    assert where == os.path.normpath(game), event
    done = subprocess.run(event["cmd"].split(" "), cwd=where, env=board.environment(),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, (done.returncode, done.stdout, done.stderr)
    told = " ".join((done.stdout + done.stderr).split())
    seen.append("event: %s (days %s, time %s, node %s) in %s: status 0, %s"
                % (event["cmd"], event.get("days"), event.get("time"), event.get("node_num"),
                   event["startup_dir"], told))


def call_play(board, game, seen):
    alice = TelnetCaller(board.port, who="Alice")
    alice.log_on("Alice", USERS["Alice"][0])
    alice.enter_door()
    to_the_game_menu(alice)
    player = play_one_card(alice)
    since = len(alice.raw)
    quit_the_hand(alice)
    back_at_the_board(alice, since)
    seen.append("play: a card played (day score %d), the hand called over, the game "
                "left, back at the board's program list" % player.points)
    alice.enter_door()
    to_the_game_menu(alice)
    since = len(alice.raw)
    leave_the_game(alice)
    back_at_the_board(alice, since)
    seen.append("play: the door entered again and left from the game's menu")
    alice.log_off()


def call_utf8(board, game, seen):
    alice = TelnetCaller(board.port, encoding="utf-8", who="Alice (UTF-8)")
    alice.log_on("Alice", USERS["Alice"][0])
    alice.enter_door()
    alice.wait_for("Press Any Key to continue")
    text = alice.text()
    assert "\u2554" in text and "\u2550" in text, text  # the opening screen's box
    assert "\u0393\u00f2" not in text, "code page 437 turned into UTF-8 twice:\n" + text
    seen.append("utf8: the opening screen's box came as UTF-8 (the board translates)")
    alice.send("x")
    alice.wait_for("press S to skip")
    alice.pump(1)
    alice.send("s")
    since = len(alice.raw)
    leave_the_game(alice)
    back_at_the_board(alice, since)
    alice.log_off()


def ridge_c_processes(board):
    """The board's running ridge-c programs (the one installed for it, not
    another on the machine), with their command lines."""
    found = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and argv[0] == board.ridge_c.encode():
            found[int(pid)] = [a.decode() for a in argv if a]
    return found


def call_nodes(board, game, seen):
    alice = TelnetCaller(board.port, who="Alice")
    alice.log_on("Alice", USERS["Alice"][0])
    bob = TelnetCaller(board.port, who="Bob")
    bob.log_on("Bob", USERS["Bob"][0])
    alice.enter_door()
    bob.enter_door()
    to_the_game_menu(alice)
    to_the_game_menu(bob)
    running = ridge_c_processes(board)
    nodes = sorted(argv[argv.index("--node") + 1] for argv in running.values()
                   if "--node" in argv)
    assert nodes == ["1", "2"], running
    seen.append("nodes: two calls in the game at once, %s" % "; ".join(
        " ".join(argv) for argv in running.values()))
    play_one_card(bob)
    since = len(alice.raw), len(bob.raw)
    quit_the_hand(bob)
    leave_the_game(alice)
    back_at_the_board(alice, since[0])
    back_at_the_board(bob, since[1])
    alice.log_off()
    bob.log_off()


def call_hangup(board, game, seen):
    bob = TelnetCaller(board.port, who="Bob")
    bob.log_on("Bob", USERS["Bob"][0])
    start = len(board.log_text())
    bob.enter_door()
    to_the_game_menu(bob)
    play_one_card(bob)
    bob.hang_up()
    board.wait_for_log("hung-up in external program", start=start)
    end = time.time() + 15
    while ridge_c_processes(board) and time.time() < end:
        time.sleep(0.2)
    assert not ridge_c_processes(board), ridge_c_processes(board)
    seen.append("hangup: the board saw the hang-up, the door ended")


def call_time(board, game, seen):
    """Carol's level gives her two minutes a call: the board's DOOR.SYS
    gives the door what is left of them."""
    carol = TelnetCaller(board.port, who="Carol")
    carol.log_on("Carol", USERS["Carol"][0])
    carol.enter_door()
    to_the_game_menu(carol)
    carol.send("1")
    Player(carol).wait_for_board()
    started, since = time.time(), len(carol.raw)
    back_at_the_board(carol, since, timeout=240)
    told = carol.plain(since)
    assert "Your time for this call is up." in told, told
    seen.append("time: the door ended the call %.0f s into the hand (\"Your time for this "
                "call is up.\"), back at the board's program list" % (time.time() - started))
    if carol.alive():
        carol.log_off()


def call_refusal(board, game, seen):
    """A configuration cut short (5 of its 14 lines): the call cannot
    start."""
    config = os.path.join(game, "RIDGE-C.CFG")
    with open(config, "rb") as f:
        whole = f.read()
    with open(config, "wb") as f:
        f.write(b"\r\n".join(whole.split(b"\r\n")[:5]))
    try:
        alice = TelnetCaller(board.port, who="Alice")
        alice.log_on("Alice", USERS["Alice"][0])
        start = len(board.log_text())
        since = alice.enter_door()
        back_at_the_board(alice, since)
        # What came between the program's start and the board's list: the
        # board redraws its screen at once, so the bytes are read.
        shown = alice.plain(since)
        assert "Ridgecard cannot start" in shown, shown
        # Nothing of the sysop's local screen: its alternate screen, or its
        # UTF-8 rules read as code page 437 once the board translated them.
        assert b"\x1b[?1049h" not in alice.raw[since:], shown
        assert "\u0393\u00f6\u00c7" not in shown, shown
        logged = [line for line in board.log_text()[start:].splitlines() if "ridge-c" in line]
        seen.append("refusal: the caller was shown:\n%s\nthe board's log:\n%s"
                    % ("\n".join(" ".join(l.split()) for l in shown.splitlines()
                                 if "cannot start" in l),
                       "\n".join(logged)))
        alice.log_off()
    finally:
        with open(config, "wb") as f:
            f.write(whole)


def report_records(game, seen):
    log, players = os.path.join(game, "RIDGE-C.LOG"), os.path.join(game, "RIDGE-C.DAT")
    if os.path.exists(log):
        seen.append("RIDGE-C.LOG:\n" + read_text(log))
    if os.path.exists(players):
        names = sorted(p["name"].strip() for p in read_players(players))
        seen.append("player records: %s" % ", ".join(names))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sbbs", required=True,
                        help="a Synchronet source tree in which src/sbbs3 has been built")
    parser.add_argument("--work", help="the work directory (default: a new temporary one)")
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    parser.add_argument("--only", nargs="+", choices=CALLS, default=list(CALLS))
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS", "6")))
    args = parser.parse_args()
    sbbs = os.path.abspath(args.sbbs)
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="ridgecard-sbbs-")
    os.makedirs(work, exist_ok=True)
    board = Board(sbbs, work)
    seen = []
    try:
        prefix = build_ridgecard(work, args.jobs)
        board.ridge_c = os.path.join(prefix, "bin", "ridge-c")
        board.lay_out()
        board.start()
        for name, (password, level) in USERS.items():
            status, out = board.run("makeuser", name, "-P", password, "-R", name + " Example",
                                    "-H", name, "-S", str(level), "-L", "Loopback, LB",
                                    "-T", "555-555-0100", "-B", "01/01/80", "-G", "F",
                                    "-N", name.lower() + "@example.org", "-A", "1 Main St",
                                    "-Z", "12345")
            assert status == 0, out
        start = len(board.log_text())
        game = set_up_the_door(board, prefix)
        board.recycled(start)
        for name in args.only:
            print("== " + name, flush=True)
            globals()["call_" + name](board, game, seen)
            print(seen[-1], flush=True)
        report_records(game, seen)
        left = ridge_c_processes(board)
        assert not left, "ridge-c left running: %r" % left
        seen.append("no ridge-c left running")
    finally:
        board.stop()
        print("\n".join(seen))
        if args.keep or not args.work:
            print("work directory: " + work)
        if not args.keep and not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
