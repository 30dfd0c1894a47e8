"""The game played through pseudo-terminals, key by key, from what the
screens show: a local hand played to an empty stock, a caller on a modem
line who plays with the cursor keys and then takes up a missed day on the
calendar, the main menu cut short by a key typed while it is drawn, and a
line that drops in the middle of a hand. The records and the log are read
back afterwards."""

import os
import select
import time

from door_harness import CallerLine, Terminal, demo_copy, door_sys, read_text, run, settle
from records_layouts import SCALE, read_players

CURSOR_RIGHT, CURSOR_LEFT = "\x1b[C", "\x1b[D"

RANKS = {"A": 1, "T": 10, "J": 11, "Q": 12, "K": 13}
RANKS.update({str(n): n for n in range(2, 10)})
SUITS = "\u2665\u2666\u2663\u2660"

# Where the board puts things (rows and columns counted from 1).
CARD_ROWS = (7, 9, 11, 13, 15)  # the top line of the tableau's rows, back to front
PILE_ROW, PILE_COLUMN = 19, 59
STOCK_COUNT_ROW, STOCK_COUNT_COLUMN = 21, 45
DAY_SCORE_ROW, MONTH_TOTAL_ROW, MONEY_COLUMN = 10, 12, 20


def card_column(column):
    """The screen column of tableau column 1-7."""
    return 37 + 6 * (column - 1)


def cells(screen, row, col, width):
    return screen.row(row)[col - 1:col - 1 + width]


def playable(card, pile):
    """One rank above or below the pile's card; nothing on a king, and no
    king on an ace (an ace and a two meet)."""
    if pile == 13 or (pile == 1 and card == 13):
        return False
    return abs(card - pile) == 1


class BoardView:
    """What the board shows: the front card of each tableau column, the
    marker, the pile's card, the stock count and the scores."""

    def __init__(self, screen):
        self.lines = screen.screen.display  # read once: pyte builds it on each call
        # column -> (rank, row of its top line), or None for an empty column
        self.fronts = {c: self.front(c) for c in range(1, 8)}
        self.markers = [(row, c) for row in CARD_ROWS for c in range(1, 8)
                        if self.cell(row, card_column(c) - 1) == ">"]
        self.pile = RANKS.get(self.cell(PILE_ROW, PILE_COLUMN))
        count = self.cells(STOCK_COUNT_ROW, STOCK_COUNT_COLUMN, 2).strip()
        self.stock = int(count) if count.isdigit() else None
        self.day_score = money(self.cells(DAY_SCORE_ROW, MONEY_COLUMN, 10))
        self.month_total = money(self.cells(MONTH_TOTAL_ROW, MONEY_COLUMN, 10))

    def cell(self, row, col):
        return self.lines[row - 1][col - 1]

    def cells(self, row, col, width):
        return self.lines[row - 1][col - 1:col - 1 + width]

    def front(self, column):
        """The column's front card: the one card whose face shows whole,
        its bottom line ending in its suit and rank."""
        x = card_column(column)
        for top in reversed(CARD_ROWS):
            rank = RANKS.get(self.cell(top, x))
            if rank and self.cell(top + 1, x + 2) in SUITS \
                    and self.cell(top + 2, x + 3) in SUITS \
                    and RANKS.get(self.cell(top + 2, x + 4)) == rank:
                return rank, top
        return None

    def marker(self):
        """The tableau column the marker stands in, or None unless exactly
        one marker is shown."""
        return self.markers[0][1] if len(self.markers) == 1 else None

    def filled(self):
        return [c for c in range(1, 8) if self.fronts[c]]


def money(field):
    text = field.replace(",", "").strip()
    return int(text) if text.isdigit() else None


def next_column(filled, column, direction):
    """The next column holding a card from `column` in the direction of a
    move key ("4" left, anything else right), wrapping round."""
    step = -1 if direction == 4 else 1
    c = column
    for _ in range(7):
        c = (c - 1 + step) % 7 + 1
        if c in filled:
            return c
    return None


def read_what_comes(screens, timeout):
    """Reads the screens as soon as one of them has something (the pumps of
    the harness read for the whole time they are given)."""
    fds = {}
    for screen in screens:
        fd = screen.master if isinstance(screen, CallerLine) else screen.child.child_fd
        if fd is not None and fd >= 0:
            fds[fd] = screen
    if not fds:
        return
    ready, _, _ = select.select(list(fds), [], [], timeout)
    for fd in ready:
        fds[fd].pump(0)  # one read of what is there


class Player:
    """Plays the hand on the board key by key from what `screen` shows, and
    keeps the points its plays earn by the rules: 100 a card, 1000 more for
    a column emptied, 5000 more for the cleared table. The keys are typed
    on `screen` (`left` and `right` the move keys); the screens in `others`
    are read meanwhile, so that the program never waits on a full one."""

    def __init__(self, screen, others=(), left="4", right="6"):
        self.screen, self.others = screen, list(others)
        for terminal in [screen] + self.others:
            if isinstance(terminal, Terminal):
                terminal.child.delaybeforesend = None  # pexpect's 50 ms before each key
        self.left, self.right = left, right
        self.points = 0
        self.cards = 0
        self.turns = 0
        self.last_move = 0  # no move yet in this run of the program
        self.cleared = False

    def view(self):
        return BoardView(self.screen)

    def wait_until(self, check, what, timeout=10.0):
        """Reads the screens until `check(view)` holds."""
        end = time.time() + timeout
        while True:
            view = self.view()
            if check(view):
                return view
            if time.time() > end or not self.screen.alive():
                raise AssertionError("%s; the %s shows:\n%s"
                                     % (what, self.screen.who, self.screen.text()))
            read_what_comes([self.screen] + self.others, 0.1)

    def wait_for_board(self):
        """The first deal: seven full columns, the marker on column 1, the
        pile's card and 16 cards in the stock."""
        return self.wait_until(
            lambda v: len(v.filled()) == 7 and v.marker() == 1 and v.pile and v.stock == 16,
            "no deal of a hand with the marker on column 1 and 16 cards in the stock")

    def move(self, direction):
        """One move key; waits for the marker on the column the rules name."""
        view = self.view()
        expected = next_column(view.filled(), view.marker(), direction)
        row = view.fronts[expected][1]
        self.screen.send(self.left if direction == 4 else self.right)
        self.last_move = direction
        self.wait_until(lambda v: v.markers == [(row, expected)],
                        "after a move key the marker is not at row %d of column %d"
                        % (row, expected))

    def move_to(self, target):
        """Moves the marker to column `target` the short way round."""
        for _ in range(7):
            view = self.view()
            here = view.marker()
            if here == target:
                return
            filled = view.filled()
            right = (filled.index(target) - filled.index(here)) % len(filled)
            self.move(6 if right <= len(filled) - right else 4)
        raise AssertionError("the marker never reached column %d" % target)

    def play(self, column):
        """Plays the front card of `column` and waits for the pile, the
        score and the marker the rules give."""
        self.move_to(column)
        before = self.view()
        rank, top = before.fronts[column]
        self.points += 100
        if top == CARD_ROWS[0]:
            self.points += 1000  # the column's back card: the column is empty now
        self.cards += 1
        left = [c for c in before.filled() if c != column or top != CARD_ROWS[0]]
        self.screen.send(" ")
        if not left:
            self.points += 5000
            self.cleared = True
            self.wait_until(lambda v: "TABLE CLEARED" in self.screen.text()
                            and v.day_score == self.points,
                            "the cleared table with %d points is not shown" % self.points)
            return
        if top != CARD_ROWS[0]:
            expected = (top - 2, column)  # the card behind it, in the same column
        else:
            c = next_column(left, column, 4 if self.last_move == 4 else 6)
            expected = (before.fronts[c][1], c)

        def done(v):
            behind = v.fronts[column]
            return (v.pile == rank and v.day_score == self.points and v.markers == [expected]
                    and (behind is None if top == CARD_ROWS[0] else behind[1] == top - 2))
        self.wait_until(done, "after the play of column %d (rank %d) the pile, the day score of "
                        "%d or the marker at %s is not shown" % (column, rank, self.points,
                                                                  expected))

    def turn(self):
        """Turns a stock card: the count goes down by one."""
        before = self.view()
        self.screen.send("\r")
        self.turns += 1
        self.wait_until(lambda v: v.stock == before.stock - 1 and v.pile,
                        "Enter did not turn a stock card (%d left before)" % before.stock)

    def playable_columns(self, view):
        return [c for c in view.filled() if playable(view.fronts[c][0], view.pile)]

    def play_hand(self, most_cards=35):
        """Plays whatever fits, turning the stock when nothing does, until
        the stock is empty and nothing fits, the table is cleared, or
        `most_cards` are played."""
        for _ in range(35 + 16 + 1):
            if self.cleared or self.cards >= most_cards:
                return
            view = self.view()
            targets = self.playable_columns(view)
            if targets:
                here = view.marker()
                self.play(here if here in targets else targets[0])
            elif view.stock:
                self.turn()
            else:
                return
        raise AssertionError("the hand did not end")


# The pictures of the codes below 32 that the shipped screens use.
LOW_PICTURES = {3: SUITS[0], 4: SUITS[1], 5: SUITS[2], 6: SUITS[3]}
CONTROLS = {7, 8, 10, 13, 27}


def utf8_form(pc_bytes):
    """The UTF-8 a PC terminal's picture of `pc_bytes` is, the controls and
    the escape sequences left as they are."""
    out = []
    for b in pc_bytes:
        if b in LOW_PICTURES:
            out.append(LOW_PICTURES[b])
        else:
            assert b >= 32 or b in CONTROLS, "no picture known for %d" % b
            out.append(bytes([b]).decode("cp437"))
    return "".join(out).encode("utf-8")


class GlyphCaller(CallerLine):
    """A caller whose terminal shows the code page 437 glyphs of the low
    bytes the board draws with (the suits, the pile's arrows), as a BBS
    terminal does."""

    GLYPHS = {3: SUITS[0], 4: SUITS[1], 5: SUITS[2], 6: SUITS[3], 0x10: "\u25ba",
              0x11: "\u25c4"}

    def __init__(self):
        super().__init__()
        stream = self.stream

        class Glyphs:
            def feed(self, text):
                stream.feed(text.translate(GlyphCaller.GLYPHS))
        self.stream = Glyphs()


def configure(work, hands_per_day=None, extra_days=None):
    """Sets the hands a day (line 12) and the extra days (line 13) of the
    configuration."""
    path = os.path.join(work, "RIDGE-C.CFG")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    if hands_per_day is not None:
        lines[11] = str(hands_per_day).encode()
    if extra_days is not None:
        lines[12] = str(extra_days).encode()
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def log_lines(work):
    return read_text(os.path.join(work, "RIDGE-C.LOG")).split("\r\n")


def players(work):
    return read_players(os.path.join(work, "RIDGE-C.DAT"))


def remote_call(build, work, when):
    caller = GlyphCaller()
    door_sys(os.path.join(work, "DOOR.SYS"))
    sysop = Terminal([os.path.join(build, "ridge-c")], cwd=work, env=caller.env(),
                     faketime=when)
    return caller, sysop


def title_shown(screen, work, others=()):
    """Waits until the title screen is all there, so that the next key ends
    its wait (keys typed while it is still being sent are dropped). A
    caller has then been sent the file's last bytes (in UTF-8 on a line
    whose terminal is UTF-8); the sysop's screen, or a caller's read on a
    terminal of its own, is given a moment after its last line is painted."""
    if isinstance(screen, CallerLine):
        with open(os.path.join(work, "RIDGE-C.ANS"), "rb") as f:
            tail = f.read()[:-1][-24:]  # the end-of-file mark is not sent
        if screen.encoding == "utf-8":
            tail = utf8_form(tail)
        end = time.time() + 15
        while tail not in screen.raw:
            if time.time() > end:
                raise AssertionError("the title screen never came whole: %r" % screen.raw[-80:])
            screen.pump(0.05)
            for other in others:
                other.pump(0.05)
    else:
        screen.wait_for("press S to skip", also=others)
        settle(screen, *others, seconds=0.3)


def to_main_menu(screen, work, others=()):
    """Through the opening dialogue and the title to the main menu."""
    screen.wait_for("Press Any Key to continue", also=others)
    screen.send("x")
    title_shown(screen, work, others)
    screen.send("x")
    screen.wait_for("Your choice:", also=others)


def leave_from_menu(caller, sysop):
    caller.wait_for("Your choice:", also=[sysop])
    caller.send("7")
    caller.wait_for("Leave without playing today?", also=[sysop])
    caller.send("y")


def ended(sysop, caller, timeout=15.0):
    end = time.time() + timeout
    while sysop.child.isalive() and time.time() < end:
        settle(sysop, caller, seconds=0.1)
    return sysop.wait_exit()


def drop_the_line(caller, sysop, work):
    """Hangs up the caller: the session ends as a dropped line, status 0.
    Returns the log's lines."""
    caller.hang_up()
    sysop.wait_for("The caller's line has dropped.")
    assert sysop.wait_exit() == 0
    log = log_lines(work)
    assert log[2].endswith(" Carrier Dropped"), log
    return log


def assert_one_hand_saved(work, player, day=25):
    """The board's one record holds the one hand `player` played on `day`,
    with its points."""
    records = players(work)
    assert len(records) == 1, records
    p = records[0]
    assert p["hands_played"][day] == 1, p["hands_played"]
    assert p["day_score"][day] == player.points * SCALE > 0, (p["day_score"][day], player.points)
    assert p["month_score"] == player.points * SCALE, (p["month_score"], player.points)


def test_a_local_hand_played_to_an_empty_stock(build):
    work = demo_copy(build)
    term = Terminal([os.path.join(build, "ridge-c"), "LOCAL"], cwd=work,
                    faketime="1994-12-25 14:02:00")
    to_main_menu(term, work)
    term.send("1")
    player = Player(term)
    player.wait_for_board()
    assert "December 25th" in term.row(4), term.row(4)
    assert term.row(23)[60:66] == "1  / 3", term.row(23)  # hands played / allowed
    player.play_hand()
    assert player.cards > 0, "no card was ever playable:\n" + term.text()
    view = player.view()
    assert view.day_score == player.points, (view.day_score, player.points, term.text())
    assert view.month_total == player.points, (view.month_total, player.points)
    if not player.cleared:
        assert view.stock == 0, term.text()
        assert player.turns == 16, player.turns
        assert cells(term, 19, 51, 5).strip() == "", "the empty stock is still drawn"
        term.send("D")
        term.wait_for("hand(s) left to play")
        # Two of the day's three hands are left, one more after a 33rd card.
        left = 2 + (1 if player.cards >= 33 else 0)
        assert term.row(18)[8] == str(left), (term.row(18), player.cards)
    term.send("Q")
    term.wait_for("standings before you go?")
    term.send("N")
    status = term.wait_exit()
    assert status == 0, status
    log = log_lines(work)
    assert log[1].startswith("IN: DEMO SYSOP 14:02 12-25-1994 Local"), log
    assert log[2].startswith("OUT: 14:") and log[2].endswith(" Normal Exit"), log
    records = players(work)
    assert len(records) == 1, records
    p = records[0]
    assert p["name"].strip() == "DEMO SYSOP", p["name"]
    assert p["hands_played"][25] == 1, p["hands_played"]
    assert sum(p["hands_played"]) == 1, p["hands_played"]
    assert p["day_score"][25] == player.points * SCALE, (p["day_score"][25], player.points)
    assert p["month_score"] == player.points * SCALE, (p["month_score"], player.points)
    assert p["days_played"] == 1, p["days_played"]
    assert p["hands_won"] == (1 if player.cleared else 0), p["hands_won"]


def test_a_caller_plays_with_the_cursor_keys_and_takes_up_a_missed_day(build):
    work = demo_copy(build)
    configure(work, hands_per_day=1, extra_days=1)
    caller, sysop = remote_call(build, work, "1994-12-10 14:02:00")
    to_main_menu(caller, work, [sysop])
    caller.send("1")
    player = Player(caller, [sysop], left=CURSOR_LEFT, right=CURSOR_RIGHT)
    player.wait_for_board()
    assert "December 10th" in caller.row(4), caller.row(4)

    # The cursor keys move the marker; the "D" that ends the left key's
    # sequence is no key of its own: the hand goes on and "6" still moves.
    player.move(6)
    player.move(4)
    caller.send("6")
    player.wait_until(lambda v: v.marker() == 2, "the marker did not follow \"6\" after the "
                      "left cursor key (was its D taken as the hand over?)")
    assert "That was the last hand" not in caller.text(), caller.text()
    assert "call the hand over" in caller.text(), caller.text()
    player.last_move = 6

    # Fewer than 33 cards, whose play would bring a free hand.
    player.play_hand(most_cards=10)
    today_points = player.points
    caller.send("D")
    caller.wait_for("of this day", also=[sysop])  # no hand left today
    caller.send("Q")
    caller.wait_for("play another day now?", also=[sysop])
    caller.send("Y")
    caller.wait_for("Play one of them", also=[sysop])
    calendar = caller.text()
    assert "Month Of December" in calendar, calendar
    assert " 3o " in caller.row(12) and "10x" in caller.row(13), calendar
    caller.send("Y")
    caller.wait_for("Day of the month:", also=[sysop])
    caller.send("3\r")

    # The board of the 3rd: its header and its first hand.
    other = Player(caller, [sysop], left=CURSOR_LEFT, right=CURSOR_RIGHT)
    other.last_move = player.last_move
    other.wait_until(lambda v: "December 3rd" in caller.row(4) and len(v.filled()) == 7
                     and v.marker() == 1 and v.stock == 16,
                     "no board of December 3rd with a new deal")
    assert caller.row(23)[60:66] == "1  / 1", caller.row(23)
    other.play_hand(most_cards=10)
    view = other.view()
    assert view.day_score == other.points, (view.day_score, other.points)
    assert view.month_total == today_points + other.points, (view.month_total, today_points,
                                                             other.points)
    caller.send("D")
    caller.wait_for("of this day", also=[sysop])
    caller.send("Q")  # the one extra day of today is taken: the game ends
    caller.wait_for("standings before you go?", also=[sysop])
    caller.send("N")
    status = ended(sysop, caller)
    assert status == 0, status
    assert log_lines(work)[2].endswith(" Normal Exit"), log_lines(work)

    records = players(work)
    assert len(records) == 1, records
    p = records[0]
    assert p["day_done"][3] == -1 and p["day_done"][10] == -1, p["day_done"]
    assert [d for d in range(1, 32) if p["day_done"][d] == -1] == [3, 10], p["day_done"]
    assert p["extra_today"] == 1, p["extra_today"]
    assert p["hands_played"][3] == 1 and p["hands_played"][10] == 1, p["hands_played"]
    assert p["days_played"] == 2, p["days_played"]
    assert p["day_score"][10] == today_points * SCALE, (p["day_score"][10], today_points)
    assert p["day_score"][3] == other.points * SCALE, (p["day_score"][3], other.points)
    assert p["month_score"] == (today_points + other.points) * SCALE, p["month_score"]


def test_a_key_typed_while_the_main_menu_is_drawn_cuts_it_short(build):
    work = demo_copy(build)
    # A first call starts the month (its decks, shown with a pause a key
    # ends) and leaves from the menu.
    caller, sysop = remote_call(build, work, "1994-12-25 14:02:00")
    to_main_menu(caller, work, [sysop])
    leave_from_menu(caller, sysop)
    assert ended(sysop, caller) == 0
    assert log_lines(work)[2].endswith(" Quit Before Playing"), log_lines(work)

    caller, sysop = remote_call(build, work, "1994-12-25 14:12:00")
    caller.wait_for("Press Any Key to continue", also=[sysop])
    caller.send("x")
    title_shown(caller, work, [sysop])
    caller.send("x1")  # the title's wait ends, and "1" waits for the menu
    player = Player(caller, [sysop])
    player.wait_for_board()
    for screen in (caller, sysop):
        raw = screen.raw if isinstance(screen.raw, bytes) else screen.raw.encode("utf-8")
        for line in (b"Leave without playing", b"Colour / monochrome display", b"Your choice:"):
            assert line not in raw, "the %s was sent the menu's %r" % (screen.who, line)
    caller.send("D")
    caller.wait_for("hand(s) left to play", also=[sysop])
    caller.send("Q")
    caller.wait_for("standings before you go?", also=[sysop])
    caller.send("N")
    assert ended(sysop, caller) == 0
    assert log_lines(work)[5].endswith(" Normal Exit"), log_lines(work)


def test_a_line_dropped_in_the_middle_of_a_hand_keeps_its_score(build):
    work = demo_copy(build)
    caller, sysop = remote_call(build, work, "1994-12-25 14:02:00")
    to_main_menu(caller, work, [sysop])
    caller.send("1")
    player = Player(caller, [sysop])
    player.wait_for_board()
    player.play_hand(most_cards=3)
    assert player.cards > 0, "no card was ever playable:\n" + caller.text()
    assert not player.cleared
    log = drop_the_line(caller, sysop, work)
    assert log[2].startswith("OUT: 14:"), log
    assert_one_hand_saved(work, player)


if __name__ == "__main__":
    run([test_a_local_hand_played_to_an_empty_stock,
         test_a_caller_plays_with_the_cursor_keys_and_takes_up_a_missed_day,
         test_a_key_typed_while_the_main_menu_is_drawn_cuts_it_short,
         test_a_line_dropped_in_the_middle_of_a_hand_keeps_its_score])
