#!/usr/bin/python3
"""What a flood from the caller costs the door: how fast it takes the bytes
in (per second of one core's time), the memory it holds meanwhile, and
whether it still answers afterwards.

Each kind of flood gets a call of its own: the built ridge-c for a
DOOR32.SYS telnet call on an inherited socket (the end-to-end tests' set-up),
or with --line "pty line" a call on a modem line (a pseudo-terminal as COM1,
where the telnet kinds are plain bytes), led to the main menu, where nothing
of the flood is a choice. The caller then sends the kind's bytes, over and
over, until MEGABYTES are sent or SECONDS have passed, and the script waits
until the door has read everything. The figure is the bytes taken in per
second of the door's processor time (user and system), so a door that keeps
up with the script is not judged by the script's own speed. Then one key ("A", which redraws the menu) must still be
answered (on a telnet call after two IAC SE, which end a command the flood
may have left begun; on a modem line after an XON, since a flood's controls
may have held the door's output with an XOFF).

The kinds: telnet negotiation the door must refuse (IAC DO TTYPE, IAC WILL
NAWS with a window-size subnegotiation), plain characters no question takes,
a pasted text (lines of words, each ended as a client ends a line: CR LF),
runs of NUL, runs of the byte 255 (doubled on a telnet call, as a client
sends it), the high half of the code page, lone ESCs, whole sequences of
keys no question takes (dropped whole), escape sequences broken off by the
next ESC or a control, CSI sequences whose parameters never end, and a mix of
pieces of all of them; on a call with the UTF8 word, broken UTF-8 (stray
continuation bytes, cut sequences, overlong forms, surrogates, bytes UTF-8
never uses, characters the PC has not got), the high half alone, the whole
sequences, and the mix with broken UTF-8 in it. No byte of any kind can be a
choice of the main menu, even when a broken sequence gives its bytes back as
keys of their own.

    cmake --build build --target bench_telnet_flood
    /usr/bin/python3 bench/telnet_flood.py --build build [--megabytes 64]
        [--seconds 20] [--kind NAME ...] [--line telnet|"pty line"]
"""

import argparse
import array
import fcntl
import os
import random
import select
import sys
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import test_door32  # noqa: E402  (the end-to-end call's set-up)
from door_harness import CallerLine, Terminal, demo_copy, door_sys, settle  # noqa: E402
from test_game import to_main_menu  # noqa: E402

ESC = b"\x1b"
# Nothing here may be a choice of the main menu (1-7, A, a); carriage
# return and line feed are left out too, since a telnet client sends them
# as Enter.
SAFE = bytes(b for b in range(32, 127) if chr(b) not in "1234567Aa")
PARAMETERS = b"0890:;<=>?"  # CSI parameter bytes without a menu digit
CONTROLS = bytes(b for b in range(1, 32) if b not in (10, 13, 27))


def negotiation(rng):
    return bytes([255, 253, 24,                          # IAC DO TTYPE
                  255, 251, 31,                          # IAC WILL NAWS
                  255, 250, 31, 0, 80, 0, 25, 255, 240])  # IAC SB NAWS 80 x 25 IAC SE


def plain(rng):
    return bytes(rng.choice(SAFE) for _ in range(4096))


def paste(rng):
    # A text a caller pastes: words of letters no menu takes, lines of up
    # to 72 characters, each ended with CR LF.
    letters = bytes(b for b in SAFE if chr(b).isalpha())
    out = bytearray()
    while len(out) < 4096:
        line = bytearray()
        while len(line) < rng.randint(20, 72):
            line += bytes(rng.choice(letters) for _ in range(rng.randint(1, 9))) + b" "
        out += line.rstrip() + b"\r\n"
    return bytes(out)


def nul_runs(rng):
    return bytes(4096)


def ff_runs(rng):
    return b"\xff" * 8192  # on a telnet call 4 096 bytes 255, IAC IAC each


def high_bytes(rng):
    # 255 is telnet's IAC: doubled, as a client sends the byte 255.
    out = bytearray()
    for _ in range(4096):
        b = rng.randrange(128, 256)
        out += bytes([b, b]) if b == 255 else bytes([b])
    return bytes(out)


def lone_esc(rng):
    return ESC * 4096


def unknown_sequences(rng):
    # Whole sequences of keys no question takes (function keys, editing keys
    # with modifiers, SGR and mode settings sent back): each is dropped whole.
    whole = [b"\x1b[0m", b"\x1b[8~", b"\x1b[0;9x", b"\x1bOP", b"\x1bOS", b"\x1b[?8h",
             b"\x1b[9;8~", b"\x1bOx", b"\x1b[H", b"\x1b[0;0R", b"\x1b[>0;0c", b"\x1b[E"]
    out = bytearray()
    while len(out) < 4096:
        out += rng.choice(whole)
    return bytes(out)


def broken_escapes(rng):
    out = bytearray()
    while len(out) < 4096:
        out += ESC + rng.choice([b"[", b"O", b"[?", b"[0;", b"[8;9", b"P", b"]0;", b"("])
        out += bytes(rng.choice(PARAMETERS) for _ in range(rng.randint(0, 4)))
        out += rng.choice([b"", bytes([rng.choice(CONTROLS)])])  # the next ESC breaks it off
    return bytes(out)


def endless_csi(rng):
    return ESC + b"[" + bytes(rng.choice(PARAMETERS) for _ in range(65535))


def broken_utf8(rng):
    pieces = [
        lambda: bytes([rng.randrange(0x80, 0xC0)]),                     # stray continuation
        lambda: bytes([rng.randrange(0xC2, 0xE0)]),                     # cut after the lead
        lambda: bytes([0xE2, rng.randrange(0x80, 0xC0)]),               # cut after two of three
        lambda: bytes([0xF0, 0x9F, rng.randrange(0x80, 0xC0)]),         # three of four
        lambda: bytes([0xC0, rng.randrange(0x80, 0xC0)]),               # overlong
        lambda: bytes([0xE0, 0x80, rng.randrange(0x80, 0xC0)]),         # overlong, three bytes
        lambda: bytes([0xED, 0xA0 + rng.randrange(0, 0x20), 0x80]),    # a surrogate
        lambda: bytes([rng.randrange(0xF5, 0xFF)]),                     # never in UTF-8
        lambda: chr(rng.randrange(0x4E00, 0x9FFF)).encode("utf-8"),     # no PC character
        lambda: bytes([0xF4, 0x90, 0x80, 0x80]),                        # past U+10FFFF
    ]
    out = bytearray()
    while len(out) < 4096:
        out += rng.choice(pieces)()
    return bytes(out)


def mix(rng, utf8=False):
    makers = [negotiation, plain, paste, nul_runs, ff_runs, high_bytes, lone_esc, unknown_sequences,
              broken_escapes, endless_csi]
    if utf8:
        makers.append(broken_utf8)
    out = bytearray()
    while len(out) < 65536:
        piece = rng.choice(makers)(rng)
        start = rng.randrange(len(piece))
        out += piece[start:start + rng.randint(1, 64)]
    return bytes(out)


# name, the UTF8 word on the command line, the block sent over and over
KINDS = [
    ("negotiation", False, negotiation),
    ("plain", False, plain),
    ("paste", False, paste),
    ("NUL runs", False, nul_runs),
    ("0xFF runs", False, ff_runs),
    ("high bytes", False, high_bytes),
    ("lone ESC", False, lone_esc),
    ("unknown sequences", False, unknown_sequences),
    ("broken sequences", False, broken_escapes),
    ("endless CSI", False, endless_csi),
    ("mix", False, mix),
    ("UTF8 broken", True, broken_utf8),
    ("UTF8 high bytes", True, high_bytes),
    ("UTF8 sequences", True, unknown_sequences),
    ("UTF8 mix", True, lambda rng: mix(rng, utf8=True)),
]


def memory(pid):
    with open("/proc/%d/status" % pid) as f:
        fields = dict(line.split(":", 1) for line in f.read().splitlines())
    return {k: int(fields[k].split()[0]) for k in ("VmRSS", "VmHWM")}


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class TelnetLine:
    """A DOOR32.SYS telnet call on an inherited socket: the caller's end.
    A flood cut off anywhere may leave a telnet command or a subnegotiation
    begun, which would take the next key: IAC SE twice ends whichever it
    is."""

    resume = b"\xff\xf0\xff\xf0"

    def __init__(self, build, args):
        self.work, self.caller, self.sysop = test_door32.door32_call(build, args=args)
        self.fd = self.caller.sock.fileno()

    def send(self, data):
        self.caller.sock.sendall(data)

    def unread(self):
        """Bytes sent that the door has not read yet."""
        count = array.array("i", [0])
        fcntl.ioctl(self.fd, termios.TIOCOUTQ, count)
        return count[0]

    def hang_up(self):
        self.caller.sock.close()
        self.caller.sock = None


class PtyLine:
    """A call on a modem line: a pseudo-terminal whose slave the door opens
    as COM1, the caller's end its master. The line has XON/XOFF flow
    control: an XOFF among a flood's controls holds the door's output until
    an XON comes."""

    resume = b"\x11"  # XON

    def __init__(self, build, args):
        self.work = demo_copy(build)
        door_sys(os.path.join(self.work, "DOOR.SYS"), speed="38400")
        self.caller = CallerLine(encoding="utf-8" if "utf8" in args else "cp437")
        self.sysop = Terminal([os.path.join(build, "ridge-c")] + list(args), cwd=self.work,
                              env=self.caller.env(), faketime=test_door32.START)
        self.fd = self.caller.master

    def send(self, data):
        view = memoryview(data)
        while view:
            view = view[os.write(self.fd, view):]

    def unread(self):
        """Bytes waiting for the door on its end of the line: none until a
        few looks in a row find none, since the line passes them on in
        pieces."""
        count = array.array("i", [0])
        for _ in range(5):
            fcntl.ioctl(self.caller.slave, termios.FIONREAD, count)
            if count[0]:
                return count[0]
            time.sleep(0.002)
        return 0

    def hang_up(self):
        self.caller.hang_up()


LINES = {"telnet": TelnetLine, "pty line": PtyLine}


def flood(build, name, utf8, make, megabytes, seconds, line="telnet"):
    args = ["utf8"] if utf8 else []
    call = LINES[line](build, args)
    caller, sysop = call.caller, call.sysop
    if line == "pty line" and utf8:
        # The title screen's end is found on the screen, as it comes in UTF-8.
        caller.wait_for("Press Any Key to continue", also=[sysop])
        caller.send("x")
        caller.wait_for("press S to skip", also=[sysop])
        settle(caller, sysop, seconds=0.5)
        caller.send("x")
        caller.wait_for("Your choice:", also=[sysop])
    else:
        to_main_menu(caller, call.work, [sysop])
    pid = sysop.child.pid
    block = make(random.Random(name))
    before = memory(pid)

    answered = [0]
    done = threading.Event()

    def drain():  # the door's answers and the sysop's screen
        while not done.is_set():
            ready, _, _ = select.select([call.fd], [], [], 0.02)
            if ready:
                try:
                    data = os.read(call.fd, 1 << 16)
                except OSError:
                    break
                if not data:
                    break
                answered[0] += len(data)
            sysop.pump(0)

    reader = threading.Thread(target=drain)
    reader.start()
    total = megabytes * 1000 * 1000
    chunk = block * max(1, 65536 // len(block))
    sent = 0
    cpu_start = cpu_seconds(pid)
    start = time.time()
    while sent < total and time.time() - start < seconds:
        call.send(chunk)
        sent += len(chunk)
    while call.unread() > 0 and time.time() - start < seconds + 120:
        time.sleep(0.01)
    taken_in = sent - call.unread()
    elapsed = time.time() - start
    time.sleep(0.2)  # the last bytes read are dealt with
    cpu = cpu_seconds(pid) - cpu_start
    peak = memory(pid)
    alive = sysop.child.isalive()
    answers = answered[0]
    call.send(call.resume + b"A")
    end = time.time() + 10
    while answered[0] == answers and time.time() < end:
        time.sleep(0.01)
    answers_key = answered[0] > answers
    done.set()
    reader.join()
    call.hang_up()
    sysop.wait_exit(timeout=15)
    return {"kind": name, "sent": sent, "taken": taken_in, "elapsed": elapsed, "cpu": cpu,
            "before": before, "after": peak, "alive": alive, "answers": answers_key,
            "answered": answers}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--megabytes", type=int, default=64)
    parser.add_argument("--seconds", type=float, default=20.0,
                        help="the longest one kind's flood is sent for")
    parser.add_argument("--kind", action="append", choices=[k[0] for k in KINDS])
    parser.add_argument("--line", choices=sorted(LINES), default="telnet")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for name, utf8, make in KINDS:
        if args.kind and name not in args.kind:
            continue
        r = flood(build, name, utf8, make, args.megabytes, args.seconds, args.line)
        rate = r["taken"] / max(r["cpu"], 0.01) / 1e6
        print("%-17s %6.1f MB in %5.2f s, %5.2f s of CPU: %7.1f MB/s of a core; "
              "VmRSS %d kB before, %d kB after (peak %d kB); %d bytes answered; %s"
              % (r["kind"], r["taken"] / 1e6, r["elapsed"], r["cpu"], rate,
                 r["before"]["VmRSS"], r["after"]["VmRSS"], r["after"]["VmHWM"], r["answered"],
                 "answers afterwards" if r["answers"] else
                 ("ALIVE BUT DEAF" if r["alive"] else "ENDED")),
              flush=True)


if __name__ == "__main__":
    main()
