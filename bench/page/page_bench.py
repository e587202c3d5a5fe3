"""The game view under a flood, in the real window: WebKitGTK under Xvfb, driven by WebDriver.

A loopback flood server sends 100,000 mixed coloured lines to the page, once into a fresh page and
once more into the full scrollback. For each run: the time from the first byte sent to the last
line painted, the longest gap between the page's frames during the flood, the time for a line
typed during the flood to reach the server, and the web process's memory growth (and its CPU time,
which the machine's other work changes much less than the times). Beside it, the
headless native side alone on the same flood (first byte to the last line's "events" message).
Run: bash tools/bench.sh page (or python3 bench/page/page_bench.py <quorath-client>)."""
import json
import os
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
        self.stop = False
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        connection, _ = self.listener.accept()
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


PROBE = """
const b = window.__bench = {longestGap: 0, last: performance.now(), active: false, target: 0, doneAt: 0, typedAt: 0};
function tick(now) {
  if (b.active) b.longestGap = Math.max(b.longestGap, now - b.last);
  b.last = now;
  if (b.active && window.quorathView.stats.paintedEnd >= b.target) { b.doneAt = Date.now(); b.active = false; }
  requestAnimationFrame(tick);
}
requestAnimationFrame(tick);
document.getElementById('input').addEventListener('keydown', e => { if (e.key === 'Enter') b.typedAt = Date.now(); }, true);
"""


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
    session.script("const b = window.__bench; b.target = window.quorathView.lines.end + arguments[0];"
                   "b.longestGap = 0; b.doneAt = 0; b.typedAt = 0; b.last = performance.now(); b.active = true;", LINES)
    web = web_process(desktop)
    before = rss_mib(web)
    cpu_before = cpu_seconds(web)
    typed_before = len(server.typed_at)
    server.go.release()
    time.sleep(0.3)
    session.call("POST", f"/element/{element}/value", {"text": TYPED + "\ue007"})
    wait_until(lambda: session.script("return window.__bench.doneAt;"), "the last line painted", seconds=300)
    probe = session.script("return window.__bench;")
    wait_until(lambda: len(server.typed_at) > typed_before, "the typed line at the server", seconds=60)
    cpu = cpu_seconds(web) - cpu_before
    time.sleep(1.0)
    return {
        "last line painted (s)": (probe["doneAt"] / 1000) - server.first_byte[-1],
        "longest frame gap (ms)": probe["longestGap"],
        "typed line at the server (ms)": (server.typed_at[typed_before] - probe["typedAt"] / 1000) * 1000,
        "web process growth (MiB)": rss_mib(web) - before,
        "web process RSS (MiB)": rss_mib(web),
        "web process CPU time (s)": cpu,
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


def window_runs(program, payload, triggers=None, runs=2, settled=True):
    server = FloodServer(payload)
    try:
        with Desktop(program) as desktop:
            if triggers is not None:
                os.makedirs(desktop.data_folder, exist_ok=True)
                with open(os.path.join(desktop.data_folder, "triggers.json"), "w", encoding="utf-8") as f:
                    json.dump(triggers, f)
            session = desktop.start()

            for selector, value in (("#host", "127.0.0.1"), ("#port", str(server.port))):
                fill(session, selector, value)
            session.call("POST", f"/element/{find_element(session, '#connect')}/click")
            wait_until(lambda: "Bem-vindo." in session.script(
                "return document.querySelector('#output [role=log]').textContent;"), "the greeting")
            waited = settle(session) if settled else 0.0
            session.script(PROBE)
            input_element = find_element(session, "#input")
            results = [page_run(desktop, session, server, input_element) for _ in range(runs)]
            kept = session.script("return window.quorathView.lines.size;")
            return results, kept, waited
    finally:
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
    native = headless_run(program, payload)
    (fresh, full), kept, waited = window_runs(program, payload)
    (triggered,), _, _ = window_runs(program, payload, triggers=automation(), runs=1)
    (at_once,), _, _ = window_runs(program, payload, runs=1, settled=False)
    goals = {"last line painted (s)": 1.5, "longest frame gap (ms)": 100, "typed line at the server (ms)": 150,
             "web process growth (MiB)": 200}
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
    print(f"100 triggers: last line painted {triggered[painted] / fresh[painted]:.2f} times the time without"
          " (goal: at most 1.2)")
    print(f"headless native side, first byte to the last line's events message: {native:.2f} s")


if __name__ == "__main__":
    main()
