"""Runs the real windowed program under Xvfb, driven by WebKitWebDriver over plain HTTP/JSON.

Each test starts its own X server, driver and program with a temporary HOME and XDG_DATA_HOME,
and stops them again, whatever happens.
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

DRIVER = "/usr/bin/WebKitWebDriver"
XVFB = "/usr/bin/Xvfb"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find_element(session, selector):
    found = session.call("POST", "/element", {"using": "css selector", "value": selector})
    return list(found.values())[0]


def fill(session, selector, text):
    """Replaces a field's text as typed keys. A field may still receive its first value from a
    render in flight, so it counts only once the field holds exactly the text."""
    def filled():
        element = find_element(session, selector)
        session.call("POST", f"/element/{element}/clear")
        if session.script("return document.querySelector(arguments[0]).value;", selector) != "":
            return False
        session.call("POST", f"/element/{element}/value", {"text": text})
        return session.script("return document.querySelector(arguments[0]).value;", selector) == text
    wait_until(filled, f"typing into {selector}", seconds=10)


def wait_until(probe, what, seconds=30.0, interval=0.1):
    """Polls probe() until it returns something truthy; the deadline only bounds a hang."""
    deadline = time.monotonic() + seconds
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # the thing polled for may not exist yet
            last_error = error
        time.sleep(interval)
    raise Failure(f"gave up waiting for {what}" + (f" (last error: {last_error})" if last_error else ""))


class WebDriverError(Exception):
    def __init__(self, status, payload):
        super().__init__(f"{status}: {payload}")
        self.status = status
        self.payload = payload


class Session:
    def __init__(self, base, session_id):
        self.base = base
        self.id = session_id

    def call(self, method, path, body=None):
        return request(method, f"{self.base}/session/{self.id}{path}", body)

    def script(self, source, *args):
        return self.call("POST", "/execute/sync", {"script": source, "args": list(args)})

    def async_script(self, source, *args):
        """Runs source with its last argument being the callback that finishes it."""
        return self.call("POST", "/execute/async", {"script": source, "args": list(args)})

    def invoke(self, command, args=None):
        """Calls a page command through window.quorath and gives {"ok": ...} or {"err": ...}."""
        return self.async_script(
            "const done = arguments[arguments.length - 1];"
            "window.quorath.invoke(arguments[0], arguments[1]).then("
            "  v => done({ok: v === undefined ? null : v}), e => done({err: String(e)}));",
            command, args if args is not None else {})

    def shell(self, operation, args=None):
        return self.async_script(
            "const done = arguments[arguments.length - 1];"
            "window.quorath.shell(arguments[0], arguments[1]).then("
            "  v => done({ok: v === undefined ? null : v}), e => done({err: String(e)}));",
            operation, args if args is not None else {})

    def window_rect(self):
        return self.call("GET", "/window/rect")

    def set_window_rect(self, **rect):
        return self.call("POST", "/window/rect", rect)

    def handles(self):
        return self.call("GET", "/window/handles")

    def switch_to(self, handle):
        return self.call("POST", "/window", {"handle": handle})

    def screenshot(self, path):
        png = base64.b64decode(self.call("GET", "/screenshot"))
        with open(path, "wb") as f:
            f.write(png)
        return path

    def wait_for_page(self):
        wait_until(lambda: self.script("return document.readyState === 'complete' && !!window.quorath;"),
                   "the page to load")


def request(method, url, body=None):
    data = json.dumps(body).encode() if body is not None else (b"{}" if method == "POST" else None)
    req = urllib.request.Request(url, data=data, method=method, headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=60) as response:
            payload = json.loads(response.read() or b"null")
    except urllib.error.HTTPError as error:
        payload = json.loads(error.read() or b"null")
        raise WebDriverError(error.code, payload.get("value") if isinstance(payload, dict) else payload)
    return payload.get("value") if isinstance(payload, dict) else payload


IAC, SB, SE, WILL, WONT, DO, DONT = 255, 250, 240, 251, 252, 253, 254


class GameServer:
    """A game server on 127.0.0.1 for the tests, serving one connection after another (at most
    `connections` of them when given).

    Each connection is sent `greeting`, then the chunks of `script`: the first at once, each
    further one once the client has sent a line break since the last. What the client sends is
    kept as it came in `received` (all connections, in order) and, with telnet commands taken
    out, as complete lines in `lines`; `closed` is set when a connection ends. A subclass answers
    lines (`on_line`), telnet negotiation (`on_negotiation`) and new connections (`on_connect`),
    and sends with `send`."""

    def __init__(self, greeting=b"", script=(), connections=None):
        self.greeting = greeting
        self.script = list(script)
        self.connections = connections
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.received = b""
        self.lines = []
        self.closed = threading.Event()
        self.lock = threading.Lock()
        self.connection = None
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def on_connect(self):
        pass

    def on_line(self, line):
        pass

    def on_negotiation(self, command, option):
        pass

    def send(self, data):
        with self.lock:
            if self.connection:
                self.connection.sendall(data)

    def serve(self):
        served = 0
        while self.connections is None or served < self.connections:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            served += 1
            with connection:
                self.connection = connection
                self.on_connect()
                self.talk(connection)
                self.connection = None
            self.closed.set()

    def talk(self, connection):
        connection.sendall(self.greeting)
        chunks = list(self.script)
        if chunks:
            connection.sendall(chunks.pop(0))
        seen = self.received.count(b"\n")
        pending, text = b"", b""
        while True:
            try:
                data = connection.recv(4096)
            except OSError:
                return
            if not data:
                return
            self.received += data
            pending, plain = self.take_telnet(pending + data)
            text += plain
            while b"\r\n" in text:
                line, text = text.split(b"\r\n", 1)
                self.lines.append(line.decode("utf-8", "replace"))
                self.on_line(self.lines[-1])
            if chunks and self.received.count(b"\n") > seen:
                connection.sendall(chunks.pop(0))
                seen = self.received.count(b"\n")

    def take_telnet(self, data):
        """Splits `data` into the text without complete telnet commands and an unfinished rest."""
        text = bytearray()
        at = 0
        while at < len(data):
            if data[at] != IAC:
                text.append(data[at])
                at += 1
                continue
            if at + 1 >= len(data):
                break
            command = data[at + 1]
            if command in (WILL, WONT, DO, DONT):
                if at + 2 >= len(data):
                    break
                self.on_negotiation(command, data[at + 2])
                at += 3
            elif command == SB:
                end = data.find(bytes([IAC, SE]), at)
                if end < 0:
                    break
                at = end + 2
            else:
                if command == IAC:
                    text.append(IAC)
                at += 2
        return data[at:], bytes(text)

    def close(self):
        self.listener.close()


class Desktop:
    """Xvfb and WebKitWebDriver with a private home; sessions start the program."""

    def __init__(self, program, home=None):
        self.program = program
        self.owned_home = home is None
        self.home = home or tempfile.mkdtemp(prefix="quorath-e2e-")
        self.processes = []
        self.session = None

    def __enter__(self):
        self.display = self._start_xvfb()
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "HOME": os.path.join(self.home, "home"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
        })
        for key in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            os.makedirs(env[key], mode=0o700, exist_ok=True)
        self.env = env
        self.driver_log = open(os.path.join(self.home, "driver.log"), "wb")
        self.driver = None
        self._start_driver()
        return self

    def _start_driver(self):
        port = free_port()
        self.driver = subprocess.Popen([DRIVER, f"--port={port}"], env=self.env, stdout=self.driver_log,
                                       stderr=subprocess.STDOUT)
        self.processes.append(self.driver)
        self.base = f"http://127.0.0.1:{port}"
        wait_until(lambda: request("GET", f"{self.base}/status").get("ready"), "WebKitWebDriver to start")

    def _restart_driver(self):
        """A driver whose session start hung is replaced, with any copy of the program it started."""
        self._kill_programs()
        self.processes.remove(self.driver)
        self.driver.kill()
        self.driver.wait()
        self._start_driver()

    def _kill_programs(self):
        for pid in self.program_pids():
            try:
                os.kill(pid, 9)
            except OSError:
                pass
        wait_until(lambda: not self.program_pids(), "the stopped program to go", seconds=10)

    def _report_programs(self, what):
        """Says on the test's output what the program's copies were doing, for a hang's record."""
        for pid in self.program_pids():
            try:
                with open(f"/proc/{pid}/status") as f:
                    state = next((line.strip() for line in f if line.startswith("State:")), "")
                with open(f"/proc/{pid}/wchan") as f:
                    wchan = f.read().strip()
            except OSError:
                continue
            print(f"{what}: program {pid} {state} waiting in {wchan or '-'}", flush=True)

    def _start_xvfb(self):
        for number in range(90 + os.getpid() % 50, 400):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            xvfb = subprocess.Popen([XVFB, f":{number}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_until(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}") or xvfb.poll() is not None,
                           "Xvfb", seconds=10)
            except Failure:
                xvfb.kill()
                continue
            if xvfb.poll() is None:
                self.processes.append(xvfb)
                return f":{number}"
        raise Failure("no free X display")

    def start(self, extra_args=()):
        """Starts the program through a new WebDriver session and waits for its page."""
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": self.program, "args": ["--automation", *extra_args]}}}}
        try:
            value = request("POST", f"{self.base}/session", capabilities)
        except (TimeoutError, urllib.error.URLError) as error:
            # WebKitWebDriver has been seen to hang once in a few hundred session starts on a busy
            # machine. Its record is kept on the output; a second hang fails the test.
            print(f"the driver's session start hung ({error!r}); starting a new driver", flush=True)
            self._report_programs("at the hang")
            self._restart_driver()
            value = request("POST", f"{self.base}/session", capabilities)
        self.session = Session(self.base, value["sessionId"])
        self.session.wait_for_page()
        return self.session

    def stop(self):
        """Closes the program's main window (as a user would) and ends the session."""
        if not self.session:
            return
        session, self.session = self.session, None
        try:
            session.call("DELETE", "/window")
        except Exception:
            pass
        # Ending the session kills the program: first let it finish closing (its page saves
        # what it holds unsaved), as it does when a user closes the window.
        try:
            wait_until(lambda: not self.program_pids(), "the program to exit after its window closed", seconds=10)
        except Failure:
            self._report_programs("still running 10 s after its window closed (the session ends it)")
        try:
            request("DELETE", f"{self.base}/session/{session.id}")
        except Exception:
            pass

    def __exit__(self, *exc):
        try:
            self.stop()
        finally:
            for process in reversed(self.processes):
                if process.poll() is None:
                    process.terminate()
                    try:
                        process.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()
            self.driver_log.close()
            if self.owned_home and not os.environ.get("QUORATH_E2E_KEEP"):
                shutil.rmtree(self.home, ignore_errors=True)
        return False

    def program_pids(self):
        """The running copies of the program started for this desktop (found by their private home),
        also once it has become the windowed client beside it."""
        home = f"HOME={self.env['HOME']}".encode()
        program = os.path.realpath(self.program)
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                exe = os.path.realpath(f"/proc/{entry}/exe")
                if os.path.dirname(exe) != os.path.dirname(program) or not exe.startswith(program):
                    continue
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if home in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                continue
        return found

    @property
    def data_folder(self):
        return os.path.join(self.env["XDG_DATA_HOME"], "com.quorath.client")


def main(tests):
    """Runs the named test functions, each with the program path; exit status 1 on any failure."""
    program = sys.argv[1]
    failed = 0
    for test in tests:
        try:
            test(program)
            print(f"PASS {test.__name__}", flush=True)
        except Exception as error:
            failed += 1
            print(f"FAIL {test.__name__}: {error!r}", flush=True)
    sys.exit(1 if failed else 0)


def run_named(names):
    """Runs the test function named by the second argument, with the program path of the first."""
    program, name = sys.argv[1], sys.argv[2]
    try:
        names[name](program)
    except Failure as failure:
        print(f"FAIL {name}: {failure}", flush=True)
        sys.exit(1)
    print(f"PASS {name}", flush=True)
