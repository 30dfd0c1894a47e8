"""The competition's data files by their byte layouts, read and built with
struct (little-endian, text in code page 437, space-padded): the tools of the
end-to-end tests of the records (test_records_nodes.py, test_records_months.py),
kept apart from the program's own code."""

import atexit
import os
import random
import re
import shutil
import struct
import subprocess
import tempfile

from door_harness import faked_clock, note_output

PLAYER_SIZE = 504
CHAMP_SIZE = 1382
RESULT_SIZE = 114
HANDS_SIZE = 1166
SCALE = 10000  # an Amount is the value times 10 000

MARKER_LINE = b"Temp File For Multi-Node Maintenance.\r\n"


def text(value, width):
    data = value.encode("cp437") if isinstance(value, str) else value
    return data[:width].ljust(width, b" ")


def untext(data):
    return data.decode("cp437")


# --- player records -------------------------------------------------------

def player(name, day_scores=None, days_played=0, hands_won=0, hands_allowed=3,
           hands_played=None, free_hands=0, last_visit="", days_done=(), extra_today=0,
           month_score=None):
    """The 504 bytes of one player record. `day_scores` maps day to points;
    the month score is their sum unless given."""
    day_scores = day_scores or {}
    hands_played = hands_played or {}
    b = bytearray(PLAYER_SIZE)
    b[0:30] = text(name, 30)
    for d, points in day_scores.items():
        struct.pack_into("<q", b, 30 + 8 * d, points * SCALE)
    total = sum(day_scores.values()) if month_score is None else month_score
    struct.pack_into("<q", b, 286, total * SCALE)
    struct.pack_into("<hh", b, 294, days_played, hands_won)
    for d in range(1, 32):
        struct.pack_into("<h", b, 298 + 2 * d, hands_allowed)
        struct.pack_into("<h", b, 362 + 2 * d, hands_played.get(d, 0))
        struct.pack_into("<h", b, 438 + 2 * d, -1 if d in days_done else 0)
    struct.pack_into("<h", b, 426, free_hands)
    b[428:438] = text(last_visit, 10)
    struct.pack_into("<h", b, 502, extra_today)
    return bytes(b)


def read_player(b):
    return {
        "name": untext(b[0:30]),
        "day_score": [struct.unpack_from("<q", b, 30 + 8 * d)[0] for d in range(32)],
        "month_score": struct.unpack_from("<q", b, 286)[0],
        "days_played": struct.unpack_from("<h", b, 294)[0],
        "hands_won": struct.unpack_from("<h", b, 296)[0],
        "hands_allowed": [struct.unpack_from("<h", b, 298 + 2 * d)[0] for d in range(32)],
        "hands_played": [struct.unpack_from("<h", b, 362 + 2 * d)[0] for d in range(32)],
        "free_hands": struct.unpack_from("<h", b, 426)[0],
        "last_visit": untext(b[428:438]),
        "day_done": [struct.unpack_from("<h", b, 438 + 2 * d)[0] for d in range(32)],
        "extra_today": struct.unpack_from("<h", b, 502)[0],
    }


def read_players(path):
    with open(path, "rb") as f:
        data = f.read()
    assert len(data) % PLAYER_SIZE == 0, "%s: %d bytes" % (path, len(data))
    return [read_player(data[i:i + PLAYER_SIZE]) for i in range(0, len(data), PLAYER_SIZE)]


# --- champions ------------------------------------------------------------

def champs(last_name="No Champ", last_score=0, last_date="", all_name="Nobody",
           all_score=0, all_date="", day_champs=None, last_maint_day=1, reserved=0,
           results_month=0):
    """The 1382 bytes of the champions record. `day_champs` maps day to
    (record number, name, points); the other days are "Nobody Yet"."""
    day_champs = day_champs or {}
    b = bytearray(CHAMP_SIZE)
    b[0:30] = text(last_name, 30)
    struct.pack_into("<q", b, 30, last_score * SCALE)
    b[38:48] = text(last_date, 10)
    struct.pack_into("<h", b, 48, results_month)
    b[50:80] = text(all_name, 30)
    struct.pack_into("<q", b, 80, all_score * SCALE)
    b[88:98] = text(all_date, 10)
    struct.pack_into("<h", b, 98, reserved)
    for d in range(1, 32):
        rec, name, points = day_champs.get(d, (0, "Nobody Yet", 0))
        struct.pack_into("<H", b, 100 + 2 * d, rec)  # record numbers 1-65535
        b[164 + 30 * d:194 + 30 * d] = text(name, 30)
        struct.pack_into("<q", b, 1124 + 8 * d, points * SCALE)
    struct.pack_into("<h", b, 1380, last_maint_day)
    return bytes(b)


def read_champs(path):
    with open(path, "rb") as f:
        b = f.read()
    assert len(b) == CHAMP_SIZE, "%s: %d bytes" % (path, len(b))
    return {
        "last_name": untext(b[0:30]),
        "last_score": struct.unpack_from("<q", b, 30)[0],
        "last_date": untext(b[38:48]),
        "results_month": struct.unpack_from("<h", b, 48)[0],
        "all_name": untext(b[50:80]),
        "all_score": struct.unpack_from("<q", b, 80)[0],
        "all_date": untext(b[88:98]),
        "change_under_way": struct.unpack_from("<h", b, 98)[0],
        "day_rec": [struct.unpack_from("<H", b, 100 + 2 * d)[0] for d in range(32)],
        "day_name": [untext(b[164 + 30 * d:194 + 30 * d]) for d in range(32)],
        "day_score": [struct.unpack_from("<q", b, 1124 + 8 * d)[0] for d in range(32)],
        "last_maint_day": struct.unpack_from("<h", b, 1380)[0],
        "bytes": b,
    }


# --- results --------------------------------------------------------------

def result(name, month_score, bonus, days_won, days_played, hands_won, free_hands):
    """The 114 bytes of one results record; `days_won` a list of days."""
    won = "".join("%02d" % d for d in sorted(days_won))
    return (text(name, 30) + struct.pack("<qq", month_score * SCALE, bonus * SCALE)
            + text(won, 62) + struct.pack("<hhh", days_played, hands_won, free_hands))


def read_result(b):
    return {
        "name": untext(b[0:30]),
        "month_score": struct.unpack_from("<q", b, 30)[0],
        "bonus": struct.unpack_from("<q", b, 38)[0],
        "days_won": untext(b[46:108]),
        "days_played": struct.unpack_from("<h", b, 108)[0],
        "hands_won": struct.unpack_from("<h", b, 110)[0],
        "free_hands": struct.unpack_from("<h", b, 112)[0],
    }


def read_results(path):
    with open(path, "rb") as f:
        data = f.read()
    assert len(data) % RESULT_SIZE == 0, "%s: %d bytes" % (path, len(data))
    return [read_result(data[i:i + RESULT_SIZE]) for i in range(0, len(data), RESULT_SIZE)]


# --- the node table ---------------------------------------------------------

NODE_SIZE = 46


def node_record(port="0000", irq="0", directory=""):
    """The 46 bytes of one DOORINFO.DAT record."""
    return text(port, 4) + text(irq, 2) + text(directory, 40)


# --- hands ----------------------------------------------------------------

def hands_file(days, seed):
    """`days` records of ten decks each, every deck a permutation of 1-52."""
    rng = random.Random(seed)
    out = bytearray()
    for _ in range(days):
        b = bytearray(HANDS_SIZE)
        for h in range(1, 11):
            deck = list(range(1, 53))
            rng.shuffle(deck)
            for p, card in enumerate(deck, start=1):
                struct.pack_into("<h", b, 2 * (h + 11 * p), card)
        out += b
    return bytes(out)


def hands_sound(data, days):
    """True when `data` holds exactly `days` records, in each of them every
    hand 1-10 a permutation of 1-52 and row 0 and column 0 zero."""
    if len(data) != days * HANDS_SIZE:
        return False
    for d in range(days):
        rec = data[d * HANDS_SIZE:(d + 1) * HANDS_SIZE]
        m = struct.unpack("<583h", rec)
        for h in range(11):
            column = [m[h + 11 * p] for p in range(53)]
            if h == 0:
                if any(column):
                    return False
            elif column[0] != 0 or sorted(column[1:]) != list(range(1, 53)):
                return False
    return True


# --- the board ------------------------------------------------------------

def board(build, multi_node=True, hands_per_day=3):
    """A fresh directory with the message library and a configuration of
    fourteen lines (line 3 the multi-node switch, line 12 the hands a day)."""
    work = tempfile.mkdtemp(prefix="ridgecard-records-")
    atexit.register(shutil.rmtree, work, True)
    shutil.copy(os.path.join(build, "demo", "RIDGE-C.SLB"), work)
    lines = ["Records Test BBS", "Test Sysop", "Y" if multi_node else "N", "NOLOG",
             "Synchronet", "DOOR.SYS", "", "", "", "", "", str(hands_per_day), "2", "25"]
    with open(os.path.join(work, "RIDGE-C.CFG"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))
    return work


# The name of the copy a whole file is written as before it is moved into
# place: the file's name, ".new-" and six letters and digits.
TEMPORARY_COPY = re.compile(r"\.new-[A-Za-z0-9]{6}$")


def temporary_copies(work):
    """The copies in `work` that a node killed before moving them into place
    left behind: regular files that nothing reads."""
    copies = sorted(n for n in os.listdir(work) if TEMPORARY_COPY.search(n))
    for name in copies:
        assert os.path.isfile(os.path.join(work, name)) and \
            not os.path.islink(os.path.join(work, name)), name
    return copies


def write(work, name, data):
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)


def read(work, name):
    with open(os.path.join(work, name), "rb") as f:
        return f.read()


def faked(when):
    """The environment of a program whose clock starts at `when` (libfaketime
    preloaded into the program itself, so that its PID is the program's)."""
    return dict(os.environ, **faked_clock(when))


def worker(build, work, *args, when=None, timeout=60):
    """Runs records_worker in `work` to its end: (exit status, the words of
    its last line as a dict)."""
    done = subprocess.run([os.path.join(build, "records_worker")] + list(args), cwd=work,
                          env=faked(when) if when else None, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=timeout)
    note_output("records_worker", done.stderr)
    return done.returncode, report(done.stdout)


def start_worker(build, work, *args, when=None):
    return subprocess.Popen([os.path.join(build, "records_worker")] + list(args), cwd=work,
                            env=faked(when) if when else None, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def report(stdout):
    lines = stdout.decode("utf-8", "replace").strip().splitlines()
    if not lines:
        return {}
    return dict(word.split("=", 1) for word in lines[-1].split() if "=" in word)
