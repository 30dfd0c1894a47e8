"""The shipped message library RIDGE-C.SLB: an entry for every number the game
and the setup program show, each drawn inside the place its screen leaves it,
and rc_slb's dump of it builds the same bytes again."""

import os
import re
import struct
import subprocess
import tempfile

from door_harness import note_output, run

ESC = 27

# Entries shown by the game and by the setup program.
GAME = [1, 3, 9, 10, 11, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32,
        33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 48, 50, 77, 78, 79, 80]
SETUP = list(range(51, 77))

# Sample values for the tokens, as long as the settings may be.
VALUES = {"GAMENAME": "Ridgecard", "VERSION": "Version 4.2\xab A",
          "COPYRIGHT": "Copyright (c) 2026 Ridgecard developers", "BBSTYPE": "B" * 20,
          "COMMENT": "C" * 50, "ADJ": "99", "CONFIGSYSOP": "S" * 40, "CONFIGBBS": "N" * 40,
          "BBS": "N" * 40, "SYSOP": "S" * 40, "FN": "RIDGE-C"}
ORDER = ["GAMENAME", "VERSION", "COPYRIGHT", "BBSTYPE", "COMMENT", "ADJ", "CONFIGSYSOP",
         "CONFIGBBS", "BBS", "SYSOP", "FN"]


def library(build):
    with open(os.path.join(build, "RIDGE-C.SLB"), "rb") as f:
        return f.read()


def entry(data, n):
    first = struct.unpack("<i", data[0:4])[0]
    assert (first - 1) % 28 == 0 and n <= (first - 1) // 28, "entry %d beyond the index" % n
    pos, length = struct.unpack("<ii", data[(n - 1) * 28:(n - 1) * 28 + 8])
    assert 1 <= pos and pos - 1 + length <= len(data), "entry %d outside the file" % n
    return data[pos - 1:pos - 1 + length]


def field(token):
    for key in ORDER:
        if key in token:
            value = VALUES[key]
            return value if key == "ADJ" else (value + " " * len(token))[:len(token)]
    return " " * len(token)


def cells(text, game):
    """Walks an entry as its program shows it; returns {(row, col): char}
    for every cell it writes (blanks included) and the cursor at the end."""
    written = {}
    row = col = 1 if game else 0
    i = 0

    def put(s):
        nonlocal row, col
        for ch in s:
            if game and ch == "\r":
                col = 1
            elif game and ch == "\n":
                row += 1
            else:
                written[(row, col)] = ch
                col += 1

    while i < len(text):
        b = text[i]
        if b == ESC:
            assert i + 1 < len(text), "an escape at the end"
            code = chr(text[i + 1])
            need = {"F": 1, "B": 1, "J": 1, "P": 2}.get(code, 0)
            assert i + 1 + need < len(text), "a code runs past the end"
            if code == "F" and text[i + 2] == 16 and game:
                written.clear()
                row, col = 1, 1
            elif code == "J":
                if game:
                    col += text[i + 2]  # the caller's cursor moves, nothing is written
                else:
                    put(" " * text[i + 2])
            elif code == "P":
                row, col = text[i + 2], text[i + 3]
            i += 1 + (need + 1 if need else 0)
        elif b == ord("@") and game:
            close = text.index(b"@", i + 1)
            put(field(text[i:close + 1].decode("latin-1")))
            i = close + 1
        else:
            put(chr(b))
            i += 1
    return written, (row, col)


def inside(written, top, left, bottom, right, blank_ok=False):
    return [(r, c) for (r, c), ch in written.items()
            if not (top <= r <= bottom and left <= c <= right) and not (blank_ok and ch == " ")]


def test_every_entry_is_there(build):
    data = library(build)
    for n in GAME + SETUP:
        assert entry(data, n), "entry %d is empty" % n


def test_setup_entries_start_with_a_position_and_a_colour(build):
    data = library(build)
    for n in SETUP:
        text = entry(data, n)
        assert text[0] == ESC and text[1:2] == b"P", "entry %d" % n
        assert text[4] == ESC and text[5:6] in (b"F", b"B"), "entry %d" % n
        written, _ = cells(text, False)
        assert not set(written.values()) & {"\r", "\n"}, "entry %d holds a line end" % n


def test_entries_stay_on_the_screen(build):
    data = library(build)
    for n in GAME:
        written, _ = cells(entry(data, n), True)
        assert not inside(written, 1, 1, 23, 80), "entry %d leaves rows 1-23: %s" % (
            n, inside(written, 1, 1, 23, 80)[:3])
    for n in SETUP:
        written, _ = cells(entry(data, n), False)
        assert not inside(written, 1, 1, 25, 80), "entry %d leaves the screen" % n


def free(written, places, what):
    taken = [p for p in places if written.get(p, " ") != " "]
    assert not taken, "%s: %s is drawn over" % (what, taken[:3])


def row_cells(row, col, width):
    return [(row, c) for c in range(col, col + width)]


def test_entries_fit_their_places(build):
    data = library(build)
    w = {n: cells(entry(data, n), n not in SETUP)[0] for n in GAME + SETUP}

    # The board leaves the fields of the table of fields free, and the table.
    board = w[27]
    fields = (row_cells(3, 10, 20) + row_cells(4, 14, 15) + row_cells(6, 20, 2) +
              row_cells(7, 20, 2) + row_cells(8, 20, 2) + row_cells(10, 20, 10) +
              row_cells(11, 20, 10) + row_cells(12, 20, 10) + row_cells(14, 10, 20) +
              row_cells(15, 20, 10) + row_cells(23, 14, 2) + row_cells(23, 27, 2) +
              row_cells(23, 61, 2) + row_cells(23, 66, 2))
    free(board, fields, "entry 27")
    table = [(r, c) for r in range(6, 23) for c in range(34, 81)]
    free(board, table, "entry 27")
    free(board, [(r, c) for r in range(18, 23) for c in range(3, 31)], "entry 27")
    # The message area: rows 18-22, columns 3-30.
    for n in (28, 31, 32, 39, 40, 41, 42, 43, 50):
        assert not inside(w[n], 18, 3, 22, 30), "entry %d leaves the message area" % n
    free(w[39], [(18, 9)], "entry 39")
    free(w[40], [(18, 9)], "entry 40")
    free(w[32], row_cells(20, 27, 2), "entry 32")
    # The stock pile, the note under the table.
    assert not inside(w[29], 19, 51, 21, 55), "entry 29"
    piles = ([(r, c) for r in range(19, 22) for c in list(range(51, 56)) + list(range(59, 64))] +
             row_cells(21, 45, 2) + row_cells(18, 37, 41) + row_cells(16, 49, 17))
    free(w[33], piles, "entry 33")
    assert not inside(w[33], 19, 34, 22, 80), "entry 33 leaves the area under the table"
    assert not inside(w[48], 10, 34, 15, 80), "entry 48"
    # The calendar: title, days and the extra-day count are drawn by the game.
    days = [(r, c) for r in range(12, 18) for c in range(44, 72)]
    free(w[30], days + row_cells(8, 48, 18) + row_cells(19, 43, 2), "entry 30")
    # Help: the frame keeps off the pages, the pages off the frame.
    free(w[18], [(r, c) for r in range(4, 22) for c in range(1, 81)], "entry 18")
    for n in (77, 78, 79, 80):
        assert not inside(w[n], 4, 1, 21, 80), "help page %d" % n
    assert not inside(w[19], 23, 26, 23, 53), "entry 19"
    assert not inside(w[20], 23, 26, 23, 80), "entry 20"
    # Champions: rows 3 and 5 and the list are the game's.
    free(w[26], [(r, c) for r in (3, 5) + tuple(range(10, 22)) for c in range(1, 81)], "entry 26")
    free(w[26], row_cells(23, 25, 29), "entry 26")
    # The chat frame covers the saved area and leaves the windows blank.
    chat = w[22]
    assert not inside(chat, 6, 17, 16, 64), "entry 22"
    area = [(r, c) for r in range(6, 17) for c in range(17, 65)]
    assert all(p in chat for p in area), "entry 22 does not paint the whole chat area"
    free(chat, [(r, c) for r in list(range(7, 11)) + list(range(12, 16)) for c in range(18, 64)],
         "entry 22")
    # The score card question over the menus, and its answer field.
    free(w[38], row_cells(13, 50, 2), "entry 38")
    # The opening screen leaves the questions' rows and the prompt free.
    free(w[1], [(r, c) for r in range(18, 24) for c in range(1, 81)], "entry 1")
    assert not inside(w[3], 19, 1, 20, 80) and not inside(w[9], 21, 1, 22, 80), "entries 3, 9"
    # Setup: labels left of column 28, help in the help box, the boxes.
    widths = {2: 40, 3: 40, 4: 1, 5: 1, 6: 20, 7: 12, 8: 40, 9: 40, 10: 50, 11: 20, 12: 40,
              14: 2, 15: 2, 16: 2}
    free(w[51], [p for r, width in widths.items() for p in row_cells(r, 28, width)], "entry 51")
    free(w[51], [(r, c) for r in range(18, 23) for c in range(4, 78)], "entry 51")
    for n in list(range(52, 66)) + [69, 70, 71, 72, 75, 76]:
        assert not inside(w[n], 18, 4, 22, 77), "entry %d leaves the help box" % n
    free(w[76], row_cells(21, 27, 27), "entry 76")
    for n in (66, 74):
        assert not inside(w[n], 13, 28, 17, 65), "entry %d leaves the question box" % n
    assert not inside(w[67], 7, 41, 11, 77), "entry 67 leaves the note box"
    assert not inside(w[68], 3, 8, 17, 73), "entry 68"
    free(w[68], [(r, c) for r in range(6, 16) for c in range(10, 72)], "entry 68")


def test_dump_builds_the_same_library(build):
    rc_slb = os.path.join(build, "rc_slb")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "dumped.txt")
        again = os.path.join(work, "AGAIN.SLB")
        dump = subprocess.run([rc_slb, "dump", os.path.join(build, "RIDGE-C.SLB"), source],
                              capture_output=True, text=True)
        assert dump.returncode == 0 and not note_output("rc_slb", dump.stderr), dump.stderr
        built = subprocess.run([rc_slb, "build", source, again], capture_output=True, text=True)
        note_output("rc_slb", built.stderr)
        assert built.returncode == 0, built.stderr
        with open(again, "rb") as f:
            assert f.read() == library(build)
        # A broken source is refused with its line.
        with open(source, "a", encoding="utf-8") as f:
            f.write("\n%% 900 broken\n{fg nothing}\n")
        broken = subprocess.run([rc_slb, "build", source, again], capture_output=True, text=True)
        note_output("rc_slb", broken.stderr)
        assert broken.returncode != 0
        assert ":%d: " % (sum(1 for _ in open(source, encoding="utf-8"))) in broken.stderr, \
            broken.stderr


def test_demo_directory_has_the_library_and_title_screens(build):
    demo = os.path.join(build, "demo")
    with open(os.path.join(demo, "RIDGE-C.SLB"), "rb") as f:
        assert f.read() == library(build)
    for name in ("RIDGE-C.ANS", "RIDGE-C.ASC"):
        with open(os.path.join(demo, name), "rb") as f:
            screen = f.read()
        assert screen.endswith(b"\x1a") and len(screen) > 500, name
    with open(os.path.join(demo, "RIDGE-C.ASC"), "rb") as f:
        mono = f.read()
    for params in re.findall(rb"\x1b\[([0-9;]*)m", mono):
        for p in params.split(b";"):
            assert p in (b"", b"0", b"1", b"5", b"7", b"22", b"25", b"27"), \
                "the mono screen holds colour code %s" % p


if __name__ == "__main__":
    run([test_every_entry_is_there, test_setup_entries_start_with_a_position_and_a_colour,
         test_entries_stay_on_the_screen, test_entries_fit_their_places,
         test_dump_builds_the_same_library, test_demo_directory_has_the_library_and_title_screens])
