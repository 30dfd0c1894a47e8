"""Runs the built programs through pseudo-terminals and reads their screens
back with an independent terminal emulator (pyte)."""

import argparse
import atexit
import os
import shutil
import sys
import tempfile
import time

import pexpect
import pyte

ROWS, COLS = 25, 80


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


class Terminal:
    """A program on a pseudo-terminal, with the screen it paints."""

    def __init__(self, argv, cwd, env=None, faketime=None):
        environment = dict(os.environ)
        environment["TERM"] = "xterm"
        if env:
            environment.update(env)
        if faketime:  # the clock starts at this time and runs on
            argv = ["faketime", faketime] + list(argv)
        self.screen = pyte.Screen(COLS, ROWS)
        self.stream = pyte.Stream(self.screen)
        self.child = pexpect.spawn(argv[0], argv[1:], cwd=cwd, env=environment,
                                   dimensions=(ROWS, COLS), encoding="utf-8",
                                   codec_errors="replace")

    def pump(self, seconds=0.1):
        end = time.time() + seconds
        while True:
            try:
                data = self.child.read_nonblocking(65536, timeout=max(0.0, end - time.time()))
                self.stream.feed(data)
            except pexpect.TIMEOUT:
                break
            except pexpect.EOF:
                break
            if time.time() >= end:
                break

    def row(self, n):
        """Row n (1-based) of the screen as text."""
        return self.screen.display[n - 1]

    def text(self):
        return "\n".join(self.screen.display)

    def wait_for(self, needle, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            if needle in self.text():
                return True
            if not self.child.isalive():
                self.pump(0.2)
                return needle in self.text()
            self.pump(0.1)
        raise AssertionError("screen never showed %r; it shows:\n%s" % (needle, self.text()))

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


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("cp437")


def run(tests):
    """Runs the test functions, printing a closing line ctest can read."""
    build = build_dir()
    passed = failed = 0
    for test in tests:
        try:
            test(build)
            passed += 1
            print("ok   %s" % test.__name__)
        except Exception as error:  # report every failure, then go on
            failed += 1
            print("FAIL %s: %s" % (test.__name__, error))
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)
