"""The standings on the board's web site, as a visit of the built records
leaves them (records_worker, the records' own node) with RIDGE-C.CFG's
line 15 naming a directory: a board of 30 players, names with HTML's own
characters and code-page letters among them. Headless Chromium (Debian's
chromium) opens index.html at 1280 and at 360 pixels wide: the ranks,
names and totals of its dumped DOM are those of the text bulletin, no
script runs (the planted names are text in the DOM), nothing is fetched
(the page names no other address; Chromium's proxy is a socket of the test
that no request may reach, and no host name resolves), and the page fits
both widths. standings.json is compared field by field with the player,
champions and results files; both files keep the permission bits of the
files they replace; and a node killed at any file operation of its visit
leaves the previous page whole.

The screenshots are kept as artefacts in the build tree's test output
directory, <build>/Testing/Temporary/web_standings/: index-1280.png and
index-360.png, with the DOM Chromium dumped at each width (dom-1280.html,
dom-360.html)."""

import html.parser
import json
import os
import shutil
import socket
import stat
import subprocess
import tempfile
import threading

from door_harness import note_output, run
from records_layouts import (SCALE, board, champs, hands_file, player, read, read_champs,
                             read_players, read_results, result, temporary_copies, worker,
                             write)

WHEN = "2026-12-21 10:00:00"
LATER = "2026-12-21 11:30:00"
TODAY = 21
BULLETIN = "RIDGE.TXT"
WEB = "www"

# Names a page could take for markup, and names of the code page's letters.
PLANTED = ["<script>alert(1)</script>", '"><img src=x onerror=alert(1)>',
           "<b onclick=x>BOLD</b>", "ANN & BOB'S", "BLINK\x1b[5m\x07"]
CP437_NAMES = [b"J\x9aRGEN M\x81LLER", b"CAF\x90 \x9b\x9c CLUB", b"\xe1ETA \xe3 SQUARED",
               b"A NAME LONGER THAN TWENTY"]
NAMES = ([n.encode("cp437") for n in PLANTED] + CP437_NAMES
         + [("PLAYER %02d" % n).encode("cp437") for n in range(1, 22)])
assert len(NAMES) == 30


def shown(stored):
    """A stored name as the game shows it: a control character is a "?",
    every other byte the glyph of code page 437; trimmed."""
    data = stored.encode("cp437") if isinstance(stored, str) else stored
    return "".join("?" if b < 32 or b == 127 else bytes([b]).decode("cp437")
                   for b in data).strip(" ")


def web_board(build):
    """The board: 30 players of December with day champions, last month's
    results, the bulletins and the web directory configured."""
    work = board(build, multi_node=False)
    lines = ["Web Test BBS & <Friends>", "Test Sysop", "N", "NOLOG", "Synchronet", "DOOR.SYS",
             BULLETIN, "RIDGE.ANS", "", "", "", "3", "2", "25", WEB]
    write(work, "RIDGE-C.CFG", ("\r\n".join(lines) + "\r\n").encode("cp437"))
    os.mkdir(os.path.join(work, WEB))
    records = b""
    for k, name in enumerate(NAMES):
        # Scores of their own for the first twenty days; players 12 and 13
        # end level, so that their record order ranks them.
        scores = {d: ((k * 37 + d * 11) % 50) * 100 for d in range(1, 21) if (k + d) % 3}
        if k == 12:
            scores = {1: 30000}
        if k == 11:
            scores = {2: 30000}
        records += player(name, scores, days_played=len(scores), hands_won=k % 7,
                          last_visit="12-20-2026", days_done=set(scores))
    write(work, "RIDGE-C.DAT", records)
    day_champs = {d: (1 + (d * 7) % 30, NAMES[(d * 7) % 30], 4000 + d) for d in range(1, 21)}
    day_champs[7] = (0, "Player's Tied", 4900)
    write(work, "RIDGE-C.CHP", champs(
        last_name=NAMES[1], last_score=61000, last_date="12-01-2026", all_name="<i>OLD</i> & CO",
        all_score=98765, all_date="07-31-2025", day_champs=day_champs, last_maint_day=TODAY,
        results_month=11))
    write(work, "RIDGE-C.RES", result(NAMES[0], 41000, 10000, [3, 9], 12, 6, 2)
          + result(b"Z\x81RICH", 52000, 0, [], 14, 8, 1)
          + result(NAMES[1], 46000, 15000, [1, 2, 30], 20, 9, 3))
    write(work, "RIDGE-C.HND", hands_file(31, seed=21))
    return work


def visit(build, work, name, points, when=WHEN, *options):
    status, words = worker(build, work, *options, "play", name, str(points), when=when)
    assert status == 0 and words.get("outcome") == "done", (status, words)
    return words


# --- what the files hold ---------------------------------------------------

def standings(work):
    """The month ranked from the player and champions files: (record index,
    record, bonus, total) highest total first, equal totals in record order."""
    players = read_players(os.path.join(work, "RIDGE-C.DAT"))
    c = read_champs(os.path.join(work, "RIDGE-C.CHP"))
    rows = []
    for i, p in enumerate(players):
        bonus = 5000 * sum(1 for d in range(1, 32) if c["day_rec"][d] == i + 1)
        rows.append((i, p, bonus, p["month_score"] // SCALE + bonus))
    return sorted(rows, key=lambda row: -row[3]), c


def days_won(text):
    count = 0
    for at in range(0, 62, 2):
        pair = text[at:at + 2].strip()
        if not pair.isdigit() or int(pair) <= 0:
            break
        count += 1
    return count


def bulletin_rows(work):
    """The ranked lines of the text bulletin: (rank, name, total)."""
    lines = read(work, BULLETIN).decode("cp437").split("\r\n")
    return [(line[0:6].strip(), line[6:26].rstrip(" "), line[46:58].strip())
            for line in lines[10:20]]


class Page(html.parser.HTMLParser):
    """A page read back: its tags with their attributes, its text, and the
    cells of each section's table rows (class, label, text)."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.tags, self.texts, self.rows = [], [], {}
        self.section = self.cell = None
        self.style = ""
        self.in_style = False
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags.append((tag, a))
        if tag == "section":
            self.section = a.get("class")
            self.rows[self.section] = []
        elif tag == "tr" and self.section:
            self.rows[self.section].append([])
        elif tag == "td" and self.section:
            self.cell = [a.get("class", ""), a.get("data-label"), ""]
        self.in_style = tag == "style"

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[self.section][-1].append(tuple(self.cell))
            self.cell = None
        elif tag == "section":
            self.section = None
        self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.style += data
        if self.cell is not None:
            self.cell[2] += data
        self.texts.append(data)

    def table(self, section):
        return [row for row in self.rows.get(section, []) if row]


def cell(row, css, label=None):
    found = [text for c, l, text in row if css in c.split() and (label is None or l == label)]
    assert len(found) == 1, (css, label, row)
    return found[0]


# --- Chromium ----------------------------------------------------------------

# Chromium calls its own services (updates, the time, accounts) whatever
# page it shows; those calls reach the proxy too and are left aside.
BROWSER_SERVICES = (".google.com", ".googleapis.com")


def requested_host(request):
    """The host a request to a proxy asks for ("GET http://host/..." or
    "CONNECT host:443")."""
    words = request.decode("latin-1").split()
    target = words[1] if len(words) > 1 else ""
    target = target.split("://", 1)[-1]
    return target.split("/", 1)[0].rsplit(":", 1)[0]


class Nowhere:
    """A proxy that answers nothing: a socket on 127.0.0.1 that keeps the
    request line of every request Chromium sends it (a connection closed
    before a whole line asked for nothing)."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.seen = []
        self.readers = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            reader = threading.Thread(target=self._read, args=(conn,), daemon=True)
            reader.start()
            self.readers.append(reader)

    def _read(self, conn):
        conn.settimeout(10.0)
        data = b""
        try:
            while b"\r\n" not in data:
                chunk = conn.recv(4096)
                if not chunk:
                    break
                data += chunk
        except OSError:
            pass
        conn.close()
        if b"\r\n" in data:
            self.seen.append(data.split(b"\r\n", 1)[0])

    def close(self):
        """Stops taking connections, once those taken are read."""
        self.sock.close()
        for reader in list(self.readers):
            reader.join(15)

    def fetched(self):
        """The hosts asked for that are no service of the browser's own."""
        hosts = [requested_host(request) for request in self.seen]
        return [h for h in hosts if not ("." + h).endswith(BROWSER_SERVICES)]


def chromium(url, width, height, proxy, profile, *what):
    argv = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
            "--no-first-run", "--no-default-browser-check", "--disable-extensions",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--user-data-dir=" + profile,
            "--proxy-server=http://127.0.0.1:%d" % proxy.port,
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
            "--window-size=%d,%d" % (width, height)] + list(what) + [url]
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                          cwd=profile)
    assert done.returncode == 0, (argv, done.stderr[-2000:])
    return done.stdout.decode("utf-8")


def artefacts(build):
    where = os.path.join(build, "Testing", "Temporary", "web_standings")
    os.makedirs(where, exist_ok=True)
    return where


# --- the tests -----------------------------------------------------------------

def test_the_page_in_a_real_browser(build):
    work = web_board(build)
    visit(build, work, "PLAYER 07", 1234)
    page_path = os.path.join(work, WEB, "index.html")
    source = Page(read(work, os.path.join(WEB, "index.html")).decode("utf-8"))

    # The page alone: no script, no handler, no address of anywhere else.
    for tag, attrs in source.tags:
        assert tag not in ("script", "img", "iframe", "object", "embed", "link"), tag
        for name, value in attrs.items():
            assert not name.startswith("on"), (tag, name)
            if name in ("src", "href", "action", "srcset", "poster", "data", "background"):
                assert ":" not in value and not value.startswith("//"), (tag, name, value)
    assert "url(" not in source.style and "@import" not in source.style
    assert any(t == "meta" and a.get("name") == "viewport" for t, a in source.tags)

    out = artefacts(build)
    proxy = Nowhere()
    profile = tempfile.mkdtemp(prefix="ridgecard-chromium-")
    try:
        doms = {}
        for width, height in ((1280, 2400), (360, 4800)):
            shot = os.path.join(out, "index-%d.png" % width)
            if os.path.exists(shot):
                os.remove(shot)
            chromium("file://" + page_path, width, height, proxy, profile,
                     "--screenshot=" + shot)
            assert os.path.getsize(shot) > 1000, shot
            doms[width] = chromium("file://" + page_path, width, height, proxy, profile,
                                   "--dump-dom")
            with open(os.path.join(out, "dom-%d.html" % width), "w") as f:
                f.write(doms[width])
        fits = fitting_widths(page_path, proxy, profile)
    finally:
        proxy.close()
        shutil.rmtree(profile, True)
    assert proxy.fetched() == [], proxy.seen  # nothing was fetched from the network
    assert fits == {"1280": True, "360": True}, fits

    ranked, c = standings(work)
    bulletin = bulletin_rows(work)
    assert len(bulletin) == 10
    for width, dom in doms.items():
        page = Page(dom)
        # Nothing a name planted became markup: no script ran, no element
        # of its own, every name is text.
        for tag, attrs in page.tags:
            assert tag not in ("script", "img", "b", "i"), (width, tag)
            assert not any(name.startswith("on") for name in attrs), (width, tag, attrs)
        rows = page.table("standings")
        assert len(rows) == 30, (width, len(rows))
        for k, row in enumerate(rows):
            i, p, bonus, total = ranked[k]
            got = (cell(row, "rank"), cell(row, "name"), cell(row, "total", "Total Score"))
            assert got == ("%d." % (k + 1), shown(p["name"]), "{:,}".format(total)), (k, got)
            if k < 10:  # the bulletin's ten
                assert (got[0], got[1][:20].rstrip(" "), got[2]) == bulletin[k], \
                    (k, got, bulletin[k])
        names = [cell(row, "name") for row in rows]
        for planted in PLANTED:
            assert shown(planted) in names, (width, planted)
        for stored in CP437_NAMES:
            assert shown(stored) in names, (width, stored)
        text = "".join(page.texts)
        assert "All Time Champion is <i>OLD</i> & CO with 98,765" in " ".join(text.split()), text
        assert "Web Test BBS & <Friends>" in text


def fitting_widths(page_path, proxy, profile):
    """Whether the page fits 1280 and 360 pixels: a page of the test's own
    frames it at each width and writes what it measured into its title.
    The page itself runs nothing."""
    probe = os.path.join(os.path.dirname(page_path), "probe.html")
    with open(probe, "w") as f:
        f.write("""<!DOCTYPE html><html><head><title>probe</title></head><body>
<iframe id="w1280" src="index.html" style="width:1280px;height:600px;border:0"></iframe>
<iframe id="w360" src="index.html" style="width:360px;height:600px;border:0"></iframe>
<pre id="fits"></pre>
<script>
window.addEventListener("load", function () {
  var out = {};
  ["1280", "360"].forEach(function (w) {
    var d = document.getElementById("w" + w).contentDocument.documentElement;
    out[w] = d.scrollWidth <= Number(w);
  });
  document.getElementById("fits").textContent = JSON.stringify(out);
});
</script></body></html>""")
    try:
        dom = chromium("file://" + probe, 1700, 700, proxy, profile, "--dump-dom",
                       "--allow-file-access-from-files", "--virtual-time-budget=3000")
    finally:
        os.remove(probe)
    start = dom.find('<pre id="fits">') + len('<pre id="fits">')
    return json.loads(dom[start:dom.find("</pre>", start)] or "{}")


def test_the_json_file_field_by_field(build):
    work = web_board(build)
    # The files the visit replaces keep their permission bits.
    for name, mode in (("index.html", 0o640), ("standings.json", 0o604)):
        path = os.path.join(work, WEB, name)
        write(work, os.path.join(WEB, name), b"the old file")
        os.chmod(path, mode)
    visit(build, work, "PLAYER 07", 1234)
    for name, mode in (("index.html", 0o640), ("standings.json", 0o604)):
        assert stat.S_IMODE(os.stat(os.path.join(work, WEB, name)).st_mode) == mode, name
    assert temporary_copies(os.path.join(work, WEB)) == []

    data = json.loads(read(work, os.path.join(WEB, "standings.json")).decode("utf-8"))
    ranked, c = standings(work)
    results = read_results(os.path.join(work, "RIDGE-C.RES"))
    assert data["version"] == 1
    assert data["game"] == "Ridgecard"
    assert data["board"] == "Web Test BBS & <Friends>"
    assert data["written"].startswith("2026-12-21T10:0"), data["written"]
    assert data["month"] == {"year": 2026, "month": 12, "name": "December", "days": 31,
                             "today": TODAY}
    assert data["all_time_champion"] == {"name": shown(c["all_name"]),
                                         "score": c["all_score"] // SCALE}
    assert data["last_month_champion"] == {"name": shown(c["last_name"]),
                                           "score": c["last_score"] // SCALE}
    assert data["today_champion"] == {"name": shown(c["day_name"][TODAY]),
                                      "score": c["day_score"][TODAY] // SCALE}
    assert data["today_champion"]["name"] == "PLAYER 07"  # the visit's 1,234 took the day
    assert len(data["standings"]) == 30
    for k, (i, p, bonus, total) in enumerate(ranked):
        assert data["standings"][k] == {
            "rank": k + 1, "record": i + 1, "name": shown(p["name"]),
            "month_score": p["month_score"] // SCALE, "bonus": bonus, "total": total,
            "tables_won": p["hands_won"], "days_played": p["days_played"],
            "today_score": p["day_score"][TODAY] // SCALE}, (k, data["standings"][k])
    assert data["day_champions"] == [
        {"day": d, "record": c["day_rec"][d], "name": shown(c["day_name"][d]),
         "score": c["day_score"][d] // SCALE} for d in range(1, 32)]
    by_total = sorted(range(len(results)),
                      key=lambda i: -(results[i]["month_score"] + results[i]["bonus"]))
    assert data["last_month"] == {"name": "November", "results": [
        {"rank": k + 1, "name": shown(results[i]["name"]),
         "month_score": results[i]["month_score"] // SCALE,
         "bonus": results[i]["bonus"] // SCALE,
         "total": (results[i]["month_score"] + results[i]["bonus"]) // SCALE,
         "days_won": days_won(results[i]["days_won"]),
         "days_played": results[i]["days_played"], "tables_won": results[i]["hands_won"],
         "free_hands": results[i]["free_hands"]} for k, i in enumerate(by_total)]}


def test_a_node_killed_while_writing_leaves_the_previous_page_whole(build):
    base = web_board(build)
    visit(build, base, "PLAYER 07", 1234)
    old_page = read(base, os.path.join(WEB, "index.html"))
    old_data = read(base, os.path.join(WEB, "standings.json"))
    # The next visit, unbroken, on a copy: its operations and its page.
    whole = copy_of(base)
    ops = int(visit(build, whole, "PLAYER 09", 4321, LATER)["ops"])
    new_page = read(whole, os.path.join(WEB, "index.html"))
    new_data = read(whole, os.path.join(WEB, "standings.json"))
    assert new_page != old_page and new_data != old_data

    killed_at = []
    for n in range(1, ops + 1):
        work = copy_of(base)
        status, words = worker(build, work, "--fail-at", str(n), "play", "PLAYER 09", "4321",
                               when=LATER)
        assert status == 9 and words.get("outcome") == "killed", (n, status, words)
        killed_at.append((words["op"], words["file"]))
        # Every operation comes before the page is moved into place: the
        # previous page is there whole. The data beside it is one whole file.
        assert read(work, os.path.join(WEB, "index.html")) == old_page, (n, words)
        assert read(work, os.path.join(WEB, "standings.json")) in (old_data, new_data), \
            (n, words)
        json.loads(read(work, os.path.join(WEB, "standings.json")).decode("utf-8"))
        # The next visit writes the page anew, whatever the killed one left.
        visit(build, work, "PLAYER 11", 10)
        assert read(work, os.path.join(WEB, "index.html")).startswith(b"<!DOCTYPE html>")
    # The kills fell at the writes of both web files, and at their moves.
    for op in (("ReplaceFile", "www/standings.json"), ("Rename", "www/standings.json"),
               ("ReplaceFile", "www/index.html"), ("Rename", "www/index.html")):
        assert op in killed_at, (op, killed_at)


def copy_of(work):
    fresh = tempfile.mkdtemp(prefix="ridgecard-web-")
    shutil.rmtree(fresh)
    shutil.copytree(work, fresh)
    import atexit
    atexit.register(shutil.rmtree, fresh, True)
    return fresh


if __name__ == "__main__":
    run([test_the_page_in_a_real_browser,
         test_the_json_file_field_by_field,
         test_a_node_killed_while_writing_leaves_the_previous_page_whole])
