"""The installed programs: cmake --install into a temporary prefix, a local
session in a board directory that holds only its configuration (the message
library and the title screens come from the installation), a board's own
library winning over the shipped one, the data editor on the shipped
library and after a call, the programs' --version, the
scripts for the boards, the sysop's guide and the changelog with every path
they name, the Debian package cpack makes of the build (stripped programs,
its version and the programs' in agreement), and a configuration of the
build without the tests that needs no GoogleTest."""

import atexit
import gzip
import os
import re
import shutil
import stat
import subprocess
import tempfile

from door_harness import Terminal, cmake_cache, quit_from_menu, read_text, run

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SHIPPED = ["DOORINFO.DAT", "RIDGE-C.ANS", "RIDGE-C.ASC", "RIDGE-C.CFG", "RIDGE-C.SLB",
           "contrib", "ridge-c.slb.txt"]
PROGRAMS = ("ridge-c", "rc_setup", "rc_edit", "rc_slb", "rc_watch", "rc_league")

_prefix = {}
_package = {}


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


def doc(prefix):
    return os.path.join(prefix, "share", "doc", "ridgecard")


def gunzipped(path):
    with gzip.open(path, "rt", encoding="utf-8") as f:
        return f.read()


def files_under(top):
    """The files below `top`, as paths relative to it."""
    return sorted(os.path.relpath(os.path.join(d, name), top)
                  for d, _, names in os.walk(top) for name in names)


def version_text(version):
    """A version of the package, 4.2.5.1, as the programs write it (the
    guide's rule): the third number 5 is the one-half sign, the fourth the
    release letter."""
    major, minor, patch, release = (int(n) for n in version.split("."))
    text = "%d.%d" % (major, minor)
    text += "\u00bd" if patch == 5 else ".%d" % patch if patch else ""
    return text + (" " + chr(ord("A") + release - 1) if release else "")


def told_version(program):
    done = subprocess.run([program, "--version"], capture_output=True, stdin=subprocess.DEVNULL,
                          cwd=temporary_dir("ridgecard-version-"))
    assert done.returncode == 0 and done.stderr == b"", (program, done)
    line = done.stdout.decode("utf-8")
    assert line.startswith(os.path.basename(program) + " (Ridgecard) "), line
    return line.rstrip("\n").partition(") ")[2]


def footer_version(page):
    """The version in the footer of a compressed manual page."""
    found = re.search(r'^\.Os Ridgecard "(.*)"$', gunzipped(page), re.M)
    assert found, page
    return found.group(1).replace("\\(12", "\u00bd")


def packaged(build):
    """The Debian package cpack makes of the build, and the tree it unpacks
    to (once for all the tests)."""
    if build not in _package:
        out = temporary_dir("ridgecard-cpack-")
        done = subprocess.run(["cpack", "-G", "DEB", "--config",
                               os.path.join(build, "CPackConfig.cmake"), "-B", out],
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stdout + done.stderr
        [deb] = [os.path.join(out, name) for name in os.listdir(out) if name.endswith(".deb")]
        tree = temporary_dir("ridgecard-unpacked-")
        subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
        _package[build] = deb, tree
    return _package[build]


def package_field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], stdout=subprocess.PIPE, text=True,
                          check=True).stdout.strip()


def changelog_version(path):
    """The version of the first entry of a compressed Debian changelog, as
    dpkg reads it."""
    plain = os.path.join(temporary_dir("ridgecard-changelog-"), "changelog")
    with open(plain, "w", encoding="utf-8") as f:
        f.write(gunzipped(path))
    return subprocess.run(["dpkg-parsechangelog", "-l", plain, "-S", "Version"],
                          stdout=subprocess.PIPE, text=True, check=True).stdout.strip()


def elf_sections(path):
    listing = subprocess.run(["readelf", "-S", "-W", path], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    return set(re.findall(r"\]\s+(\.\S+)", listing))


# The files of contrib/ that name the program by its full path: the
# installed copy names the ridge-c installed with it.
NAMING_THE_PROGRAM = ("synchronet/install-xtrn.ini",)
SOURCE_PROGRAM = b"/usr/local/bin/ridge-c"


def assert_the_scripts_for_the_boards(shipped, prefix):
    """`shipped` holds contrib/ of the source tree as it is, each script
    executable for every user (a board runs it as its own account), except
    that the files naming the program name it under `prefix`, the prefix
    the install was made for."""
    source = os.path.join(SOURCE, "contrib")
    assert files_under(shipped) == files_under(source), files_under(shipped)
    scripts = []
    for name in files_under(source):
        with open(os.path.join(source, name), "rb") as f:
            text = f.read()
        if name in NAMING_THE_PROGRAM:
            assert SOURCE_PROGRAM in text, name
            text = text.replace(SOURCE_PROGRAM, os.path.join(prefix, "bin", "ridge-c").encode())
        with open(os.path.join(shipped, name), "rb") as f:
            assert f.read() == text, name
        mode = os.stat(os.path.join(shipped, name)).st_mode
        if text.startswith(b"#!") or os.stat(os.path.join(source, name)).st_mode & stat.S_IXUSR:
            assert mode & 0o555 == 0o555, (name, oct(mode))
            scripts.append(name)
        else:
            assert mode & 0o111 == 0, (name, oct(mode))
    assert "README.md" in files_under(shipped) and scripts, files_under(shipped)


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
    for program in PROGRAMS:
        assert os.access(os.path.join(prefix, "bin", program), os.X_OK), program
    assert sorted(os.listdir(share(prefix))) == SHIPPED, os.listdir(share(prefix))
    with open(os.path.join(build, "RIDGE-C.SLB"), "rb") as built, \
            open(os.path.join(share(prefix), "RIDGE-C.SLB"), "rb") as shipped:
        assert built.read() == shipped.read()
    assert os.path.getsize(os.path.join(share(prefix), "DOORINFO.DAT")) == 250 * 46
    assert read_text(os.path.join(share(prefix), "RIDGE-C.CFG")).count("\r\n") == 14
    for program in PROGRAMS:
        page = os.path.join(prefix, "share", "man", "man6", program + ".6.gz")
        with gzip.open(page, "rt") as f:
            text = f.read()
        assert ".Dt %s 6" % program.upper() in text, program
        assert ".Sh EXIT STATUS" in text and "@" not in text, program  # every @NAME@ filled in
    with open(os.path.join(prefix, "share", "doc", "ridgecard", "copyright")) as f:
        assert "MIT License" in f.read()


def test_the_install_carries_the_scripts_for_the_boards(build):
    prefix = installed(build)
    assert_the_scripts_for_the_boards(os.path.join(share(prefix), "contrib"), prefix)


def test_the_install_carries_the_guide_and_the_changelog(build):
    prefix = installed(build)
    with open(os.path.join(SOURCE, "docs", "sysop.md"), encoding="utf-8") as f:
        written = f.read()
    guide = gunzipped(os.path.join(doc(prefix), "sysop.md.gz"))
    assert guide == written, "the installed guide is not docs/sysop.md"
    version = changelog_version(os.path.join(doc(prefix), "changelog.Debian.gz"))
    upstream, _, revision = version.rpartition("-")
    assert upstream == cmake_cache(build)["CMAKE_PROJECT_VERSION"] and revision.isdigit(), version
    # The guide's table of what is installed names every file of the
    # scripts' directory and of the documentation's.
    table = guide.partition("### What is installed")[2].partition("\n#")[0]
    for name in files_under(os.path.join(share(prefix), "contrib")):
        assert "share/ridgecard/contrib/" + name in table, name
    for name in files_under(doc(prefix)):
        assert "share/doc/ridgecard/" + name in table, name


# A path that names one of the installed directories (or the scripts'
# directory under another name).
NAMED_PATH = re.compile(r"[\w./+-]*(?:share/(?:doc/)?ridgecard|ridgecard/contrib)[\w./+-]*")


def synchronet_ini(path):
    """The sections of one of Synchronet's .ini files as install-xtrn.js
    reads them: "[name]" lines, "key = value" or "key: value" (the root
    section's style), ";" comments; the root section is named ""."""
    sections, current = {"": {}}, ""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
                assert current not in sections, current
                sections[current] = {}
                continue
            key, separator, value = line.partition("=")
            if not separator or ":" in key:
                key, separator, value = line.partition(":")
            assert separator, "no key and value: %r" % line
            sections[current][key.strip().lower()] = value.strip()
    return sections


def test_the_install_xtrn_ini_names_the_installed_door(build):
    """What Synchronet's installer adds: the door started by the ridge-c of
    this install with the one-line form (Standard I/O, its output
    translated by the board, DOOR.SYS), and the nightly maintenance
    event."""
    prefix = installed(build)
    ridge_c = os.path.join(prefix, "bin", "ridge-c")
    ini = synchronet_ini(os.path.join(share(prefix), "contrib", "synchronet", "install-xtrn.ini"))
    assert ini[""]["name"] == "Ridgecard" and "Games" in ini[""]["cats"].split(","), ini[""]
    door = ini["prog:RIDGECRD"]
    # The board splits the command line at blanks and runs it without a
    # shell; since 3.20 it holds 100 characters.
    argv = door["cmd"].split(" ")
    assert argv[0] == ridge_c and os.access(ridge_c, os.X_OK), door["cmd"]
    assert len(door["cmd"]) <= 100, door["cmd"]
    options = argv[1:]
    for option, value in (("--dropfile", "%f"), ("--node", "%#")):
        assert options[options.index(option) + 1] == value, door["cmd"]
    assert "--stdio" in options and "--utf8" not in options, door["cmd"]
    settings = {flag.strip() for flag in door["settings"].split("|")}
    # Native, Standard I/O (XTRN_IO_INTS), translated (no XTRN_BIN), no echo.
    assert settings == {"XTRN_NATIVE", "XTRN_IO_INTS", "XTRN_NOECHO", "XTRN_MULTIUSER"}, settings
    assert door["type"] == "XTRN_GAP", door  # GAP (extended) DOOR.SYS, 52 lines
    assert "startup_dir" not in door, door  # the game directory the file is copied to
    event = ini["event:RIDGEMNT"]
    assert event["cmd"] == ridge_c + " --maintenance", event
    assert event["settings"] == "XTRN_NATIVE" and event["days"] == "127", event
    assert 0 <= int(event["time"]) < 24 * 60, event  # minutes after midnight
    # Its checks before it installs name the same program and the game's
    # configuration.
    checks = [section for name, section in ini.items() if name.startswith("pre-eval:")]
    assert any('"RIDGE-C.CFG"' in c["cmd"] for c in checks), checks
    named = [c["cmd"] for c in checks if "file_exists" in c["cmd"]]
    assert named == ['file_exists("%s")' % ridge_c], named
    assert all(c["required"] == "true" and c["prompt"] == "false" and c["fail"] for c in checks)


def test_every_installed_path_the_scripts_and_the_guide_name_is_there(build):
    prefix = installed(build)
    texts = {}  # what a sysop reads, by where it is
    for name in files_under(os.path.join(share(prefix), "contrib")):
        with open(os.path.join(share(prefix), "contrib", name), encoding="utf-8") as f:
            texts["contrib/" + name] = f.read()
    texts["the guide"] = gunzipped(os.path.join(doc(prefix), "sysop.md.gz"))
    for program in PROGRAMS:
        texts[program + "(6)"] = gunzipped(
            os.path.join(prefix, "share", "man", "man6", program + ".6.gz"))
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        texts["README.md"] = f.read()
    named, missing = set(), []
    for where, text in texts.items():
        for path in NAMED_PATH.findall(text):
            path = path.rstrip(".")
            named.add(path)
            # Under any prefix: the part from share/ on is below the prefix.
            at = path.find("share/")
            if at < 0 or not os.path.exists(os.path.join(prefix, path[at:])):
                missing.append("%s names %s" % (where, path))
    assert not missing, "\n".join(missing)
    assert any("contrib/" in path for path in named), sorted(named)


def test_the_debian_package_has_stripped_programs_and_one_version(build):
    deb, tree = packaged(build)
    prefix = os.path.join(tree, cmake_cache(build)["CMAKE_INSTALL_PREFIX"].lstrip("/"))
    assert package_field(deb, "Package") == "ridgecard"
    version = package_field(deb, "Version")
    upstream = version.rpartition("-")[0]
    assert upstream == cmake_cache(build)["CMAKE_PROJECT_VERSION"], version
    assert changelog_version(os.path.join(doc(prefix), "changelog.Debian.gz")) == version
    # The programs, their manual pages and the guide write the version the
    # game's way; the guide explains it beside the package's.
    text = version_text(upstream)
    for program in PROGRAMS:
        built = elf_sections(os.path.join(build, program))
        shipped = elf_sections(os.path.join(prefix, "bin", program))
        assert ".symtab" in built, sorted(built)
        assert ".symtab" not in shipped and not any(n.startswith(".debug") for n in shipped), \
            (program, sorted(shipped))
        assert told_version(os.path.join(prefix, "bin", program)) == text, program
        page = os.path.join(prefix, "share", "man", "man6", program + ".6.gz")
        assert footer_version(page) == text, program
    guide = gunzipped(os.path.join(doc(prefix), "sysop.md.gz"))
    for shown in (text, upstream, version):
        assert shown in guide, shown
    assert_the_scripts_for_the_boards(os.path.join(share(prefix), "contrib"),
                                      cmake_cache(build)["CMAKE_INSTALL_PREFIX"])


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


def test_the_installed_editor_runs_on_the_shipped_library_after_a_call(build):
    prefix = installed(build)
    work = board(prefix)
    term = game(prefix, work)  # the sysop plays, and leaves without a hand
    term.wait_for("Press Any Key to continue")
    term.send("x")
    term.wait_for("top the day, rule the month")
    term.send("x")
    quit_from_menu(term)
    assert term.wait_exit() == 0, term.text()
    editor = os.path.join(prefix, "bin", "rc_edit")
    environment = dict(os.environ, RIDGECARD_SHARE=share(prefix))
    done = subprocess.run([editor, "champions"], cwd=work, env=environment,
                          capture_output=True, text=True, stdin=subprocess.DEVNULL)
    assert (done.returncode, done.stderr) == (0, ""), done
    assert done.stdout.endswith("The champions agree with the player file: nothing written\n")
    # The full-screen editor's screens are entries of the shipped library.
    term = Terminal([editor], cwd=work, env={"RIDGECARD_SHARE": share(prefix)})
    term.wait_for("the month's players")
    term.wait_for("No player has played this month yet.")
    term.send("\x1b")
    assert term.wait_exit() == 0, term.text()


def test_a_library_missing_everywhere_is_still_told(build):
    prefix = installed(build)
    work = temporary_dir("ridgecard-board-")
    term = Terminal([os.path.join(prefix, "bin", "rc_setup")], cwd=work,
                    env={"RIDGECARD_SHARE": temporary_dir("ridgecard-empty-share-")})
    term.wait_for("RIDGE-C.SLB file does not exist and is needed to run.")
    assert term.wait_exit() == 1, term.text()


def test_the_programs_tell_their_version(build):
    prefix = installed(build)
    for program in PROGRAMS:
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
    for program in PROGRAMS:
        assert program in targets, (program, targets)
    assert "door_tests" not in targets, targets
    # With the tests on, GoogleTest hidden from CMake is missed.
    _, done = configure([])
    assert done.returncode != 0 and "GTest" in done.stdout + done.stderr, done.stdout


if __name__ == "__main__":
    run([test_the_install_lays_out_programs_files_and_pages,
         test_the_install_carries_the_scripts_for_the_boards,
         test_the_install_carries_the_guide_and_the_changelog,
         test_the_install_xtrn_ini_names_the_installed_door,
         test_every_installed_path_the_scripts_and_the_guide_name_is_there,
         test_the_debian_package_has_stripped_programs_and_one_version,
         test_a_local_session_runs_on_the_shipped_files,
         test_the_boards_own_library_wins,
         test_an_empty_directory_runs_the_installed_setup_on_the_shipped_library,
         test_the_installed_editor_runs_on_the_shipped_library_after_a_call,
         test_a_library_missing_everywhere_is_still_told,
         test_the_programs_tell_their_version,
         test_the_programs_configure_without_googletest])
