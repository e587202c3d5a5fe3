"""End-to-end tests of the game view in the real window: text drawn on the canvas from the glyph
service and read back through its text alternative, the split view, paste, links and search.
Run one test: page_view_e2e.py <program> <test name>."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Desktop, GameServer, check, fill, find_element, main, wait_until  # noqa: E402
from shell_e2e import install_url_recorder  # noqa: E402

ESC = b"\x1b"
PAGE_UP, END, ENTER, CONTROL, NULL = "\ue00e", "\ue010", "\ue007", "\ue009", "\ue000"


class Page:
    def __init__(self, session):
        self.session = session

    def element(self, selector):
        return find_element(self.session, selector)

    def type(self, selector, text):
        self.session.call("POST", f"/element/{self.element(selector)}/value", {"text": text})

    def connect(self, port):
        for selector, value in (("#host", "127.0.0.1"), ("#port", str(port))):
            fill(self.session, selector, value)
        self.session.call("POST", f"/element/{self.element('#connect')}/click")
        wait_until(lambda: self.session.script("return document.getElementById('status').textContent;")
                   .startswith("connected"), "the connection")

    def text(self):
        """The game text as a screen reader gets it: the view's text alternative."""
        return self.session.script("return document.querySelector('#output [role=log]').textContent;")

    def marker(self):
        return self.session.script(
            "const m = document.querySelector('#output .terminal-marker'); return m.hidden ? null : m.textContent;")

    def split(self):
        """Whether the view is split (scrolled back over a live tail): its marker stands at the divider."""
        return self.session.script(
            "const m = document.querySelector('#output .terminal-marker'); return !m.hidden && m.style.top !== '';")

    def inked_below_divider(self):
        """Whether text is drawn under the split view's divider, where the newest lines stay."""
        return self.session.script(
            "const c = document.querySelector('#output canvas'); const m = document.querySelector('#output .terminal-marker');"
            "const dpr = window.devicePixelRatio || 1; const top = Math.ceil((parseFloat(m.style.top) + 24) * dpr);"
            "const d = c.getContext('2d').getImageData(0, top, c.width, Math.max(1, c.height - top)).data;"
            "const bg = d[0] << 16 | d[1] << 8 | d[2];"
            "for (let i = 0; i < d.length; i += 4) if ((d[i] << 16 | d[i+1] << 8 | d[i+2]) !== bg) return true;"
            "return false;")

    def link_point(self):
        """Where the pointer turns to a link's over the game text: the middle of the first such run."""
        return self.session.script(
            "const c = document.querySelector('#output canvas'); const r = c.getBoundingClientRect(); const hits = [];"
            "for (let y = r.top + 2; y < r.bottom && hits.length === 0; y += 3)"
            "  for (let x = r.left + 2; x < r.right; x += 2) {"
            "    c.dispatchEvent(new MouseEvent('mousemove', {clientX: x, clientY: y, bubbles: true}));"
            "    if (c.classList.contains('over-link')) hits.push({x, y});"
            "  }"
            "c.dispatchEvent(new MouseEvent('mousemove', {clientX: r.left, clientY: r.top, bubbles: true}));"
            "return hits.length ? {x: hits[Math.floor(hits.length / 2)].x, y: hits[0].y + 3} : null;")

    def match_drawn(self):
        """Whether the search's current match is drawn on the canvas (its highlight's colour)."""
        return self.session.script(
            "const c = document.querySelector('#output canvas');"
            "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            "for (let i = 0; i < d.length; i += 4) if ((d[i] << 16 | d[i+1] << 8 | d[i+2]) === 0xb0731c) return true;"
            "return false;")

    def open_search(self):
        self.type("#input", CONTROL + "f" + NULL)
        # The search bar is drawn on the next render, and takes the focus then.
        wait_until(lambda: self.session.script(
            "return document.activeElement && document.activeElement.getAttribute('aria-label');")
            == "Search the scrollback", "the focus on the search field")

    def keys(self, text):
        self.session.call("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": [
            a for ch in text for a in ({"type": "keyDown", "value": ch}, {"type": "keyUp", "value": ch})]}]})

    def close_search(self):
        self.keys("\ue00c")
        wait_until(lambda: self.session.script("return document.getElementById('search').hidden;"),
                   "Escape to close the search")
        wait_until(lambda: not self.match_drawn(), "the highlight gone with the search")

    def shown(self, needle):
        """Whether `needle` is drawn on screen: the search finds it there without scrolling the view."""
        split = self.split()
        self.open_search()
        self.keys(needle)
        drawn = wait_until(self.match_drawn, f"{needle!r} highlighted on the canvas")
        unmoved = self.split() == split
        self.close_search()
        return drawn and unmoved

    def click_at(self, point):
        self.session.call("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "actions": [
            {"type": "pointerMove", "origin": "viewport", "x": int(point["x"]), "y": int(point["y"])},
            {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})


def numbered(count, prefix="linha"):
    return b"".join(f"{prefix} {i}\r\n".encode() for i in range(count))


def with_page(program, greeting, body, setup=None):
    server = GameServer(greeting, connections=1)
    try:
        with Desktop(program) as desktop:
            if setup:
                setup(desktop)
            page = Page(desktop.start())
            page.connect(server.port)
            body(page, server, desktop)
    finally:
        server.close()


def test_game_text_is_drawn_and_read_through_the_text_alternative(program):
    greeting = (b"Bem-vindo a " + ESC + b"[1;33mQuorath" + ESC + b"[0m!\r\n"
                + ESC + b"[31mUm orc" + ESC + b"[0m esta aqui.\r\n"
                # windows-1252: accented letters, and the euro sign beyond Latin-1.
                + b"Voc\xea est\xe1 na pra\xe7a: \x80 5.\r\nPrompt> ")

    def body(page, server, _desktop):
        wait_until(lambda: "Um orc esta aqui." in page.text(), "the game text in the text alternative")
        check("Bem-vindo a Quorath!" in page.text(), f"the first line: {page.text()!r}")
        check(page.text().count("Um orc") == 1, "each line once")
        wait_until(lambda: "Você está na praça: € 5." in page.text(), "the accented line as it was sent")
        # The canvas holds the text drawn from glyph bitmaps: yellow and red pixels among others.
        colours = wait_until(lambda: page.session.script(
            "const c = document.querySelector('#output canvas');"
            "const d = c.getContext('2d').getImageData(0, 0, c.width, Math.min(c.height, 80)).data;"
            "const seen = new Set(); for (let i = 0; i < d.length; i += 4) seen.add(d[i] << 16 | d[i+1] << 8 | d[i+2]);"
            "return seen.has(0xffff55) || seen.has(0xaa5500) || [...seen].some(p => (p >> 16) > 0xa0 && ((p >> 8) & 255) > 0xa0 && (p & 255) < 0x80)"
            "  ? [...seen].length : 0;"), "coloured glyphs on the canvas")
        check(colours > 2, f"only {colours} colours drawn")
        check(page.shown("praça"), "the accented line is on screen")
        check(page.shown("Um orc"), "the line is on screen")
        # A typed line reaches the game.
        page.type("#input", "olhar" + ENTER)
        wait_until(lambda: "olhar" in server.lines, "the typed line at the server")

    with_page(program, greeting, body)


def test_scrolling_up_splits_the_view_and_end_returns(program):
    def body(page, _server, _desktop):
        wait_until(lambda: "linha 299" in page.text(), "the last line")
        check(page.marker() is None, "following: no marker")
        page.type("#input", PAGE_UP)
        marker = wait_until(page.marker, "the split view's marker")
        check("more lines below" in marker, f"marker {marker!r}")
        check(page.split(), "scrolled back: the view split")
        # The live tail stays visible under the split.
        check(page.inked_below_divider(), "the newest lines are still on screen")
        page.type("#input", PAGE_UP)
        further = wait_until(lambda: (m := page.marker()) != marker and m, "a second page up")
        check(int(further.split()[1]) > int(marker.split()[1]), f"{further!r} after {marker!r}")
        page.type("#input", END)
        wait_until(lambda: page.marker() is None, "End to return to the bottom")
        check(not page.split(), "following again")

    with_page(program, numbered(300), body)


def test_multi_line_paste_sends_separate_lines(program):
    def body(page, server, _desktop):
        page.session.script(
            "const input = document.getElementById('input'); input.focus();"
            "const data = new DataTransfer(); data.setData('text/plain', 'north\\nsouth\\r\\neast');"
            "input.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));")
        wait_until(lambda: {"north", "south", "east"} <= set(server.lines), "the pasted lines at the server")
        check(server.received.count(b"\r\n") == 3, f"one line per pasted line: {server.received!r}")
        check(page.session.script("return document.getElementById('input').value;") == "", "the input is empty")
        # The command separator splits a typed line.
        page.type("#input", "w;u" + ENTER)
        wait_until(lambda: "u" in server.lines, "the separated commands")
        check(server.lines[3:5] == ["w", "u"], f"separated: {server.lines!r}")

    with_page(program, b"Ready.\r\n", body)


def test_a_link_opens_through_the_link_opener(program):
    recorded = {}

    def setup(desktop):
        recorded["path"] = os.path.join(desktop.home, "opened.txt")
        install_url_recorder(desktop, recorded["path"])

    def body(page, _server, _desktop):
        wait_until(lambda: "as regras" in page.text(), "the line with the link")
        point = wait_until(page.link_point, "the link on screen")
        page.click_at(point)
        path = recorded["path"]
        wait_until(lambda: os.path.exists(path) and "https://quorath.example/regras" in open(path).read(),
                   "the link opener to get the address")
        # Only the address itself: the full stop after it is the sentence's.
        check(open(path).read().split() == ["https://quorath.example/regras"], open(path).read())

    with_page(program, b"Leia as regras em https://quorath.example/regras.\r\n", body, setup)


def test_search_finds_a_line_scrolled_out_of_sight(program):
    greeting = b"Um dragao dorme na caverna.\r\n" + numbered(400, "poeira")

    def body(page, _server, _desktop):
        wait_until(lambda: "poeira 399" in page.text(), "the flood of lines")
        check(not page.split(), "following, the first line out of sight")
        page.open_search()
        page.keys("DRAGAO")
        wait_until(page.match_drawn, "the match scrolled into sight")
        summary = page.session.script("return document.querySelector('.search-summary').textContent;")
        check(summary == "1 line match", f"summary {summary!r}")
        check(page.marker() is not None, "the match is shown in the split view")
        page.close_search()

    with_page(program, greeting, body)


TESTS = {name: value for name, value in globals().items() if name.startswith("test_")}

if __name__ == "__main__":
    main([TESTS[sys.argv[2]]])
