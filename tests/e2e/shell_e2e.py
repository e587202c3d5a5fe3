"""End-to-end tests of the windowed program: the real GTK/WebKit windows under Xvfb, driven
through WebKitWebDriver. Run one test: shell_e2e.py <program> <test name>."""
import errno
import json
import os
import select
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Desktop, Failure, GameServer, check, fill, find_element, run_named, wait_until  # noqa: E402


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    check(header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", header[16:24])


def png_is_drawn(path):
    """True when the image holds more than one colour (a blank window would not)."""
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    chunks, offset = [], 8
    while offset < len(data):
        length = struct.unpack(">I", data[offset:offset + 4])[0]
        kind = data[offset + 4:offset + 8]
        if kind == b"IDAT":
            chunks.append(data[offset + 8:offset + 8 + length])
        offset += 12 + length
    pixels = zlib.decompress(b"".join(chunks))
    # Text and controls give many byte values; an empty window a handful.
    return len(set(pixels)) > 32


def test_page_comes_from_the_table_under_its_policy(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        check(session.script("return location.href;") == "quorath://localhost/index.html", "page address")
        # The page's own module scripts ran: they filled in the connect button's state.
        check(session.script("return !!document.querySelector('script[type=module][src^=\"/assets/\"]');"),
              "the page's script is served from the table")
        served = session.async_script(
            "const done = arguments[0];"
            "fetch('/index.html').then(r => done({status: r.status, type: r.headers.get('content-type'),"
            "  policy: r.headers.get('content-security-policy')}), e => done({error: String(e)}));")
        check(served.get("status") == 200 and served.get("type", "").startswith("text/html"), f"served {served}")
        check("script-src 'self'" in (served.get("policy") or ""), f"policy header {served}")
        missing = session.async_script(
            "const done = arguments[0];"
            "fetch('/assets/no-such-file.js').then(r => done('status ' + r.status), e => done('refused'));")
        check(missing == "refused", f"an unknown path is not served: {missing}")
        # The policy blocks inline scripts and eval.
        blocked = session.async_script(
            "const done = arguments[0];"
            "let violation = null;"
            "document.addEventListener('securitypolicyviolation', e => { violation = e.violatedDirective; });"
            "const s = document.createElement('script'); s.textContent = 'window.__inlineRan = true;';"
            "document.body.appendChild(s);"
            "let evalRan = false; try { evalRan = eval('true'); } catch (e) {}"
            "setTimeout(() => done({inline: window.__inlineRan === true, evalRan: evalRan, violation: violation}), 200);")
        check(blocked["inline"] is False and blocked["evalRan"] is False, f"inline script or eval ran: {blocked}")
        check((blocked["violation"] or "").startswith("script-src"), f"no policy violation reported: {blocked}")
        shot = session.screenshot(os.path.join(desktop.home, "main.png"))
        check(png_size(shot) == (1040, 760), f"screenshot size {png_size(shot)}")
        check(png_is_drawn(shot), "the window is blank")


def test_page_calls_are_answered_and_refused(program):
    with Desktop(program) as desktop:
        recorder = os.path.join(desktop.home, "opened.txt")
        install_url_recorder(desktop, recorder)
        session = desktop.start()
        platform = session.invoke("platform")
        check(isinstance(platform.get("ok"), str), f"platform answers a JSON string: {platform}")
        for name in ("Platform", "platform ", "plat"):
            answer = session.invoke(name)
            check("not found" in answer.get("err", ""), f"{name!r} should not be found: {answer}")
        missing = session.invoke("set_translucent", {})
        check("`enabled`" in missing.get("err", ""), f"missing argument: {missing}")
        # Arguments that cannot become JSON reject at once instead of leaving the promise open.
        unserialisable = session.async_script(
            "const done = arguments[0];"
            "window.quorath.invoke('platform', {n: 1n}).then(v => done('resolved'), e => done('rejected: ' + e));")
        check(unserialisable.startswith("rejected"), f"a BigInt argument: {unserialisable}")
        # Raw-bytes answers arrive as bytes.
        sound = os.path.join(desktop.home, "ding.wav")
        with open(sound, "wb") as f:
            f.write(bytes([0, 1, 2, 255, 128]))
        got = session.async_script(
            "const done = arguments[1];"
            "window.quorath.invokeBytes('read_sound', {path: arguments[0]}).then("
            "  b => done({bytes: Array.from(b), typed: b instanceof Uint8Array}), e => done({err: String(e)}));",
            sound)
        check(got == {"bytes": [0, 1, 2, 255, 128], "typed": True}, f"read_sound: {got}")

        # The shell's own operations: permitted ones work, everything else is refused.
        check(session.shell("window.set_title", {"title": "Renamed"}) == {"ok": None}, "set_title")
        check(session.shell("window.title") == {"ok": "Renamed"}, "title after set_title")
        check(session.shell("app.version") == {"ok": "0.1.12"}, "app.version")
        for refused in ("window.close", "window.set_size", "window.destroy", "dialog.message", "updater.check",
                        "window_state.save_window_state", "opener.open_path", "webview.set_zoom"):
            answer = session.shell(refused)
            check("not allowed" in answer.get("err", ""), f"{refused} should be refused: {answer}")
        check("not available" in session.shell("menu.new").get("err", ""), "menu.new is permitted but not built")
        file_url = session.shell("opener.open_url", {"url": "file:///etc/passwd"})
        check("not allowed" in file_url.get("err", ""), f"a file address is outside the scope: {file_url}")
        check(session.shell("opener.open_url", {"url": "https://example.test/page"}) == {"ok": None}, "https opens")
        wait_until(lambda: os.path.exists(recorder) and "https://example.test/page" in open(recorder).read(),
                   "the desktop handler to get the https address")
        # A click on a link meant for a new window goes to the desktop's handler; the page stays.
        session.script(
            "for (const [id, href] of [['web', 'https://example.test/clicked'], ['ftp', 'ftp://example.test/f']]) {"
            "  const a = document.createElement('a'); a.id = id; a.href = href; a.target = '_blank';"
            "  a.textContent = id; document.body.prepend(a); }")
        for element_id in ("ftp", "web"):
            element = session.call("POST", "/element", {"using": "css selector", "value": f"#{element_id}"})
            session.call("POST", f"/element/{list(element.values())[0]}/click")
        wait_until(lambda: "https://example.test/clicked" in open(recorder).read(), "the clicked link to open")
        check("ftp:" not in open(recorder).read(), "an ftp link must be left to the page")
        check(session.script("return location.href;") == "quorath://localhost/index.html", "the page stayed")


def install_url_recorder(desktop, recorder):
    """Makes a desktop entry the default handler of https addresses; it appends them to a file."""
    applications = os.path.join(desktop.env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    script = os.path.join(desktop.home, "record-url.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{recorder}'\n")
    os.chmod(script, 0o755)
    with open(os.path.join(applications, "url-recorder.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=URL recorder\n"
                f"Exec={script} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\nNoDisplay=true\n")
    with open(os.path.join(desktop.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=url-recorder.desktop\n"
                "x-scheme-handler/http=url-recorder.desktop\n")


def test_main_window_size_and_minimum(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        check(session.script("return [innerWidth, innerHeight];") == [1040, 760], "inner size at first start")
        rect = session.window_rect()
        check((rect["width"], rect["height"]) == (1040, 760), f"window rect {rect}")
        session.set_window_rect(width=200, height=100)
        rect = wait_until(lambda: (r := session.window_rect()) and r["width"] < 1040 and r, "the resize")
        check(rect["width"] >= 480 and rect["height"] >= 320, f"shrunk below the minimum: {rect}")
        check(session.script("return [innerWidth, innerHeight];") == [480, 320], "inner size at the minimum")


def other_handle(session, known):
    handles = wait_until(lambda: (h := session.handles()) and len(h) > len(known) and h, "a new window")
    return [h for h in handles if h not in known][0]


def x_window_of(desktop, title_pid_hint=None):
    return subprocess.run(["xwininfo", "-root", "-tree", "-display", desktop.display],
                          capture_output=True, text=True).stdout


def test_chat_window_opens_as_a_child_in_place_and_closes(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        main = session.call("GET", "/window")
        refused = session.invoke("open_chat_window", {"bounds": [1800, 900, 300]})
        check("invalid length 3" in refused.get("err", ""), f"short bounds: {refused}")
        check(session.handles() == [main], "a refused call opens nothing")

        check(session.invoke("open_chat_window", {"bounds": {"x": 1800, "y": 900, "width": 300, "height": 200}})
              == {"ok": None}, "open_chat_window")
        chat = other_handle(session, [main])
        session.switch_to(chat)
        session.wait_for_page()
        check(session.script("return [location.pathname, window.quorath.label, innerWidth, innerHeight];")
              == ["/chat.html", "main-chat", 300, 200], "chat page")
        # One monitor with the whole screen as work area: pulled back inside it.
        rect = session.window_rect()
        check((rect["x"], rect["y"]) == (1620, 880), f"chat window placed at {rect}")
        check(transient_for_title(desktop, "Chat") == "Quorath Client", "the chat window is a child of main")

        # A second open only reloads the page; the window stays where it was moved.
        session.set_window_rect(x=100, y=120)
        wait_until(lambda: session.window_rect()["x"] == 100, "the chat window to move")
        session.script("window.__beforeReload = true;")
        session.switch_to(main)
        check(session.invoke("open_chat_window", {"bounds": [1800, 900, 300, 200]}) == {"ok": None}, "reopen")
        session.switch_to(chat)
        wait_until(lambda: session.script("return document.readyState === 'complete' && !window.__beforeReload;"),
                   "the chat page to reload")
        rect = session.window_rect()
        check((rect["x"], rect["y"]) == (100, 120), f"reload moved the window: {rect}")

        session.switch_to(main)
        check(session.invoke("close_chat_window") == {"ok": None}, "close_chat_window")
        wait_until(lambda: session.handles() == [main], "the chat window to go")
        check(session.invoke("close_chat_window") == {"ok": None}, "closing again answers null")

        # A small request keeps the inner size floor, while its placement uses the request.
        check(session.invoke("open_chat_window", {"bounds": [1900, 1070, 100, 20]}) == {"ok": None}, "small chat")
        chat = other_handle(session, [main])
        session.switch_to(chat)
        session.wait_for_page()
        check(session.script("return [innerWidth, innerHeight];") == [220, 80], "inner size floor")
        rect = session.window_rect()
        check((rect["x"], rect["y"]) == (1820, 1060), f"placed from 100 x 20: {rect}")


def transient_for_title(desktop, title):
    """The title of the window that the window titled `title` is transient for."""
    tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", desktop.display],
                          capture_output=True, text=True).stdout
    ids = {}
    for line in tree.splitlines():
        parts = line.strip().split(" ", 1)
        if len(parts) == 2 and parts[0].startswith("0x") and parts[1].startswith('"'):
            ids[parts[0]] = parts[1].split('"')[1]
    for window_id, name in ids.items():
        if name != title:
            continue
        prop = subprocess.run(["xprop", "-display", desktop.display, "-id", window_id, "WM_TRANSIENT_FOR"],
                              capture_output=True, text=True).stdout
        if "window id #" in prop:
            parent = prop.split("window id #")[1].strip().split()[0]
            parent = hex(int(parent, 16))
            return ids.get(parent)
    return None


def test_new_window_opens_window_1(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        main = session.call("GET", "/window")
        missing = session.invoke("new_window", {})
        check("`width`" in missing.get("err", ""), f"new_window without width: {missing}")
        check(session.invoke("new_window", {"width": 300}) == {"ok": None}, "new_window")
        first = other_handle(session, [main])
        session.switch_to(first)
        session.wait_for_page()
        check(session.script("return [location.pathname, window.quorath.label, innerWidth, innerHeight];")
              == ["/index.html", "window-1", 480, 760], "window-1 from the configured window")
        check(session.invoke("new_window", {"width": 1200}) == {"ok": None}, "second new_window")
        second = other_handle(session, [main, first])
        session.switch_to(second)
        session.wait_for_page()
        check(session.script("return [window.quorath.label, innerWidth, innerHeight];") == ["window-2", 1200, 760],
              "window-2")
        # The further window has its own chat window.
        check(session.invoke("open_chat_window", {"bounds": [10, 10, 300, 200]}) == {"ok": None}, "its chat")
        chat = other_handle(session, [main, first, second])
        session.switch_to(chat)
        session.wait_for_page()
        check(session.script("return window.quorath.label;") == "window-2-chat", "chat label of window-2")


def test_main_geometry_survives_a_restart_and_others_do_not(program):
    with Desktop(program) as desktop:
        state_file = os.path.join(desktop.data_folder, ".window-state.json")
        session = desktop.start()
        main = session.call("GET", "/window")
        session.set_window_rect(x=300, y=200, width=900, height=650)
        wait_until(lambda: session.window_rect() == {"x": 300, "y": 200, "width": 900, "height": 650}, "the move")
        check(session.invoke("new_window", {"width": 500}) == {"ok": None}, "new_window")
        further = other_handle(session, [main])
        session.switch_to(further)
        session.set_window_rect(x=50, y=60)
        session.switch_to(main)
        desktop.stop()
        saved = wait_until(lambda: json.load(open(state_file)), "the window state to be saved")
        check(set(saved) == {"main"}, f"only main is kept: {saved}")

        session = desktop.start()
        rect = wait_until(lambda: (r := session.window_rect()) and r["width"] == 900 and r, "the restored size")
        check(rect == {"x": 300, "y": 200, "width": 900, "height": 650}, f"restored {rect}")
        desktop.stop()

        # A saved place with no corner on any monitor is dropped; the size still applies.
        with open(state_file, "w") as f:
            json.dump({"main": {"x": 5000, "y": 4000, "width": 800, "height": 600, "maximized": False}}, f)
        session = desktop.start()
        rect = wait_until(lambda: (r := session.window_rect()) and r["width"] == 800 and r, "the restored size")
        check(rect == {"x": 0, "y": 0, "width": 800, "height": 600}, f"off-screen place applied: {rect}")
        desktop.stop()

        # A damaged file is ignored: the window opens as configured.
        with open(state_file, "w") as f:
            f.write("{not json")
        session = desktop.start()
        check(session.script("return [innerWidth, innerHeight];") == [1040, 760], "a damaged file is ignored")


def realm_server():
    """A few lines of telnet-less game: greets the one client, then records what it receives."""
    return GameServer(b"Welcome to the test realm!\r\nBem-vindo, aventureiro.\r\n", connections=1)


def test_connecting_from_the_page_shows_the_game_text(program):
    server = realm_server()
    try:
        with Desktop(program) as desktop:
            session = desktop.start()

            for selector, value in (("#host", "127.0.0.1"), ("#port", str(server.port))):
                fill(session, selector, value)
            session.call("POST", f"/element/{find_element(session, '#connect')}/click")
            # The game view is a canvas; its text alternative holds what it shows.
            wait_until(lambda: "Welcome to the test realm!" in session.script(
                "return document.querySelector('#output [role=log]').textContent;"), "the game text on the page")
            session.call("POST", f"/element/{find_element(session, '#input')}/value", {"text": "look\ue007"})
            wait_until(lambda: b"look\r\n" in server.received, "the typed line at the server")
            # Closing the window that opened the connection ends it.
            desktop.stop()
            check(server.closed.wait(30), "the connection outlived its window")
    finally:
        server.close()


def unanswered_listener():
    """A loopback listener whose accept queue is full, so a further handshake is never answered."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    fillers = []
    for _ in range(8):
        filler = socket.socket()
        filler.setblocking(False)
        fillers.append(filler)
        if filler.connect_ex(listener.getsockname()) not in (0, errno.EINPROGRESS):
            break
        if not select.select([], [filler], [], 0.2)[1]:
            return listener, fillers
    raise Failure("the accept queue would not fill")


def test_program_exits_when_its_window_closes_on_stalled_connections(program):
    """One connection waits for a handshake that never comes, one writes to a server that reads nothing."""
    unanswered, fillers = unanswered_listener()
    deaf = socket.socket()
    deaf.bind(("127.0.0.1", 0))
    deaf.listen(1)
    try:
        with Desktop(program) as desktop:
            session = desktop.start()
            opened = session.async_script(
                "const done = arguments[arguments.length - 1];"
                "const q = window.quorath;"
                "const open = (port) => q.invoke('connect', {host: '127.0.0.1', port, config: {localEcho: false},"
                "  worldId: 'quorath', onEvent: q.channel(() => {})});"
                "open(arguments[0]).catch(() => {});"
                "open(arguments[1])"
                "  .then((id) => q.invoke('send_lines', {id, lines: ['x'.repeat(8 << 20)]}).then(() => done({ok: id})))"
                "  .catch(e => done({err: String(e)}));",
                unanswered.getsockname()[1], deaf.getsockname()[1])
            check("ok" in opened, f"the connections opened and the flood handed over ({opened})")
            check(desktop.program_pids(), "the program runs")
            desktop.stop()
            wait_until(lambda: not desktop.program_pids(), "the program to exit after its window closed", seconds=10)
    finally:
        for filler in fillers:
            filler.close()
        unanswered.close()
        deaf.close()


if __name__ == "__main__":
    run_named(globals())
