"""The installed programs: cmake --install into a temporary prefix, a local
session in a board directory that holds only its configuration (the message
library and the title screens come from the installation), a board's own
library winning over the shipped one, the three programs' --version, and a
configuration of the build without the tests that needs no GoogleTest."""

import atexit
import gzip
import os
import shutil
import subprocess
import tempfile

from door_harness import Terminal, quit_from_menu, read_text, run

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SHIPPED = ["DOORINFO.DAT", "RIDGE-C.ANS", "RIDGE-C.ASC", "RIDGE-C.CFG", "RIDGE-C.SLB",
           "ridge-c.slb.txt"]

_prefix = {}


def temporary_dir(prefix):
    path = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, path, True)
    return path


def installed(build):
    """The prefix the build was installed into (once for all the tests)."""
    if build not in _prefix:
        prefix = temporary_dir("ridgecard-prefix-")
        done = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stdout + done.stderr
        _prefix[build] = prefix
    return _prefix[build]


def share(prefix):
    return os.path.join(prefix, "share", "ridgecard")


def board(prefix):
    """A board directory with the sample configuration and node table only."""
    work = temporary_dir("ridgecard-board-")
    for name in ("RIDGE-C.CFG", "DOORINFO.DAT"):
        shutil.copy(os.path.join(share(prefix), name), work)
    return work


def game(prefix, work, shared=None):
    return Terminal([os.path.join(prefix, "bin", "ridge-c"), "LOCAL"], cwd=work,
                    env={"RIDGECARD_SHARE": shared or share(prefix)},
                    faketime="1994-12-25 14:02:00")


def test_the_install_lays_out_programs_files_and_pages(build):
    prefix = installed(build)
    for program in ("ridge-c", "rc_setup", "rc_slb"):
        assert os.access(os.path.join(prefix, "bin", program), os.X_OK), program
    assert sorted(os.listdir(share(prefix))) == SHIPPED, os.listdir(share(prefix))
    with open(os.path.join(build, "RIDGE-C.SLB"), "rb") as built, \
            open(os.path.join(share(prefix), "RIDGE-C.SLB"), "rb") as shipped:
        assert built.read() == shipped.read()
    assert os.path.getsize(os.path.join(share(prefix), "DOORINFO.DAT")) == 250 * 46
    assert read_text(os.path.join(share(prefix), "RIDGE-C.CFG")).count("\r\n") == 14
    for program in ("ridge-c", "rc_setup", "rc_slb"):
        page = os.path.join(prefix, "share", "man", "man6", program + ".6.gz")
        with gzip.open(page, "rt") as f:
            text = f.read()
        assert ".Dt %s 6" % program.upper() in text, program
        assert ".Sh EXIT STATUS" in text and "@" not in text, program  # every @NAME@ filled in
    with open(os.path.join(prefix, "share", "doc", "ridgecard", "copyright")) as f:
        assert "MIT License" in f.read()


def test_a_local_session_runs_on_the_shipped_files(build):
    prefix = installed(build)
    work = board(prefix)
    term = game(prefix, work)
    term.wait_for("Press Any Key to continue")
    # The opening screen is entry 1 of the shipped library.
    assert "The daily patience tournament: same deals for every player" in term.text()
    assert "Version 4.2\u00bd A" in term.text()
    term.send("x")
    term.wait_for("top the day, rule the month")  # the shipped title screen
    term.send("x")
    quit_from_menu(term)
    status = term.wait_exit()
    assert status == 0, (status, term.text())
    left = sorted(os.listdir(work))
    for name in ("RIDGE-C.SLB", "RIDGE-C.ANS", "RIDGE-C.ASC"):
        assert name not in left, left  # nothing was copied into the board


def test_the_boards_own_library_wins(build):
    prefix = installed(build)
    work = board(prefix)
    rc_slb = os.path.join(prefix, "bin", "rc_slb")
    source = os.path.join(work, "own.slb.txt")
    subprocess.run([rc_slb, "dump", os.path.join(share(prefix), "RIDGE-C.SLB"), source],
                   check=True)
    with open(source, encoding="utf-8") as f:
        text = f.read()
    assert "The daily patience tournament: same deals" in text
    with open(source, "w", encoding="utf-8") as f:
        f.write(text.replace("The daily patience tournament: same deals",
                             "Our own board's tournament: same deals"))
    subprocess.run([rc_slb, "build", source, os.path.join(work, "ridge-c.slb")], check=True)
    term = game(prefix, work)
    term.wait_for("Press Any Key to continue")
    assert "Our own board's tournament: same deals for every player" in term.text()
    assert "The daily patience tournament: same deals" not in term.text()
    term.send("x")
    term.wait_for("top the day, rule the month")  # no screen of its own: the shipped one
    term.send("x")
    quit_from_menu(term)
    assert term.wait_exit() == 0, term.text()


def test_an_empty_directory_runs_the_installed_setup_on_the_shipped_library(build):
    prefix = installed(build)
    work = temporary_dir("ridgecard-board-")
    term = game(prefix, work)  # no configuration: rc_setup, found beside ridge-c
    term.wait_for("Configuration File Not Found, Editing New File")
    term.wait_for("BBS name:")
    term.send("\x1b")
    term.wait_for("Save the configuration?")
    term.send("n")
    assert term.wait_exit() == 0, term.text()
    assert os.listdir(work) == [], os.listdir(work)


def test_a_library_missing_everywhere_is_still_told(build):
    prefix = installed(build)
    work = temporary_dir("ridgecard-board-")
    term = Terminal([os.path.join(prefix, "bin", "rc_setup")], cwd=work,
                    env={"RIDGECARD_SHARE": temporary_dir("ridgecard-empty-share-")})
    term.wait_for("RIDGE-C.SLB file does not exist and is needed to run.")
    assert term.wait_exit() == 1, term.text()


def test_the_programs_tell_their_version(build):
    prefix = installed(build)
    for program in ("ridge-c", "rc_setup", "rc_slb"):
        done = subprocess.run([os.path.join(prefix, "bin", program), "--version"],
                              capture_output=True, stdin=subprocess.DEVNULL,
                              cwd=temporary_dir("ridgecard-version-"))
        assert done.returncode == 0, (program, done)
        assert done.stdout.decode("utf-8") == program + " (Ridgecard) 4.2\u00bd A\n", done
        assert done.stderr == b"", done


def configure(options):
    tree = temporary_dir("ridgecard-configure-")
    return tree, subprocess.run(["cmake", "-S", SOURCE, "-B", tree,
                                 "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"] + options,
                                capture_output=True, text=True)


def test_the_programs_configure_without_googletest(build):
    tree, done = configure(["-DBUILD_TESTING=OFF"])
    assert done.returncode == 0, done.stdout + done.stderr
    targets = subprocess.run(["cmake", "--build", tree, "--target", "help"],
                             capture_output=True, text=True, check=True).stdout
    assert "ridge-c" in targets and "rc_setup" in targets and "rc_slb" in targets, targets
    assert "door_tests" not in targets, targets
    # With the tests on, GoogleTest hidden from CMake is missed.
    _, done = configure([])
    assert done.returncode != 0 and "GTest" in done.stdout + done.stderr, done.stdout


if __name__ == "__main__":
    run([test_the_install_lays_out_programs_files_and_pages,
         test_a_local_session_runs_on_the_shipped_files,
         test_the_boards_own_library_wins,
         test_an_empty_directory_runs_the_installed_setup_on_the_shipped_library,
         test_a_library_missing_everywhere_is_still_told,
         test_the_programs_tell_their_version,
         test_the_programs_configure_without_googletest])
