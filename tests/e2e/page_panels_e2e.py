"""End-to-end tests of the game panels in the real window: a loopback game server speaking GMCP
feeds the page, which shows vitals, affects with their icons, the map and the chat.
Run one test: page_panels_e2e.py <program> <test name>."""
import base64
import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "app", "updates"))
from harness import DO, IAC, SB, SE, WILL, Desktop, GameServer, check, fill, find_element, run_named, wait_until  # noqa: E402

GMCP = 201

# A small world: room id → (name, area, {exit: room id}).
WORLD = {
    1: ("Praça Central", "Vila", {"n": 2, "e": 3}),
    2: ("Rua Norte", "Vila", {"s": 1, "n": 4}),
    3: ("Mercado", "Vila", {"w": 1}),
    4: ("Portão", "Floresta", {"s": 2}),
}


def gmcp(package, data):
    body = f"{package} {json.dumps(data, ensure_ascii=False)}".encode()
    return bytes([IAC, SB, GMCP]) + body.replace(b"\xff", b"\xff\xff") + bytes([IAC, SE])


class GmcpGameServer(GameServer):
    """Offers GMCP, then on the client's DO sends the character's status and room; walks the
    character on direction commands and answers every line it gets."""

    def __init__(self, greeting=()):
        self.status = list(greeting)
        self.room = 1
        self.greeted = 0
        super().__init__(bytes([IAC, WILL, GMCP]) + b"Bem-vindo ao reino de teste.\r\n")

    def room_info(self):
        name, area, exits = WORLD[self.room]
        return gmcp("Room.Info", {"num": self.room, "name": name, "area": area, "exits": exits})

    def on_connect(self):
        self.room = 1

    def on_negotiation(self, command, option):
        if command == DO and option == GMCP:
            self.send(b"".join(self.status) + self.room_info())
            self.greeted += 1

    def on_line(self, line):
        exits = WORLD[self.room][2]
        if line in exits:
            self.room = exits[line]
            self.send(f"{WORLD[self.room][0]}\r\n".encode() + self.room_info())
        else:
            self.send(b"Hein?\r\n")


def connect(session, port, user=None):
    """Connects the page's selected world (the first one, "quorath") to the test server."""
    wait_until(lambda: session.script("return !!document.getElementById('host');"), "the connection bar")
    fields = [("#host", "127.0.0.1"), ("#port", str(port))]
    if user:
        fields.append(("#username", user))
    for selector, value in fields:
        fill(session, selector, value)
    session.call("POST", f"/element/{find_element(session, '#connect')}/click")


STATUS = [
    gmcp("Char.Status", {"name": "Ana", "level": 12, "class": "Maga"}),
    gmcp("Char.Vitals", {"hp": 75, "maxhp": 100, "mp": 30, "maxmp": 60, "mv": 90, "maxmv": 90}),
    gmcp("Char.Defences.List", [{"name": "bless", "duration": 120}, {"name": "Levitação"}]),
    gmcp("Char.Afflictions.Add", {"name": "poison", "duration": 30}),
]


def test_vitals_and_affects_show_with_their_icons(program):
    server = GmcpGameServer(STATUS)
    try:
        with Desktop(program) as desktop:
            session = desktop.start()
            connect(session, server.port)
            gauges = wait_until(lambda: session.script(
                "const m = [...document.querySelectorAll('[data-gauge] [role=meter]')];"
                "return m.length === 3 ? m.map(e => [e.getAttribute('aria-label'), e.getAttribute('aria-valuenow'),"
                " e.getAttribute('aria-valuemax')]) : null;"), "the three gauges")
            check(gauges == [["Health", "75", "100"], ["Mana", "30", "60"], ["Moves", "90", "90"]], f"gauges: {gauges}")
            check("Ana" in session.script("return document.querySelector('[data-panel=character]').textContent;"),
                  "the character's name")

            def affects():
                return session.script(
                    "return [...document.querySelectorAll('[data-affect]')].map(e => {"
                    "  const img = e.querySelector('img');"
                    "  return [e.dataset.affect, img ? img.getAttribute('src') : null,"
                    "          img ? img.complete && img.naturalWidth : 0, e.textContent]; });")
            found = wait_until(lambda: (lambda a: a if len(a) == 3 and all(x[2] or x[1] is None for x in a) else None)(
                affects()), "the affects with their icons loaded")
            by_name = {name: (src, width, text) for name, src, width, text in found}
            check("/assets/bless-" in by_name["bless"][0] and by_name["bless"][1] > 0,
                  f"bless has its loaded icon: {by_name['bless']}")
            check("/assets/poison-" in by_name["poison"][0], "poison has its icon")
            check(by_name["Levitação"][0] is None and "Levitação" in by_name["Levitação"][2],
                  "an affect without an icon shows its name")
            check(any(t in by_name["bless"][2] for t in ("2:00", "1:59", "1:58")), f"time left: {by_name['bless'][2]}")
            # A removal takes it away; a message it cannot read changes nothing.
            server.send(gmcp("Char.Defences.Remove", ["bless"]) + gmcp("Char.Vitals", "nonsense")
                        + b"\xff\xfa\xc9Char.Vitals {broken\xff\xf0")
            wait_until(lambda: sorted(a[0] for a in affects()) == ["Levitação", "poison"], "bless to go")
            check(session.script("return document.querySelector('[aria-label=Health]').getAttribute('aria-valuenow');")
                  == "75", "odd vitals leave the gauges as they were")
    finally:
        server.close()


def send_line(session, text):
    session.call("POST", f"/element/{find_element(session, '#input')}/value", {"text": text + "\ue007"})


def click_at(session, selector, dx, dy):
    """A real pointer click dx, dy CSS pixels from the centre of the element."""
    target = find_element(session, selector)
    session.call("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": [
            {"type": "pointerMove", "duration": 0, "x": dx, "y": dy,
             "origin": {"element-6066-11e4-a52e-4f735466cecf": target}},
            {"type": "pointerDown", "button": 0},
            {"type": "pointerUp", "button": 0},
        ]}]})


def map_summary(session):
    return session.script("const c = document.querySelector('.map-canvas'); return c && c.getAttribute('aria-label');")


def test_walking_builds_the_map_which_survives_a_restart(program):
    server = GmcpGameServer([gmcp("Char.Status", {"name": "Ana"})])
    try:
        with Desktop(program) as desktop:
            session = desktop.start()
            connect(session, server.port)
            wait_until(lambda: "1 rooms known" in (map_summary(session) or ""), "the first room on the map")
            for step, known in (("n", 2), ("n", 3)):
                send_line(session, step)
                wait_until(lambda: f"{known} rooms known" in (map_summary(session) or ""), f"{known} rooms")
            check("Portão" in map_summary(session), f"current room named: {map_summary(session)}")
            # Saved a little after the walk, compactly, under the world and the character.
            map_file = os.path.join(desktop.data_folder, "maps", "quorath", "Ana.json")
            stored = wait_until(lambda: os.path.exists(map_file) and json.load(open(map_file)), "the map file")
            check(sorted(r["id"] for r in stored["rooms"]) == ["1", "2", "4"], f"stored rooms: {stored}")
            desktop.stop()

            session = desktop.start()
            connect(session, server.port)
            wait_until(lambda: "3 rooms known" in (map_summary(session) or ""), "the stored map after a restart")
            # Clicking a known room walks there by the shortest known way: from 1 to 4 is n, n.
            session.script("document.querySelector('.map-canvas').scrollIntoView();")
            zoom_cell = 28
            before = len(server.lines)
            click_at(session, ".map-canvas", 0, -2 * zoom_cell)
            wait_until(lambda: server.lines[before:] == ["n", "n"], f"the path at the server: {server.lines[before:]}")
            wait_until(lambda: "you are in Portão" in (map_summary(session) or ""), "the walk to end")

            # Clearing asks first, then deletes the file.
            session.call("POST", f"/element/{find_element(session, '.map-tools button:last-child')}/click")
            session.call("POST", f"/element/{find_element(session, '.map-confirm .danger')}/click")
            wait_until(lambda: "0 rooms known" in (map_summary(session) or ""), "the cleared map")
            wait_until(lambda: not os.path.exists(map_file), "the map file to go")
    finally:
        server.close()


CHAT = [
    gmcp("Comm.Channel", {"chan": "ooc", "player": "Bob", "msg": "\x1b[1;31mOlá\x1b[0m a todos"}),
    gmcp("Comm.Channel", {"chan": "gossip", "player": "Cid", "msg": "novidades"}),
    gmcp("Comm.Channel", {"chan": "ooc", "player": "Bob", "msg": "de novo"}),
]


# The lines of the shown tab (the selected one), as its text alternative has them.
CHAT_LINES = ("const tab = document.querySelector('.chat-tabs [aria-selected=true]');"
              "const view = tab && document.querySelector(`.chat-view[data-tab=\"${tab.dataset.tab}\"]:not([hidden])`);"
              "return view ? [...view.querySelectorAll('.terminal-text > div')].map(l => l.textContent) : [];")
# Pixels of the shown tab's canvas in a strong red (the bold red of the first line).
RED_PIXELS = ("const c = document.querySelector('.chat-view:not([hidden]) canvas');"
              "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
              "let n = 0; for (let i = 0; i < d.length; i += 4)"
              "  if (d[i] > 180 && d[i + 1] < 110 && d[i + 2] < 110) n++;"
              "return n;")


def test_chat_tabs_fill_and_the_chat_window_opens_beside_the_main_window(program):
    server = GmcpGameServer(CHAT)
    try:
        with Desktop(program) as desktop:
            session = desktop.start()
            main = session.call("GET", "/window")
            session.set_window_rect(x=100, y=100, width=900, height=700)
            connect(session, server.port)
            tabs = wait_until(lambda: (lambda t: t if len(t) == 3 else None)(session.script(
                "return [...document.querySelectorAll('.chat-tabs [role=tab]')].map(t => t.textContent);")), "3 tabs")
            check(tabs[0] == "all" and tabs[1].startswith("ooc") and tabs[2].startswith("gossip"), f"tabs: {tabs}")
            wait_until(lambda: session.script("const u = document.querySelector('[data-tab=ooc] .chat-unread');"
                                              "return u && u.getAttribute('aria-label');") == "2 unread",
                       "two unread lines on ooc")
            # The lines are drawn by the terminal renderer and read through its text alternative.
            lines = wait_until(lambda: (lambda t: t if len(t) == 3 else None)(session.script(CHAT_LINES)), "3 lines")
            check(re.match(r"^\d\d:\d\d \[ooc\] ", lines[0]) and "Olá a todos" in lines[0], f"lines: {lines}")
            red = wait_until(lambda: session.script(RED_PIXELS), "Olá drawn in its colour")
            check(red > 0, f"coloured: {red} red pixels")
            session.call("POST", f"/element/{find_element(session, '[data-tab=gossip]')}/click")
            shown = wait_until(lambda: (lambda t: t if t else None)(session.script(CHAT_LINES)), "the gossip tab's lines")
            check(len(shown) == 1 and "novidades" in shown[0] and "[gossip]" not in shown[0], f"gossip tab: {shown}")
            check(session.script("return document.querySelector('[data-tab=gossip] .chat-unread');") is None,
                  "the shown tab has nothing unread")

            # Into its own window, beside the main window and not over it.
            session.call("POST", f"/element/{find_element(session, '.chat-move')}/click")
            chat = wait_until(lambda: [h for h in session.handles() if h != main], "the chat window")[0]
            session.switch_to(chat)
            session.wait_for_page()
            wait_until(lambda: len(session.script(CHAT_LINES)) == 3, "the lines in the chat window")
            check(session.script("return !!document.querySelector('.chat-view:not([hidden]) canvas');"),
                  "drawn on a canvas there too")
            rect = session.window_rect()
            check(rect["x"] >= 1000, f"chat window beside the main window: {rect}")
            # Frameless, it is resized by its edges.
            refused = session.shell("window.start_resize_dragging", {"direction": "Up"})
            check("unknown variant" in refused.get("err", ""), f"a bad edge: {refused}")
            check(session.shell("window.start_resize_dragging", {"direction": "SouthEast"}) == {"ok": None},
                  "resizing by the corner")
            session.switch_to(main)
            server.send(gmcp("Comm.Channel", {"chan": "ooc", "player": "Bob", "msg": "mais uma"}))
            session.switch_to(chat)
            wait_until(lambda: len(session.script(CHAT_LINES)) == 4, "a new line in the chat window")
            session.switch_to(main)
            check(session.script("return document.querySelector('[data-panel=chat]');") is None,
                  "the dock gives way to the window")

            # A new connection has a history of its own: the old lines do not come back.
            session.call("POST", f"/element/{find_element(session, '#disconnect')}/click")
            wait_until(lambda: session.script("return !document.getElementById('connect').disabled;"), "disconnected")
            session.call("POST", f"/element/{find_element(session, '#connect')}/click")
            wait_until(lambda: server.greeted == 2, "the second greeting")
            server.send(gmcp("Comm.Channel", {"chan": "ooc", "player": "Bob", "msg": "depois"}))
            session.switch_to(chat)
            again = wait_until(lambda: (lambda t: t if any("depois" in l for l in t) else None)(session.script(CHAT_LINES)),
                               "the new connection's line")
            check(len(again) == 4 and not any("mais uma" in l for l in again), f"the new connection's lines: {again}")
    finally:
        server.close()


def test_a_hidden_chat_comes_back_from_the_menu_and_its_window_opens_without_room_beside(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        main = session.call("GET", "/window")
        screen = session.script("return [screen.availWidth, screen.availHeight];")
        session.set_window_rect(x=0, y=0, width=screen[0], height=min(screen[1], 800))
        session.call("POST", f"/element/{find_element(session, '[data-panel=chat] .panel-hide')}/click")
        wait_until(lambda: session.script("return document.querySelector('[data-panel=chat]') === null;"), "the chat hidden")
        session.call("POST", f"/element/{find_element(session, '#window-menu')}/click")
        entry = wait_until(lambda: session.script(
            "return [...document.querySelectorAll('.menu-list [role^=menuitem]')].find(e => e.textContent.includes('Chat panel'))"
            " ? true : null;"), "a Chat panel entry in the menu")
        check(entry, "the menu offers the chat panel")
        session.script("[...document.querySelectorAll('.menu-list [role^=menuitem]')]"
                       ".find(e => e.textContent.includes('Chat panel')).click();")
        wait_until(lambda: session.script("return document.querySelector('[data-panel=chat]') !== null;"), "the chat back")

        # No room beside a window as wide as the screen: the chat window opens over its edge.
        session.call("POST", f"/element/{find_element(session, '#open-chat')}/click")
        chat = wait_until(lambda: [h for h in session.handles() if h != main], "the chat window")[0]
        status = session.script("return document.getElementById('status').textContent;")
        check("chat" not in status, f"the status line says {status!r}")
        session.switch_to(chat)
        rect = session.window_rect()
        check(0 <= rect["x"] and rect["x"] + rect["width"] <= screen[0], f"the chat window on the screen: {rect}")


def test_every_screen_is_reached_from_the_keyboard(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        active = "const a = document.activeElement; return a ? (a.id || a.getAttribute('role') || a.tagName) : null;"
        dialog = "const d = document.querySelector('dialog[open] h2'); return d ? d.textContent : null;"

        def keys(text, selector=None):
            target = selector or "document.activeElement"
            element = session.script(f"return {target};") if selector is None else find_element(session, selector)
            if selector is None:
                element = list(element.values())[0]
            session.call("POST", f"/element/{element}/value", {"text": text})

        wait_until(lambda: session.script("return !!document.querySelector('#window-menu');"), "the panels")
        session.script("document.getElementById('input').focus();")
        keys("\ue00c")  # Escape: out of the command line, onto the game view
        wait_until(lambda: session.script(active) == "output", "the game view focused")
        keys("\ue00c")  # and back
        wait_until(lambda: session.script(active) == "input", "the command line focused again")
        for shortcut, title in (("\ue009,\ue000", "Settings"), ("\ue009\ue008A\ue000", "Triggers and aliases")):
            keys(shortcut)
            shown = wait_until(lambda: session.script(dialog), f"the {title} screen")
            check(title in shown, f"{shortcut!r} opened {shown!r}")
            session.call("POST", f"/element/{find_element(session, 'dialog .close')}/click")
            wait_until(lambda: session.script(active) == "input", "the focus back on the command line")
        keys("\ue03a")  # F10: the menu, with the focus on its first entry
        wait_until(lambda: session.script(active) in ("menuitem", "menuitemcheckbox"), "the menu open")
        keys("\ue00c")
        wait_until(lambda: session.script(active) == "window-menu", "the menu closed onto its button")
        session.script("document.getElementById('input').focus();")
        keys("\ue004")  # Tab on an empty command line moves on
        wait_until(lambda: session.script(active) != "input", "Tab leaving the command line")
        ring = session.script("const s = getComputedStyle(document.activeElement);"
                              "return [document.activeElement.className, s.outlineStyle, s.backgroundColor];")
        check(ring[1] != "none" or ring[2] not in ("rgba(0, 0, 0, 0)", "transparent"), f"a focus ring on what Tab reached: {ring}")


def test_ctrl_shift_n_opens_a_second_main_window(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        main = session.call("GET", "/window")
        session.call("POST", f"/element/{find_element(session, 'body')}/value", {"text": "\ue009\ue008N\ue000"})
        other = wait_until(lambda: [h for h in session.handles() if h != main], "a second main window")[0]
        session.switch_to(other)
        session.wait_for_page()
        check(session.script("return [location.pathname, window.quorath.label];") == ["/index.html", "window-1"],
              "the second main window")
        check(session.script("return !!document.querySelector('#side-panels .dock');"), "it has its own panels")


@contextlib.contextmanager
def update_server():
    """The update road's loopback HTTPS server with a throwaway CA and a signed release 0.1.13;
    yields the server and the environment that points the program at it."""
    from update_road_test import Server, make_certificates
    root = Path(tempfile.mkdtemp(prefix="quorath-e2e-updates-"))
    try:
        ca, cert, key = make_certificates(root)
        site = root / "site"
        server = Server(site, cert, key)
        subprocess.run(["minisign", "-G", "-W", "-f", "-p", root / "release.pub", "-s", root / "release.key"],
                       check=True, capture_output=True)
        archive = site / "quorath-client-0.1.13-linux-x86_64.tar.gz"
        archive.parent.mkdir(parents=True)
        archive.write_bytes(b"never downloaded by a check")
        for case, version in (("offer", "0.1.13"), ("same", "0.1.12")):
            (site / case / "client").mkdir(parents=True)
            subprocess.run(["bash", os.path.join(TOOLS, "sign-update.sh"), "--archive", archive,
                            "--secret-key", root / "release.key", "--version", version,
                            "--url", server.url(archive.name), "--notes", "Faster maps\nClearer icons",
                            "--out", site / case / "client" / "latest-linux.json"], check=True, capture_output=True)
        (site / "broken" / "client").mkdir(parents=True)
        (site / "broken" / "client" / "latest-linux.json").write_text('{"version":"0.1.13"')
        server.case = "offer"
        pubkey = base64.b64encode((root / "release.pub").read_bytes()).decode()
        yield server, {"QUORATH_UPDATE_ENDPOINT": server.url("client/latest-linux.json"),
                       "QUORATH_UPDATE_PUBKEY": pubkey, "SSL_CERT_FILE": str(ca)}
    finally:
        shutil.rmtree(root, ignore_errors=True)


@contextlib.contextmanager
def environment(extra):
    """The program's environment with `extra` and without other trust stores or update settings."""
    saved = dict(os.environ)
    for key in [k for k in os.environ if k.startswith(("QUORATH_", "SSL_", "CURL_"))]:
        del os.environ[key]
    os.environ.update(extra)
    try:
        yield
    finally:
        os.environ.clear()
        os.environ.update(saved)


def update_banner(session):
    return session.script("const o = document.querySelector('.update-offer:not(.update-checking)');"
                          "return o && [o.className, o.textContent];")


def check_from_the_menu(session):
    session.call("POST", f"/element/{find_element(session, '#window-menu')}/click")
    session.script("[...document.querySelectorAll('.menu-list [role^=menuitem]')]"
                   ".find(i => i.textContent.includes('Check for updates')).click();")


def test_the_check_at_start_offers_the_update(program):
    with update_server() as (server, env), environment(env), Desktop(program) as desktop:
        session = desktop.start()
        # The check at start finds the offer: its version, its notes and the install button.
        kind, text = wait_until(lambda: update_banner(session), "the offer from the check at start")
        check("update-offer" in kind and "Version 0.1.13 is available." in text and "Faster maps" in text
              and "Clearer icons" in text, f"the offer: {kind} {text}")
        buttons = session.script("return [...document.querySelectorAll('.update-offer button')].map(b => b.textContent);")
        check(buttons == ["Install and restart", "Later"], f"the offer's buttons: {buttons}")
        check(any(path == "/client/latest-linux.json" for path, _, _ in server.requests),
              f"the check asked the update server: {server.requests}")
        session.script("[...document.querySelectorAll('.update-offer button')].find(b => b.textContent === 'Later').click();")
        wait_until(lambda: update_banner(session) is None, "the offer put away")


def test_update_check_from_the_menu_shows_what_it_found(program):
    with update_server() as (server, env), environment(env), Desktop(program) as desktop:
        session = desktop.start()
        # From the menu: the offer, then an error as it comes, then nothing newer.
        check_from_the_menu(session)
        kind, text = wait_until(lambda: (lambda b: b if b and "0.1.13" in b[1] else None)(update_banner(session)),
                                "the offer from the menu")
        check("Version 0.1.13 is available." in text and "Faster maps" in text, f"the offer: {text}")
        check(session.script("return !!document.querySelector('.update-offer button');"), "its install button")
        server.case = "broken"
        check_from_the_menu(session)
        kind, text = wait_until(lambda: (lambda b: b if b and "update-failed" in b[0] else None)(update_banner(session)),
                                "the error of a broken description")
        check(text.startswith("Update: "), f"the error shown: {text}")
        server.case = "same"
        check_from_the_menu(session)
        wait_until(lambda: (lambda b: b and "This is the latest version." in b[1])(update_banner(session)),
                   "no newer version")


TESTS = {name: value for name, value in globals().items() if name.startswith("test_")}

if __name__ == "__main__":
    run_named(TESTS)
