"""The harness fails a test whose program has a sanitizer report, on its
terminal or in the sanitizers' logs, or a failed check, even when the test
took the program's end for an expected failure; with the sanitizers built
in, real faults are caught that way and the faked clock still works."""

import os
import signal
import subprocess
import sys

from door_harness import (SANITIZER_EXIT, Terminal, asan_runtime, faked_clock, note_output,
                          run, run_one, with_faked_clock)

FAKE_REPORT = ("==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020\n"
               "READ of size 4 at 0x6020 thread T0\n")


def test_a_report_on_the_terminal_fails_the_test(build):
    def exits_as_expected(build):
        term = Terminal(["/bin/sh", "-c", "echo starting; printf '%s'; exit 1" % FAKE_REPORT],
                        cwd=build)
        assert term.wait_exit() == 1  # what a test of the error report expects

    failure = run_one(exits_as_expected, build)
    assert failure is not None, "the report went unnoticed"
    assert "heap-use-after-free" in failure and "starting" not in failure, failure


def test_a_report_in_the_logs_fails_the_test(build):
    # A program with its standard error thrown away writes its report where
    # the options it inherits say.
    writer = ("import os\n"
              "options = dict(o.split('=', 1) for o in os.environ['ASAN_OPTIONS'].split(':'))\n"
              "with open('%%s.%%d' %% (options['log_path'], os.getpid()), 'w') as f:\n"
              "    f.write(%r)\n" % FAKE_REPORT)

    def ignores_standard_error(build):
        done = subprocess.run([sys.executable, "-c", writer], stderr=subprocess.DEVNULL)
        assert done.returncode == 0

    failure = run_one(ignores_standard_error, build)
    assert failure is not None, "the logged report went unnoticed"
    assert "heap-use-after-free" in failure, failure


def test_a_report_in_piped_output_fails_the_test(build):
    def reads_standard_error(build):
        done = subprocess.run(["/bin/sh", "-c", "printf '%s' >&2; exit 1" % FAKE_REPORT],
                              stderr=subprocess.PIPE)
        note_output("sh", done.stderr)
        assert done.returncode == 1

    failure = run_one(reads_standard_error, build)
    assert failure is not None, "the report on standard error went unnoticed"
    assert "the output of sh" in failure and "heap-use-after-free" in failure, failure


def test_a_test_without_reports_stands_as_it_is(build):
    def clean(build):
        term = Terminal(["/bin/sh", "-c", "echo runtime is fine; exit 1"], cwd=build)
        assert term.wait_exit() == 1

    def failing(build):
        assert False, "its own failure"

    assert run_one(clean, build) is None
    assert run_one(failing, build) == "its own failure"


def test_the_clock_is_faked_under_the_sanitizers(build):
    shown = []

    def reads_the_clock(build):
        done = subprocess.run([os.path.join(build, "sanitizer_fault"), "clock"],
                              env=dict(os.environ, **faked_clock("1994-12-25 14:02:00")),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        shown.append(done.stdout)
        assert done.returncode == 0, done.stderr

    def through_a_shell(build):
        # The shell between has nothing preloaded: it would hang if it had.
        door = with_faked_clock(os.path.join(build, "sanitizer_fault"), "1994-12-25 14:02:00")
        done = subprocess.run(["/bin/sh", "-c", '"$0" clock', door], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=30)
        shown.append(done.stdout)
        assert done.returncode == 0, done.stderr

    assert run_one(reads_the_clock, build) is None
    assert run_one(through_a_shell, build) is None
    assert shown == ["12-25-1994 14:02\n"] * 2, shown


def test_real_faults_fail_the_test(build):
    for fault, found in (("use-after-free", "ERROR: AddressSanitizer: heap-use-after-free"),
                         ("overflow-int", "runtime error: signed integer overflow"),
                         ("leak", "ERROR: LeakSanitizer: detected memory leaks")):
        statuses = []

        def piped(build):
            done = subprocess.run([os.path.join(build, "sanitizer_fault"), fault],
                                  env=dict(os.environ, **faked_clock("1994-12-25 14:02:00")),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            note_output("sanitizer_fault", done.stderr)
            statuses.append(done.returncode)

        failure = run_one(piped, build)
        assert statuses == [SANITIZER_EXIT], (fault, statuses)
        assert failure is not None and found in failure, (fault, failure)
        assert "sanitizer_fault.cc" in failure, (fault, failure)  # the report's stack


def test_a_failed_check_fails_the_test(build):
    # A failed RIDGE_DCHECK aborts with its place and condition, on the
    # terminal as well as in piped output.
    statuses = []

    def piped(build):
        done = subprocess.run([os.path.join(build, "sanitizer_fault"), "check"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        note_output("sanitizer_fault", done.stderr)
        statuses.append(done.returncode)

    def on_a_terminal(build):
        term = Terminal([os.path.join(build, "sanitizer_fault"), "check"], cwd=build)
        term.wait_exit()
        statuses.append(-term.child.signalstatus)

    for how in (piped, on_a_terminal):
        failure = run_one(how, build)
        assert failure is not None, how.__name__
        assert "sanitizer_fault.cc:" in failure, failure
        assert "check failed: cards_left > 0" in failure, failure
    assert statuses == [-signal.SIGABRT] * 2, statuses


def test_a_real_fault_on_the_terminal_fails_the_test(build):
    def on_a_terminal(build):
        # Without a log, the report goes to standard error: the terminal.
        term = Terminal([os.path.join(build, "sanitizer_fault"), "overflow-int"], cwd=build,
                        env={"UBSAN_OPTIONS": "exitcode=%d" % SANITIZER_EXIT})
        assert term.wait_exit() == SANITIZER_EXIT

    failure = run_one(on_a_terminal, build)
    assert failure is not None and "the terminal of" in failure, failure
    assert "signed integer overflow" in failure, failure


TESTS = [test_a_report_on_the_terminal_fails_the_test, test_a_report_in_the_logs_fails_the_test,
         test_a_report_in_piped_output_fails_the_test, test_a_test_without_reports_stands_as_it_is]
if asan_runtime():  # the faulty program is built with the sanitizers only
    TESTS += [test_the_clock_is_faked_under_the_sanitizers, test_real_faults_fail_the_test,
              test_a_failed_check_fails_the_test, test_a_real_fault_on_the_terminal_fails_the_test]

if __name__ == "__main__":
    run(TESTS)
