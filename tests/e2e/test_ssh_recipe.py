"""The SSH door: Debian's sshd, started by the test on 127.0.0.1 and a free
port with a host key and a configuration of its own, runs
contrib/ssh/ridgecard-ssh for the door's accounts as the Match block of
contrib/ssh/ridgecard.conf has it; callers log in with Debian's ssh client
and keys of their own, their screens read back with pyte. The accounts are
made for the test (useradd, so the test runs as root) and removed after it."""

import contextlib
import grp
import os
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import time

from door_harness import (NO_SHIPPED_FILES, Terminal, demo_copy, free_port,
                          note_output, quit_from_menu, read_text, run, wait_listening,
                          with_faked_clock)
from recipe_call import (assert_call_recorded, assert_calls_cleaned_up, calls_directory,
                         play_a_card_and_quit)
from test_game import title_shown
from test_utf8_caller import wait_until

START = "1994-12-25 14:02:00"
CONTRIB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "contrib")
SCRIPT = os.path.abspath(os.path.join(CONTRIB, "ssh", "ridgecard-ssh"))
SAMPLE = os.path.join(CONTRIB, "ssh", "ridgecard.conf")
SSHD = "/usr/sbin/sshd"
# The accounts and groups of the test are named after its process, so that
# those of a test that was killed are known and removed by the next one.
ACCOUNT = re.compile(r"^rcssh(\d+)[a-z]?$")


def gone(pid):
    return not os.path.exists("/proc/%d" % pid)


def remove_left_accounts():
    for entry in pwd.getpwall():
        found = ACCOUNT.match(entry.pw_name)
        if found and gone(int(found.group(1))):
            subprocess.run(["userdel", entry.pw_name], check=True)
    for entry in grp.getgrall():
        found = ACCOUNT.match(entry.gr_name)
        if found and gone(int(found.group(1))):
            subprocess.run(["groupdel", entry.gr_name], check=True)


def the_door_block(account_match, script_line, settings):
    """contrib/ssh/ridgecard.conf with the test's account, script, game
    directory and settings in place of the sample's: each of its three
    lines is there once."""
    with open(SAMPLE) as f:
        text = f.read()
    replaced = {}

    def put(pattern, line):
        nonlocal text
        text, count = re.subn(pattern, line.replace("\\", "\\\\"), text, flags=re.M)
        replaced[pattern] = count
    put(r"^Match User ridgecard$", "Match " + account_match)
    put(r"^\tForceCommand /usr/local/share/ridgecard/contrib/ssh/ridgecard-ssh /srv/ridgecard$",
        "\tForceCommand " + script_line)
    put(r"^\tSetEnv .*$", "\tSetEnv " + " ".join('%s="%s"' % kv for kv in sorted(settings.items())))
    assert all(count == 1 for count in replaced.values()), replaced
    return text


class SshBoard:
    """sshd on a free port of 127.0.0.1 for the game directory `work`, which
    `accounts` may log in to; the door's block matches `account_match`
    ("User NAME", "Group NAME")."""

    def __init__(self, build, work, accounts, account_match, settings=None):
        for needed in (SSHD, shutil.which("ssh"), shutil.which("ssh-keygen")):
            assert needed and os.access(needed, os.X_OK), \
                "sshd or ssh is not installed (scripts/deps)"
        assert os.geteuid() == 0, "the SSH door's test makes accounts: run it as root"
        self.accounts = accounts
        self.work = work
        self.said = None
        self.dir = tempfile.mkdtemp(prefix="ridgecard-ssh-")
        os.chmod(self.dir, 0o755)
        new_key(os.path.join(self.dir, "host_key"))
        # What the script and the door tell the sysop: a file every account
        # may append to.
        self.log = os.path.join(self.dir, "ssh.log")
        with open(self.log, "w"):
            pass
        os.chmod(self.log, 0o666)
        game = with_faked_clock(os.path.join(build, "ridge-c"), START)
        os.chmod(os.path.dirname(game), 0o755)
        self.calls = calls_directory()
        environment = {"RIDGE_C": game, "RIDGECARD_LOG": self.log, "TMPDIR": self.calls,
                       "RIDGECARD_SHARE": NO_SHIPPED_FILES}
        environment.update(settings or {})
        config = os.path.join(self.dir, "sshd_config")
        block = os.path.join(self.dir, "ridgecard.conf")
        with open(block, "w") as f:
            f.write(the_door_block(account_match, "%s %s" % (SCRIPT, work), environment))
        self.port = free_port()
        with open(config, "w") as f:
            f.write("\n".join([
                "ListenAddress 127.0.0.1",
                "Port %d" % self.port,
                "HostKey %s" % os.path.join(self.dir, "host_key"),
                "PidFile none",
                "UsePAM no",
                "AuthenticationMethods publickey",
                "AuthorizedKeysFile %s/%%u.keys" % accounts.home,
                "PermitRootLogin no",
                "AllowUsers " + " ".join(accounts.names),
                "Subsystem sftp /usr/lib/openssh/sftp-server",  # as Debian's sshd_config has it
                "Include " + block,
                ""]))
        # sshd's unprivileged child works in /run/sshd, which the package's
        # service makes at its start; it is left, as the service leaves it.
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen([SSHD, "-D", "-e", "-f", config],
                                        stdin=subprocess.DEVNULL, stdout=self.errors,
                                        stderr=self.errors)
        wait_listening(self.port, self.process, "sshd")

    def ssh(self, account, *options):
        return ["ssh", "-F", "/dev/null", "-i", self.accounts.key, "-p", str(self.port),
                "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                "-o", "BatchMode=yes", "-o", "IdentitiesOnly=yes", "-o", "LogLevel=ERROR"] \
            + list(options) + [account + "@127.0.0.1"]

    def call(self, account, *command):
        """A caller's ssh on a terminal of its own, asking for one there."""
        return Terminal(self.ssh(account, "-tt") + list(command), cwd=self.dir)

    def stop(self):
        """Stops sshd; returns what it and the script and the door said."""
        if self.said is not None:
            return self.said
        self.process.terminate()
        self.process.wait(timeout=10)
        self.errors.seek(0)
        said = self.errors.read().decode("utf-8", "replace")
        with open(self.log, errors="replace") as f:
            said += f.read()
        shutil.rmtree(self.dir, True)
        self.said = note_output("sshd, ridgecard-ssh and ridge-c", said)
        return self.said


def new_key(path):
    subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", path], check=True)


class Accounts:
    """`count` accounts of the test's own, removed when it ends, that log in
    with the test's key: each in a group made for them with `group`, else
    in the machine's group for users. Their home, which holds their
    authorized keys, is a directory of the test's, root's as sshd wants."""

    def __init__(self, count, group=False):
        remove_left_accounts()
        self.home = tempfile.mkdtemp(prefix="ridgecard-ssh-home-")
        os.chmod(self.home, 0o755)
        self.key = os.path.join(self.home, "caller_key")
        new_key(self.key)
        with open(self.key + ".pub") as f:
            public = f.read()
        self.group = "rcssh%d" % os.getpid() if group else None
        self.names = ["rcssh%d%s" % (os.getpid(), chr(ord("a") + n)) for n in range(count)]
        if self.group:
            subprocess.run(["groupadd", self.group], check=True)
        for name in self.names:
            subprocess.run(["useradd", "-M", "-d", self.home, "-s", "/bin/sh", "-p", "*"]
                           + (["-g", self.group] if self.group else ["-N"]) + [name],
                           check=True)
            with open(os.path.join(self.home, name + ".keys"), "w") as f:
                f.write(public)

    def remove(self):
        """Removes the accounts once the processes of their calls have
        ended; those still running after a while are killed."""
        for name in self.names:
            uid = pwd.getpwnam(name).pw_uid
            for _ in range(150):
                if not processes_of(uid):
                    break
                time.sleep(0.1)
            for pid in processes_of(uid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            for _ in range(50):
                if not processes_of(uid):
                    break
                time.sleep(0.1)
            subprocess.run(["userdel", name], check=True)
        if self.group:
            subprocess.run(["groupdel", self.group], check=True)
        shutil.rmtree(self.home, True)


def processes_of(uid):
    """The processes running as `uid` (the owner of their /proc entry)."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.stat("/proc/" + entry).st_uid == uid:
                found.append(int(entry))
        except FileNotFoundError:
            pass
    return found


def owned_by(work, account=None, group=None):
    """Hands the game directory to the door's account, or to the group of
    the callers' own accounts (writable by the group, which new files
    take)."""
    for top, dirs, files in os.walk(work):
        for name in [top] + [os.path.join(top, f) for f in files]:
            if account:
                shutil.chown(name, user=account)
            else:
                shutil.chown(name, group=group)
                os.chmod(name, os.stat(name).st_mode | 0o060 | (0o2010 if name == top else 0))


@contextlib.contextmanager
def ssh_door(build, count=1, group=False, settings=None):
    """A board of `count` accounts made for the test (one door account, or
    with `group` callers' accounts of their own in a group of theirs) and a
    game directory that is theirs, with sshd running the door for them.
    Yields the board; its `said` holds what sshd, the script and the door
    said once it has stopped, which a failure inside shows."""
    accounts = Accounts(count, group)
    try:
        work = demo_copy(build)
        if group:
            owned_by(work, group=accounts.group)
        else:
            owned_by(work, account=accounts.names[0])
        board = SshBoard(build, work, accounts,
                         "Group " + accounts.group if group else "User " + accounts.names[0],
                         settings)
        try:
            yield board
        except AssertionError as error:
            raise AssertionError("%s\nsshd, the script and the door said:\n%s"
                                 % (error, board.stop())) from None
        finally:
            board.said = board.stop()
    finally:
        accounts.remove()


def log_lines(work):
    return read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")


def test_a_caller_on_the_door_account_gives_his_name_plays_a_card_and_quits(build):
    with ssh_door(build) as board:
        caller = board.call(board.accounts.names[0])
        caller.wait_for("Ridgecard - your name please:", timeout=20)
        caller.send("Ann Example\r")
        player = play_a_card_and_quit(caller, board.work)
        assert caller.wait_exit(timeout=15) == 0, caller.text()
        assert "\ufffd" not in caller.raw, "a byte that is no UTF-8 reached the caller"
    work = board.work
    assert_call_recorded(work, "ANN EXAMPLE", player)
    assert_calls_cleaned_up(board.calls)


def test_callers_with_accounts_of_their_own_play_under_their_login_names(build):
    with ssh_door(build, count=2, group=True, settings={"RIDGECARD_NAME_FROM": "login"}) as board:
        # The second caller writes the files the first one made.
        for name in board.accounts.names:
            caller = board.call(name)
            caller.wait_for("* Press Any Key to continue *", timeout=20)
            caller.send("x")
            title_shown(caller, board.work)
            caller.send("x")
            quit_from_menu(caller)
            assert caller.wait_exit(timeout=15) == 0, caller.text()
    log = log_lines(board.work)
    names = board.accounts.names
    for n, name in enumerate(names):
        assert log[1 + 3 * n].startswith("IN: %s 14:" % name.upper()), (log, board.said)
        assert log[2 + 3 * n].endswith(" Quit Before Playing"), log
    assert_calls_cleaned_up(board.calls)


def test_a_dropped_connection_ends_the_call_and_frees_its_node(build):
    with ssh_door(build, settings={"RIDGECARD_NAME": "Ann Example"}) as board:
        name = board.accounts.names[0]
        caller = board.call(name)
        caller.wait_for("* Press Any Key to continue *", timeout=20)
        caller.child.kill(signal.SIGKILL)  # the client goes, and sshd hangs up the terminal
        log = os.path.join(board.work, "RIDGE-C.LOG")

        def dropped(calls):
            return os.path.exists(log) and read_text(log).count(" Carrier Dropped") == calls
        # A sanitized build on a loaded machine may take seconds to end.
        wait_until(lambda: dropped(1), "the game never logged the dropped line", [caller],
                   timeout=30)
        # The script removes the call's drop file, and the one node is free.
        wait_until(lambda: not os.listdir(board.calls),
                   "the drop file of the dropped call is left", [caller], timeout=30)
        again = board.call(name)
        again.wait_for("* Press Any Key to continue *", timeout=20)
        again.child.kill(signal.SIGKILL)
        wait_until(lambda: dropped(2) and not os.listdir(board.calls),
                   "the second call never logged its dropped line and went", [again],
                   timeout=30)
    log = log_lines(board.work)
    for n in (1, 4):
        assert log[n].startswith("IN: ANN EXAMPLE 14:02"), log
        assert log[n + 1].endswith(" Carrier Dropped"), log


def test_the_door_account_reaches_nothing_but_the_door(build):
    with ssh_door(build) as board:
        name = board.accounts.names[0]
        # A command of the caller's, with a terminal: the door instead.
        caller = board.call(name, "echo", "the", "shell", "ran")
        caller.wait_for("Ridgecard - your name please:", timeout=20)
        caller.child.terminate(force=True)
        assert "the shell ran" not in caller.raw, caller.raw
        # Without a terminal (a command, sftp): told so, and nothing runs.
        for options in (["-T", "echo", "the", "shell", "ran"], ["-s", "sftp"]):
            done = subprocess.run(board.ssh(name, options[0]) + options[1:],
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
            out = done.stdout.decode("utf-8", "replace")
            assert "Ridgecard needs a terminal: call with ssh -t." in out, (options, done)
            assert "the shell ran" not in out and done.returncode == 1, (options, done)
        # No forwarding: a connection through sshd to its own port, and a
        # port opened on the server's 127.0.0.1, are both refused.
        for options in (["-W", "127.0.0.1:%d" % board.port],
                        ["-N", "-o", "ExitOnForwardFailure=yes", "-R", "127.0.0.1:0:127.0.0.1:9"]):
            done = subprocess.run(board.ssh(name, *options), stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=30)
            err = done.stderr.decode("utf-8", "replace")
            assert done.returncode == 255 and ("administratively prohibited" in err
                                               or "forwarding failed" in err), (options, done)
    assert "no terminal: the caller asked for none" in board.said, board.said
    assert not os.path.exists(os.path.join(board.work, "RIDGE-C.LOG")), "no call was played"
    assert_calls_cleaned_up(board.calls)


if __name__ == "__main__":
    run([test_a_caller_on_the_door_account_gives_his_name_plays_a_card_and_quits,
         test_callers_with_accounts_of_their_own_play_under_their_login_names,
         test_a_dropped_connection_ends_the_call_and_frees_its_node,
         test_the_door_account_reaches_nothing_but_the_door])
