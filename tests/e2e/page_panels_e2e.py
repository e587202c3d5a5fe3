"""End-to-end tests of the game panels in the real window: a loopback game server speaking GMCP
feeds the page, which shows vitals, affects with their icons, the map and the chat.
Run one test: page_panels_e2e.py <program> <test name>."""
import json
import os
import socket
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Desktop, Failure, check, wait_until  # noqa: E402

IAC, SB, SE, WILL, DO = 255, 250, 240, 251, 253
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


class GmcpGameServer:
    """Offers GMCP, then on the client's DO sends the character's status and room; walks the
    character on direction commands and answers every line it gets."""

    def __init__(self, greeting=()):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.greeting = list(greeting)
        self.lines = []
        self.room = 1
        self.lock = threading.Lock()
        self.connection = None
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def room_info(self):
        name, area, exits = WORLD[self.room]
        return gmcp("Room.Info", {"num": self.room, "name": name, "area": area, "exits": exits})

    def send(self, data):
        with self.lock:
            if self.connection:
                self.connection.sendall(data)

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.room = 1
            with connection:
                self.connection = connection
                connection.sendall(bytes([IAC, WILL, GMCP]) + b"Bem-vindo ao reino de teste.\r\n")
                buffer = b""
                while True:
                    try:
                        data = connection.recv(4096)
                    except OSError:
                        break
                    if not data:
                        break
                    buffer += data
                    if bytes([IAC, DO, GMCP]) in buffer:
                        buffer = buffer.replace(bytes([IAC, DO, GMCP]), b"")
                        self.send(b"".join(self.greeting) + self.room_info())
                    # Telnet subnegotiations from the client (Core.Hello...) are skipped.
                    while bytes([IAC, SB]) in buffer and bytes([IAC, SE]) in buffer:
                        start = buffer.index(bytes([IAC, SB]))
                        end = buffer.index(bytes([IAC, SE]), start)
                        buffer = buffer[:start] + buffer[end + 2:]
                    while b"\r\n" in buffer:
                        line, buffer = buffer.split(b"\r\n", 1)
                        self.on_line(line.decode("utf-8", "replace"))
                self.connection = None

    def on_line(self, line):
        self.lines.append(line)
        exits = WORLD[self.room][2]
        if line in exits:
            self.room = exits[line]
            self.send(f"{WORLD[self.room][0]}\r\n".encode() + self.room_info())
        else:
            self.send(b"Hein?\r\n")

    def close(self):
        self.listener.close()


def element(session, selector):
    found = session.call("POST", "/element", {"using": "css selector", "value": selector})
    return list(found.values())[0]


def connect(session, port, user=None):
    """Connects the page's selected world (the first one, "quorath") to the test server."""
    wait_until(lambda: session.script("return !!document.getElementById('host');"), "the connection bar")
    fields = [("#host", "127.0.0.1"), ("#port", str(port))]
    if user:
        fields.append(("#username", user))
    for selector, value in fields:
        session.call("POST", f"/element/{element(session, selector)}/clear")
        session.call("POST", f"/element/{element(session, selector)}/value", {"text": value})
    session.call("POST", f"/element/{element(session, '#connect')}/click")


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
    session.call("POST", f"/element/{element(session, '#input')}/value", {"text": text + "\ue007"})


def click_at(session, selector, dx, dy):
    """A real pointer click dx, dy CSS pixels from the centre of the element."""
    target = element(session, selector)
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
            session.call("POST", f"/element/{element(session, '.map-tools button:last-child')}/click")
            session.call("POST", f"/element/{element(session, '.map-confirm .danger')}/click")
            wait_until(lambda: "0 rooms known" in (map_summary(session) or ""), "the cleared map")
            wait_until(lambda: not os.path.exists(map_file), "the map file to go")
    finally:
        server.close()


CHAT = [
    gmcp("Comm.Channel", {"chan": "ooc", "player": "Bob", "msg": "\x1b[1;31mOlá\x1b[0m a todos"}),
    gmcp("Comm.Channel", {"chan": "gossip", "player": "Cid", "msg": "novidades"}),
    gmcp("Comm.Channel", {"chan": "ooc", "player": "Bob", "msg": "de novo"}),
]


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
            lines = session.script("return [...document.querySelectorAll('.chat-line')].map(l => l.textContent);")
            check(len(lines) == 3 and "[ooc]" in lines[0] and "Olá a todos" in lines[0], f"lines: {lines}")
            colour = session.script("return [...document.querySelectorAll('.chat-line span')]"
                                    ".find(s => s.textContent === 'Olá').style.color;")
            check(colour.startswith("rgb(") and colour != "rgb(0, 0, 0)", f"coloured: {colour}")
            session.call("POST", f"/element/{element(session, '[data-tab=gossip]')}/click")
            shown = session.script("return [...document.querySelectorAll('.chat-line')].map(l => l.textContent);")
            check(len(shown) == 1 and "novidades" in shown[0], f"gossip tab: {shown}")

            # Into its own window, beside the main window and not over it.
            session.call("POST", f"/element/{element(session, '.chat-move')}/click")
            chat = wait_until(lambda: [h for h in session.handles() if h != main], "the chat window")[0]
            session.switch_to(chat)
            session.wait_for_page()
            wait_until(lambda: session.script("return document.querySelectorAll('.chat-line').length;") == 3,
                       "the lines in the chat window")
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
            wait_until(lambda: session.script("return document.querySelectorAll('.chat-line').length;") == 4,
                       "a new line in the chat window")
            session.switch_to(main)
            check(session.script("return document.querySelector('[data-panel=chat]');") is None,
                  "the dock gives way to the window")
    finally:
        server.close()


def test_ctrl_shift_n_opens_a_second_main_window(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        main = session.call("GET", "/window")
        session.call("POST", f"/element/{element(session, 'body')}/value", {"text": "\ue009\ue008N\ue000"})
        other = wait_until(lambda: [h for h in session.handles() if h != main], "a second main window")[0]
        session.switch_to(other)
        session.wait_for_page()
        check(session.script("return [location.pathname, window.quorath.label];") == ["/index.html", "window-1"],
              "the second main window")
        check(session.script("return !!document.querySelector('#side-panels .dock');"), "it has its own panels")


def test_update_check_from_the_menu_shows_what_it_found(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        session.call("POST", f"/element/{element(session, '#window-menu')}/click")
        items = session.script("return [...document.querySelectorAll('.menu-list [role^=menuitem]')]"
                               ".map(i => i.textContent);")
        check(any("Check for updates" in i for i in items), f"menu: {items}")
        session.script("[...document.querySelectorAll('.menu-list [role^=menuitem]')]"
                       ".find(i => i.textContent.includes('Check for updates')).click();")
        shown = wait_until(lambda: session.script(
            "const o = document.querySelector('.update-offer:not(.update-checking)'); return o && o.textContent;"),
            "the update check's answer")
        check("Version" in shown or "latest" in shown or "Update:" in shown, f"update answer: {shown}")


TESTS = {name: value for name, value in globals().items() if name.startswith("test_")}

if __name__ == "__main__":
    program, name = sys.argv[1], sys.argv[2]
    try:
        TESTS[name](program)
    except Failure as failure:
        print(f"FAIL {name}: {failure}", flush=True)
        sys.exit(1)
    print(f"PASS {name}", flush=True)
