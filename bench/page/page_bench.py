"""The game view under a flood, in the real window: WebKitGTK under Xvfb, driven by WebDriver.

A loopback flood server sends 100,000 mixed coloured lines to the page, once into a fresh page and
once more into the full scrollback. For each run: the time from the first byte sent to the last
line painted, the longest gap between the page's frames during the flood, the time from the
Return key of a line typed through X (xdotool, as a player's keys come) 0.3 s into the flood to
the line at the server, and the web process's memory growth (and its CPU time, which the
machine's other work changes much less than the times). Beside it: the headless native side
alone on the same flood (first byte to the last line's "events" message); the start-up, from
the program's exec to the first frame of its window on the X server that is not blank; the CPU
that the idle window costs with the focus in the input line; and, when `tt++` and `xterm` are
installed, TinTin++ in xterm on the same flood in the same session.
Run: bash tools/bench.sh page (or python3 bench/page/page_bench.py <quorath-client>)."""
import ctypes
import ctypes.util
import json
import shutil
import os
import re
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from harness import Desktop, fill, find_element, wait_until  # noqa: E402

LINES = 100_000
LAST = "FIM DA ENCHENTE"
TYPED = "say digitado"
ESC = "\x1b"


def flood(lines=LINES):
    """Rooms, combat, prompts and long wrapped lines in ANSI colours, as a busy game sends them."""
    parts = []
    for i in range(lines - 1):
        kind = i % 5
        if kind == 0:
            parts.append(f"{ESC}[1;32mPraca central{ESC}[0m ({i}): voce ve uma {ESC}[33mespada longa{ESC}[0m aqui.")
        elif kind == 1:
            parts.append(f"{ESC}[31mO orc te acerta{ESC}[0m com {ESC}[1;31mforca{ESC}[0m! Voce sente dor. [{i}]")
        elif kind == 2:
            parts.append(f"{ESC}[36m<{i % 300}hp 80mn 300mv>{ESC}[0m {ESC}[35m[Lutando]{ESC}[0m")
        elif kind == 3:
            parts.append(f"{ESC}[37;44mAviso{ESC}[0m: " + "o vento sopra forte sobre as montanhas geladas do norte, " * 2 + str(i))
        else:
            parts.append(f"Voce diz '{ESC}[1;37molá, aventureiros, ção e ê{ESC}[0m' para todos. {i}")
    parts.append(LAST)
    return ("\r\n".join(parts) + "\r\n").encode("cp1252")


class FloodServer:
    """Accepts one client; sends the flood each time `go` is set; records when TYPED arrives."""

    def __init__(self, payload):
        self.payload = payload
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.go = threading.Semaphore(0)
        self.first_byte = []
        self.typed_at = []
        self.accepted = threading.Event()
        self.stop = False
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        connection, _ = self.listener.accept()
        self.accepted.set()
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=self.read, args=(connection,), daemon=True).start()
        connection.sendall(b"Bem-vindo.\r\n")
        while not self.stop:
            if not self.go.acquire(timeout=0.2):
                continue
            self.first_byte.append(time.time())
            connection.sendall(self.payload)

    def read(self, connection):
        seen = b""
        while data := connection.recv(65536):
            seen += data
            while (TYPED.encode() + b"\r\n") in seen:
                self.typed_at.append(time.time())
                seen = seen.replace(TYPED.encode() + b"\r\n", b"", 1)

    def close(self):
        self.stop = True
        self.listener.close()


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except OSError:
                pass
    found, stack = [], [pid]
    while stack:
        for child in children.get(stack.pop(), []):
            found.append(child)
            stack.append(child)
    return found


def web_process(desktop):
    driver = desktop.processes[-1].pid if desktop.processes else None
    for pid in descendants(driver):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"WebKitWebProcess" in f.read():
                    return pid
        except OSError:
            pass
    return None


def cpu_seconds(pid):
    """User and system time of a process so far: what it cost, whatever else the machine runs."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def load():
    return os.getloadavg()[0]


def xdotool(desktop, *args):
    return subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": desktop.display}, check=True,
                          capture_output=True, text=True).stdout


def main_window(desktop, seconds=30):
    """The X window of the program's main window, once it is mapped."""
    def found():
        try:
            return xdotool(desktop, "search", "--onlyvisible", "--name", "^Quorath Client$").split()[0]
        except (subprocess.CalledProcessError, IndexError):
            return None
    return wait_until(found, "the main window on the X server", seconds=seconds, interval=0.01)


def window_rect(desktop, window):
    shell = dict(line.split("=", 1) for line in xdotool(desktop, "getwindowgeometry", "--shell", window).split())
    return int(shell["X"]), int(shell["Y"]), int(shell["WIDTH"]), int(shell["HEIGHT"])


class ScreenGrab:
    """Reads pixels off the X server (what a player sees), through Xlib's XGetImage."""

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint32)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(self.XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        self.root = self.x.XDefaultRootWindow(self.display)

    def rows(self, x, y, width, height):
        """The pixels of a part of the screen, row by row, as 0xRRGGBB numbers (24-bit screens)."""
        image = self.x.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)
        if not image:
            return []
        try:
            stride = image.contents.bytes_per_line // 4
            data = ctypes.cast(image.contents.data, ctypes.POINTER(ctypes.c_uint32 * (stride * height))).contents
            return [[data[r * stride + c] & 0xFFFFFF for c in range(0, width)] for r in range(height)]
        finally:
            self.x.XFree(image.contents.data)
            self.x.XFree(image)

    def unblank(self, x, y, width, height):
        """The share of a rectangle's pixels, sampled on a grid, that are not black."""
        rows = self.rows(x, y, width, height)
        samples = [row[c] for row in rows[::8] for c in range(0, len(row), 8)]
        return sum(1 for p in samples if p != 0) / max(1, len(samples))

    def close(self):
        self.x.XCloseDisplay(self.display)


PROBE = """
// The game view's paints, seen from outside: each time its canvas takes new pixels. Once the last
// line is the newest of the view's text alternative and the canvas has stood still for half a
// second, its last paint is the one that drew the last line.
const b = window.__bench = {longestGap: 0, last: performance.now(), active: false, doneAt: 0, typedAt: 0, paintedAt: 0};
const canvas = document.querySelector('#output canvas');
const log = document.querySelector('#output [role=log]');
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...args) {
  if (this.canvas === canvas) b.paintedAt = Date.now();
  return put.apply(this, args);
};
function tick(now) {
  if (b.active) b.longestGap = Math.max(b.longestGap, now - b.last);
  b.last = now;
  if (b.active && b.paintedAt > 0 && Date.now() - b.paintedAt > 500 && (log.lastElementChild?.textContent ?? '') === '%s') {
    b.doneAt = b.paintedAt; b.active = false;
  }
  requestAnimationFrame(tick);
}
requestAnimationFrame(tick);
document.getElementById('input').addEventListener('keydown', e => { if (e.key === 'Enter') b.typedAt = Date.now(); }, true);
""" % LAST


SETTLE = """
const s = window.__settle = {onTime: 0, since: performance.now()};
function settleTick(now) {
  s.onTime = now - s.since <= 34 ? s.onTime + 1 : 0;
  s.since = now;
  if (s.onTime < 30) requestAnimationFrame(settleTick);
}
requestAnimationFrame(settleTick);
"""


def settle(session, most=5.0):
    """Waits until the page's frames come on time, 30 in a row, and says how long that took. In a web
    process's first seconds the software compositor is still compiling the shaders of the page's own
    first paints, and a flood that starts then waits for them; the "at once" run measures that."""
    start = time.time()
    session.script(SETTLE)
    while time.time() - start < most and session.script("return window.__settle.onTime;") < 30:
        time.sleep(0.05)
    return time.time() - start


def page_run(desktop, session, server, element):
    session.script("const b = window.__bench; const log = document.querySelector('#output [role=log]');"
                   "log.lastElementChild?.replaceChildren();"
                   "b.longestGap = 0; b.doneAt = 0; b.typedAt = 0; b.paintedAt = 0; b.last = performance.now();"
                   "b.active = true; document.getElementById('input').focus();")
    xdotool(desktop, "windowfocus", "--sync", main_window(desktop))
    web = web_process(desktop)
    before = rss_mib(web)
    cpu_before = cpu_seconds(web)
    typed_before = len(server.typed_at)
    load_before = load()
    server.go.release()
    time.sleep(0.3)
    # Keys through the X server, 12 ms apart as xdotool types them; the clock starts at the Return.
    xdotool(desktop, "type", "--delay", "12", TYPED)
    returned = time.time()
    xdotool(desktop, "key", "Return")
    wait_until(lambda: session.script("return window.__bench.doneAt;"), "the last line painted", seconds=300)
    probe = session.script("return window.__bench;")
    wait_until(lambda: len(server.typed_at) > typed_before, "the typed line at the server", seconds=60)
    cpu = cpu_seconds(web) - cpu_before
    time.sleep(1.0)
    return {
        "last line painted (s)": (probe["doneAt"] / 1000) - server.first_byte[-1],
        "longest frame gap (ms)": probe["longestGap"],
        "Return key to the server (ms)": (server.typed_at[typed_before] - returned) * 1000,
        "Return key to the page (ms)": (probe["typedAt"] / 1000 - returned) * 1000 if probe["typedAt"] else float("nan"),
        "web process growth (MiB)": rss_mib(web) - before,
        "web process RSS (MiB)": rss_mib(web),
        "web process CPU time (s)": cpu,
        "load average (1 min)": max(load_before, load()),
    }


def automation(count=100):
    """100 triggers as players keep them: a third regular expressions, a quarter ignoring case, four
    that fire on most lines (two of them highlighting), the rest on words the flood rarely has."""
    words = ["dragao", "tesouro", "mercador", "guarda", "ladrao", "feitico", "runa", "portal", "ogro", "elfo"]
    triggers = []
    for i in range(count):
        if i < 4:
            pattern, regex = [r"\bvoce\b", "orc", r"<\d+hp", "montanhas"][i], i in (0, 2)
        else:
            word = f"{words[i % len(words)]}{i}"
            pattern, regex = (rf"^{word}\s+(\w+)", True) if i % 3 == 0 else (word, False)
        highlight = {"fg": 0xFFFF55, "bg": None, "wholeLine": False} if i in (1, 3) or i % 7 == 0 else None
        triggers.append({"id": f"bench-{i}", "name": f"bench {i}", "pattern": pattern, "regex": regex,
                         "ignoreCase": i % 4 == 0, "enabled": True, "group": "", "world": None,
                         "actions": {"highlight": highlight, "gag": False, "send": "", "sound": None, "beep": False}})
    return {"version": 1, "triggers": triggers, "aliases": [], "disabledGroups": []}


def connect(session, server):
    """Connects the page to the server and waits for its greeting."""
    for selector, value in (("#host", "127.0.0.1"), ("#port", str(server.port))):
        fill(session, selector, value)
    session.call("POST", f"/element/{find_element(session, '#connect')}/click")
    wait_until(lambda: "Bem-vindo." in session.script(
        "return document.querySelector('#output [role=log]').textContent;"), "the greeting")


def kept_lines(session):
    """The lines the scrollback kept, from its oldest line as the view reads it out (Home in the
    view): every flood line carries its number, and the last flood's lines from it on are kept."""
    session.script("document.getElementById('output').focus();")
    for key in ("\ue011", "\ue015"):  # Home, then a line down when the oldest line's number is cut
        session.call("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": [
            {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})
        text = wait_until(lambda: session.script(
            "return document.querySelector('#output [aria-live=assertive]').textContent;").strip(), "the oldest line read out")
        number = re.search(r"\((\d+)\)|\[(\d+)\]|(\d+)$", text)
        if number and not text.startswith("<"):
            step = 0 if key == "\ue011" else 1
            return LINES - int(next(g for g in number.groups() if g)) + step
    return None


def window_runs(program, payload, triggers=None, runs=2, settled=True):
    server = FloodServer(payload)
    try:
        with Desktop(program) as desktop:
            if triggers is not None:
                os.makedirs(desktop.data_folder, exist_ok=True)
                with open(os.path.join(desktop.data_folder, "triggers.json"), "w", encoding="utf-8") as f:
                    json.dump(triggers, f)
            session = desktop.start()
            connect(session, server)
            waited = settle(session) if settled else 0.0
            session.script(PROBE)
            input_element = find_element(session, "#input")
            results = [page_run(desktop, session, server, input_element) for _ in range(runs)]
            kept = kept_lines(session)
            return results, kept, waited
    finally:
        server.close()


def startup_run(program):
    """Exec (the driver starts the program as the session starts) to the first frame of the main
    window on the X server that is mostly not black, and to its mapping."""
    with Desktop(program) as desktop:
        grab = ScreenGrab(desktop.display)
        start = time.time()
        starting = threading.Thread(target=desktop.start, daemon=True)
        starting.start()
        try:
            window = main_window(desktop)
            mapped = time.time() - start
            rect = window_rect(desktop, window)
            painted = wait_until(lambda: grab.unblank(*rect) > 0.9 and time.time(), "a painted window", interval=0.01)
        finally:
            grab.close()
        starting.join()
        return {"window mapped (s)": mapped, "first non-blank frame (s)": painted - start, "load average (1 min)": load()}


def idle_run(program, seconds=60):
    """CPU of the web and the main process while nothing happens, the focus in the input line."""
    server = FloodServer(b"")
    try:
        with Desktop(program) as desktop:
            session = desktop.start()
            connect(session, server)
            session.script("document.getElementById('input').focus();")
            xdotool(desktop, "windowfocus", "--sync", main_window(desktop))
            focused = session.script("return document.activeElement.id;")
            # Past the caret's blink after the last key (the desktop's 10 s).
            time.sleep(12)
            web, main_pid = web_process(desktop), desktop.program_pids()[0]
            before = cpu_seconds(web), cpu_seconds(main_pid)
            time.sleep(seconds)
            after = cpu_seconds(web), cpu_seconds(main_pid)
            return {"focus": focused, "web process CPU (%)": 100 * (after[0] - before[0]) / seconds,
                    "main process CPU (%)": 100 * (after[1] - before[1]) / seconds, "load average (1 min)": load()}
    finally:
        server.close()


def terminal_run(payload):
    """TinTin++ in xterm on the same flood: first byte until xterm has stopped working, and the CPU
    time of both."""
    tintin = shutil.which("tt++") or shutil.which("tt++", path="/usr/games")
    if not tintin or not shutil.which("xterm"):
        return None
    server = FloodServer(payload)
    with Desktop("/bin/true") as desktop:
        terminal = subprocess.Popen(["xterm", "-geometry", "130x45", "-e", tintin, "-G", "-e",
                                     f"#session bench 127.0.0.1 {server.port}"],
                                    env={**desktop.env}, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(server.accepted.is_set, "TinTin++ to connect", seconds=20)
            time.sleep(2.0)
            pids = [terminal.pid, *descendants(terminal.pid)]
            before = sum(cpu_seconds(pid) for pid in pids)
            load_before = load()
            server.go.release()
            wait_until(lambda: server.first_byte, "the flood to start")
            # Done once neither process has worked for half a second.
            last, last_change = before, time.time()
            while time.time() - last_change < 0.5:
                time.sleep(0.05)
                now = sum(cpu_seconds(pid) for pid in pids)
                if now != last:
                    last, last_change = now, time.time()
            return {"flood shown (s)": last_change - server.first_byte[-1], "CPU time, xterm and tt++ (s)": last - before,
                    "load average (1 min)": max(load_before, load())}
        finally:
            terminal.terminate()
            terminal.wait()
            server.close()


def headless_run(program, payload):
    """The native side alone: first byte to the "events" message that holds the last line."""
    server = FloodServer(payload)
    client = subprocess.Popen([program, "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                              env={**os.environ, "XDG_DATA_HOME": "/tmp/quorath-bench-data"})
    try:
        request = {"id": 1, "cmd": "connect", "args": {"host": "127.0.0.1", "port": server.port, "config": {},
                                                        "worldId": "bench", "onEvent": "channel:1"}}
        client.stdin.write(json.dumps(request) + "\n")
        client.stdin.flush()
        for line in client.stdout:
            if "Bem-vindo." in line:
                break
        server.go.release()
        for line in client.stdout:
            if LAST in line:
                return time.time() - server.first_byte[-1]
        return float("nan")
    finally:
        client.stdin.close()
        client.terminate()
        client.wait()
        server.close()


def main():
    program = sys.argv[1]
    payload = flood()
    print(f"flood: {LINES} lines, {len(payload) / 1e6:.1f} MB")
    starts = [startup_run(program) for _ in range(3)]
    for start in starts:
        print("start-up: " + ", ".join(f"{key} {value:.2f}" for key, value in start.items()) + " (goal: first frame 1.0 s)")
    native = headless_run(program, payload)
    (fresh, full), kept, waited = window_runs(program, payload)
    (triggered,), _, _ = window_runs(program, payload, triggers=automation(), runs=1)
    (at_once,), _, _ = window_runs(program, payload, runs=1, settled=False)
    goals = {"last line painted (s)": 1.5, "longest frame gap (ms)": 100, "Return key to the server (ms)": 150,
             "web process growth (MiB)": 200, "web process CPU time (s)": 2.5}
    print(f"{'':32}{'fresh page':>12}{'full scrollback':>17}{'fresh, 100 triggers':>21}{'fresh, at once':>16}"
          f"{'goal':>8}")
    for key in fresh:
        goal = goals.get(key)
        print(f"{key:32}{fresh[key]:12.2f}{full[key]:17.2f}{triggered[key]:21.2f}{at_once[key]:16.2f}"
              f"{goal if goal is not None else '':>8}")
    print(f"the fresh page's frames came on time {waited:.2f} s after its greeting; the \"at once\" run floods"
          " it as soon as the greeting is shown")
    print(f"scrollback lines kept: {kept}")
    painted = "last line painted (s)"
    print(f"100 triggers: last line painted {triggered[painted] / fresh[painted]:.2f} times the time without;"
          f" web process CPU {triggered['web process CPU time (s)'] / fresh['web process CPU time (s)']:.2f} times"
          " (goal: at most 1.2)")
    print(f"headless native side, first byte to the last line's events message: {native:.2f} s")
    idle = idle_run(program)
    print(f"idle 60 s, focus on #{idle['focus']}: web process {idle['web process CPU (%)']:.2f} %, main process"
          f" {idle['main process CPU (%)']:.2f} % of a core (goal: together under 1 %), load {idle['load average (1 min)']:.1f}")
    terminal = terminal_run(payload)
    if terminal:
        print("TinTin++ in xterm, same flood: " + ", ".join(f"{key} {value:.2f}" for key, value in terminal.items()))
    else:
        print("TinTin++ in xterm: not installed (bash tools/setup.sh installs both)")


if __name__ == "__main__":
    main()
