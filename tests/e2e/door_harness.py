"""Runs the built programs through pseudo-terminals and reads their screens
back with an independent terminal emulator (pyte)."""

import argparse
import atexit
import functools
import os
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import pexpect
import pyte

ROWS, COLS = 25, 80

# The programs fall back on the shipped message library and title screens of
# an installation; the tests' programs see an empty one, whatever this
# machine has installed, unless a test names another.
NO_SHIPPED_FILES = tempfile.mkdtemp(prefix="ridgecard-no-share-")
atexit.register(shutil.rmtree, NO_SHIPPED_FILES, True)
os.environ["RIDGECARD_SHARE"] = NO_SHIPPED_FILES

# The lock files of the devices the tests' programs open as the caller's line
# go to a directory of the tests' own, not the machine's /var/lock.
LOCK_DIR = tempfile.mkdtemp(prefix="ridgecard-locks-")
atexit.register(shutil.rmtree, LOCK_DIR, True)
os.environ["RC_LOCKDIR"] = LOCK_DIR


def build_dir():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, _ = parser.parse_known_args()
    return os.path.abspath(args.build)


SHIPPED = ("RIDGE-C.CFG", "DOORINFO.DAT", "RIDGE-C.SLB", "RIDGE-C.ANS", "RIDGE-C.ASC")


def demo_copy(build):
    """A fresh directory with the shipped files of the demo directory (not
    what sessions played there have left)."""
    work = tempfile.mkdtemp(prefix="ridgecard-e2e-")
    atexit.register(shutil.rmtree, work, True)
    for name in SHIPPED:
        source = os.path.join(build, "demo", name)
        if os.path.exists(source):
            shutil.copy(source, work)
    return work


class AnsweringScreen(pyte.Screen):
    """A pyte screen whose terminal answers what the program asks of it (the
    cursor position for ESC [6n) through `answer`, as it reads the request."""

    def __init__(self, answer):
        super().__init__(COLS, ROWS)
        self.answer = answer

    def write_process_input(self, data):
        self.answer(data)


class ScreenReader:
    """A screen read back with pyte; subclasses say how its bytes arrive
    (pump), whether more can still come (alive) and how the terminal sends
    (send). With `answers`, the terminal answers a request for its cursor
    position, as the terminals of most callers do, once the test has read
    the request."""

    who = "screen"

    def __init__(self, answers=False):
        self.screen = AnsweringScreen(self.send) if answers else pyte.Screen(COLS, ROWS)
        self.stream = pyte.Stream(self.screen)

    def alive(self):
        return True

    def row(self, n):
        """Row n (1-based) of the screen as text."""
        return self.screen.display[n - 1]

    def text(self):
        return "\n".join(self.screen.display)

    def wait_for(self, needle, timeout=10.0, also=()):
        """Waits until the screen shows `needle`; the screens in `also` are
        read meanwhile, so that the program never waits on a full one."""
        end = time.time() + timeout
        while time.time() < end:
            if needle in self.text():
                return True
            if not self.alive():
                self.pump(0.2)
                if needle in self.text():
                    return True
                break
            self.pump(0.05)
            for other in also:
                other.pump(0.05)
        raise AssertionError("the %s never showed %r; it shows:\n%s"
                             % (self.who, needle, self.text()))


FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


@functools.lru_cache(maxsize=None)
def cmake_cache(build):
    """The settings of the build's CMakeCache.txt, by name."""
    settings = {}
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            name, _, value = line.strip().partition("=")
            settings[name.partition(":")[0]] = value
    return settings


@functools.lru_cache(maxsize=None)
def asan_runtime():
    """The AddressSanitizer runtime the programs of the build load, or None
    for a build without the sanitizers (RIDGE_SANITIZE in its cache)."""
    settings = cmake_cache(build_dir())
    if settings.get("RIDGE_SANITIZE", "OFF").upper() not in ("ON", "TRUE", "YES", "1"):
        return None
    found = subprocess.run([settings["CMAKE_CXX_COMPILER"], "-print-file-name=libasan.so"],
                           stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
    return os.path.realpath(found)


def faked_clock(when):
    """What a program's environment needs for its clock to start at `when`:
    libfaketime preloaded into the program itself (the faketime command
    would run it as a child, and leaves its semaphores behind when killed).
    A program built with AddressSanitizer insists on its runtime coming
    first among the preloaded libraries (with libfaketime first and the
    check turned off, LeakSanitizer's stop of the threads breaks down). A
    program built without it, started with these, hangs as it loads."""
    return {"LD_PRELOAD": clock_preload(), "FAKETIME": "@" + when}


def clock_preload():
    """LD_PRELOAD for a program of this build with libfaketime in it (see
    faked_clock)."""
    return ":".join([asan_runtime(), FAKETIME_LIB] if asan_runtime() else [FAKETIME_LIB])


def with_faked_clock(program, when):
    """A script that starts `program` with its clock starting at `when`,
    for a program that others start (socat, a board's script): they keep
    their own clock and nothing preloaded, which a program built without
    AddressSanitizer could not bear in a build with it."""
    where = tempfile.mkdtemp(prefix="ridgecard-clock-")
    atexit.register(shutil.rmtree, where, True)
    path = os.path.join(where, os.path.basename(program))
    with open(path, "w") as f:
        f.write("#!/bin/sh\n")
        for name, value in sorted(faked_clock(when).items()):
            f.write("export %s=%s\n" % (name, shlex.quote(value)))
        f.write('exec %s "$@"\n' % shlex.quote(program))
    os.chmod(path, 0o755)
    return path


# What the sanitizers write when they find a fault, and the exit status a
# program they stop ends with (none of the programs ends with it itself).
# A failed check of an invariant (RIDGE_DCHECK, platform/check.h) is looked
# for with them: it writes "FILE:LINE: check failed: CONDITION" and aborts.
CHECK_MARK = ": check failed: "
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "AddressSanitizer:DEADLYSIGNAL", "ASan runtime does not come first",
                   CHECK_MARK)
SANITIZER_EXIT = 86


def sanitizer_report(text):
    """The part of a program's output from the first sanitizer report on,
    or None."""
    at = [text.find(mark) for mark in SANITIZER_MARKS if mark in text]
    if not at:
        return None
    start = text.rfind("\n", 0, min(at)) + 1
    return text[start:]


class SanitizerLogs:
    """A test's own directory for the reports of AddressSanitizer (leaks
    included): every program the test starts inherits options that write
    them there. UBSan's reports stay on standard error: beside the ASan
    runtime, GCC's UBSan runtime takes no log_path of its own."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="ridgecard-sanitizers-")
        common = "halt_on_error=1:exitcode=%d:color=never" % SANITIZER_EXIT
        self.saved = {name: os.environ.get(name) for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS")}
        os.environ["ASAN_OPTIONS"] = common + ":detect_leaks=1:log_path=%s/asan" % self.dir
        os.environ["UBSAN_OPTIONS"] = common + ":print_stacktrace=1"

    def reports(self):
        texts = []
        for name in sorted(os.listdir(self.dir)):
            with open(os.path.join(self.dir, name), errors="replace") as f:
                texts.append("%s:\n%s" % (name, f.read()))
        return texts

    def close(self):
        for name, value in self.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        shutil.rmtree(self.dir, True)


# The terminals the running test has started and the output of other
# programs it has read (note_output), searched for sanitizer reports when
# the test ends.
_terminals = []
_outputs = []


def note_output(who, data):
    """Hands the harness what a program wrote to a pipe (its standard error
    above all: UBSan reports there), to be searched when the test ends."""
    _outputs.append((who, data.decode("utf-8", "replace") if isinstance(data, bytes) else data))
    return data


def _SpawnKeeping(pass_fds):
    """pexpect.spawn whose program inherits the descriptors `pass_fds` (a
    board leaves a caller's socket open for its door)."""
    import ptyprocess

    for fd in pass_fds:  # Python opens them close-on-exec
        os.set_inheritable(fd, True)

    class Spawn(pexpect.spawn):
        def _spawnpty(self, args, **kwargs):
            return ptyprocess.PtyProcess.spawn(args, pass_fds=tuple(pass_fds), **kwargs)
    return Spawn


class Terminal(ScreenReader):
    """A program on a pseudo-terminal, with the screen it paints."""

    def __init__(self, argv, cwd, env=None, faketime=None, pass_fds=(), answers=False):
        environment = dict(os.environ)
        environment["TERM"] = "xterm"
        if env:
            environment.update(env)
        if faketime:  # the clock starts at this time and runs on
            environment.update(faked_clock(faketime))
        super().__init__(answers)
        spawn = _SpawnKeeping(pass_fds) if pass_fds else pexpect.spawn
        self.child = spawn(argv[0], argv[1:], cwd=cwd, env=environment,
                           dimensions=(ROWS, COLS), encoding="utf-8",
                           codec_errors="replace")
        self.raw = ""  # everything the program wrote, as it came
        _terminals.append(self)

    def pump(self, seconds=0.1):
        end = time.time() + seconds
        while True:
            try:
                data = self.child.read_nonblocking(65536, timeout=max(0.0, end - time.time()))
                self.raw += data
                self.stream.feed(data)
            except pexpect.TIMEOUT:
                break
            except pexpect.EOF:
                break
            if time.time() >= end:
                break

    who = "sysop's screen"

    def alive(self):
        return self.child.isalive()

    def send(self, data):
        self.child.send(data)

    def wait_exit(self, timeout=10.0):
        end = time.time() + timeout
        while self.child.isalive() and time.time() < end:
            self.pump(0.1)
        self.pump(0.2)
        if self.child.isalive():
            self.child.terminate(force=True)
            raise AssertionError("the program did not end; screen:\n" + self.text())
        self.child.close()
        return self.child.exitstatus


def free_port():
    """A port of 127.0.0.1 that nothing listens on now, for a server a test
    starts."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    """True once something listens on the localhost port (read from the
    kernel's table, so that no call is made just to look)."""
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            local, state = fields[1], fields[3]
            if local.endswith(":%04X" % port) and state == "0A":
                return True
    return False


def wait_listening(port, process, who, timeout=10.0):
    """Waits until the server `process` a test started listens on `port`."""
    end = time.time() + timeout
    while not listening(port):
        assert time.time() < end and process.poll() is None, who + " never listened"
        time.sleep(0.05)


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("cp437")


def run_one(test, build):
    """Runs one test function: None when it passes, else what failed. A
    sanitizer report of any program it started fails it, whatever the test
    made of that program's end."""
    logs = SanitizerLogs()
    del _terminals[:], _outputs[:]
    failure = None
    try:
        test(build)
    except Exception as error:  # reported with the sanitizers' findings
        failure = str(error) or repr(error)
    try:
        reports = logs.reports()
        for term in _terminals:
            if not term.child.closed:  # what it wrote since the test last looked
                term.pump(0.1)
            report = sanitizer_report(term.raw)
            if report:
                reports.append("the terminal of %s:\n%s" % (term.child.args[0].decode(), report))
        for who, text in _outputs:
            report = sanitizer_report(text)
            if report:
                reports.append("the output of %s:\n%s" % (who, report))
    finally:
        logs.close()
        del _terminals[:], _outputs[:]
    if reports:
        failure = "\n".join(["a sanitizer report or a failed check (a program a sanitizer"
                              " stops exits with %d)" % SANITIZER_EXIT]
                             + reports + ([failure] if failure else []))
    return failure


def run(tests):
    """Runs the test functions, printing a closing line ctest can read."""
    build = build_dir()
    passed = failed = 0
    for test in tests:
        failure = run_one(test, build)
        if failure is None:
            passed += 1
            print("ok   %s" % test.__name__)
        else:  # report every failure, then go on
            failed += 1
            print("FAIL %s: %s" % (test.__name__, failure))
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


class CallerLine(ScreenReader):
    """The caller's end of a modem line: a pseudo-terminal whose slave the
    door opens as COM1 (RC_COM1), with the caller's screen read by pyte.
    The terminal's character set is `encoding`: a byte that is no character
    of it fails the test. `answers`: see ScreenReader."""

    def __init__(self, encoding="cp437", answers=False):
        import codecs
        import tty
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        self.name = os.ttyname(self.slave)
        super().__init__(answers)
        self.raw = b""
        self.encoding = encoding
        self.decoder = codecs.getincrementaldecoder(encoding)("strict")

    def env(self):
        return {"RC_COM1": self.name}

    def pump(self, seconds=0.1):
        import select
        end = time.time() + seconds
        while self.master is not None:
            left = max(0.0, end - time.time())
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                break
            try:
                data = os.read(self.master, 65536)
            except OSError:  # the door has closed its end
                break
            if not data:
                break
            self.raw += data
            self.stream.feed(self.decoder.decode(data))
            if time.time() >= end:
                break

    who = "caller"

    def send(self, data):
        os.write(self.master, data.encode(self.encoding) if isinstance(data, str) else data)

    def hang_up(self):
        """Drops the line: the door's end sees the hang-up."""
        os.close(self.slave)
        os.close(self.master)
        self.master = None


def door_sys(path, com="COM1:", speed="2400", name="JOHN SMITH", minutes="45",
             graphics="GR"):
    """Writes a DOOR.SYS of 52 lines."""
    lines = ["0"] * 52
    lines[0], lines[1], lines[9], lines[18], lines[19] = com, speed, name, minutes, graphics
    lines[35] = ""
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))


def door32_sys(path, comm_type="2", handle="0", speed="38400", name="Jane Doe",
               alias="Sparrow", minutes="50", emulation="1", node="2"):
    """Writes a DOOR32.SYS of its 11 lines."""
    lines = [comm_type, handle, speed, "Ridgecard Test BBS 1.0", "1", name, alias, "20",
             minutes, emulation, node]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))


def config_line(work, number, value):
    """Sets line `number` (from 1) of the configuration in `work`."""
    path = os.path.join(work, "RIDGE-C.CFG")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[number - 1] = value.encode("cp437")
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def quit_from_menu(screen, also=()):
    """Leaves the main menu without playing: "7", then "Y". The screens in
    `also` are read meanwhile."""
    screen.wait_for("Your choice:", also=also)
    screen.send("7")
    screen.wait_for("Leave without playing today?", also=also)
    screen.send("y")


def chat_both_ways(sysop, caller):
    """In an open chat the sysop types "Hello" and the caller "Hi there":
    each line shows in its own window on both screens."""
    sysop.send("Hello")
    caller.wait_for("Hello", also=[sysop])
    caller.send("Hi there")
    sysop.wait_for("Hi there", also=[caller])
    for screen in (sysop, caller):
        assert screen.row(7)[19:24] == "Hello", screen.row(7)
        assert screen.row(12)[19:27] == "Hi there", screen.row(12)


def settle(*screens, seconds=0.5):
    """Reads every screen for a moment."""
    end = time.time() + seconds
    while time.time() < end:
        for s in screens:
            s.pump(0.05)


IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240


def split_telnet(data):
    """Splits what a telnet peer sent into its data (the byte 255
    undoubled) and its commands, in order: (verb, option) for WILL, WONT,
    DO and DONT, (SB, its bytes) for a subnegotiation, (verb, None) for the
    others. An unfinished command at the end is given back as the third
    part, to go in front of the next bytes read."""
    out, commands, i = bytearray(), [], 0
    while i < len(data):
        if data[i] != IAC:
            out.append(data[i])
            i += 1
            continue
        if i + 1 >= len(data):
            break
        verb = data[i + 1]
        if verb == IAC:
            out.append(IAC)
            i += 2
        elif verb in (WILL, WONT, DO, DONT):
            if i + 2 >= len(data):
                break
            commands.append((verb, data[i + 2]))
            i += 3
        elif verb == SB:
            end = data.find(bytes([IAC, SE]), i + 2)
            if end < 0:
                break
            commands.append((SB, data[i + 2:end]))
            i = end + 2
        else:
            commands.append((verb, None))
            i += 2
    return bytes(out), commands, data[i:]
