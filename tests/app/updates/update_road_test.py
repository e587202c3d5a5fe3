#!/usr/bin/env python3
"""The whole update road on loopback, driving the real program in headless mode.

A throwaway CA and server certificate are made with openssl, a throwaway minisign key pair with
minisign; the release archive is made by tools/package.sh and signed by tools/sign-update.sh. An
HTTPS server on 127.0.0.1 serves the release descriptions and archives. The client, copied into
an "installed" bundle folder, checks, installs, is replaced and restarts; then the failure cases.
"""
import argparse
import hashlib
import http.server
import io
import json
import os
import queue
import shutil
import socket
import ssl
import subprocess
import sys
import tarfile
import tempfile
import threading
import time
from pathlib import Path

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL:", message, file=sys.stderr)


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout.strip()


def make_certificates(folder):
    """A CA, and a certificate for 127.0.0.1 that it signs."""
    ca_key, ca, key, csr, cert = (folder / n for n in ("ca.key", "ca.pem", "server.key", "server.csr", "server.pem"))
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("openssl", "req", "-x509", *ec, "-keyout", ca_key, "-out", ca, "-days", "2", "-subj", "/CN=Quorath Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
    run("openssl", "req", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    extensions = folder / "server.ext"
    extensions.write_text("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
        "-days", "2", "-extfile", extensions)
    return ca, cert, key


class Server:
    """HTTPS on 127.0.0.1 serving files from `site`, remembering each request's headers. The
    endpoint /client/latest-linux.json serves the description of the current case."""

    def __init__(self, site, cert, key):
        self.requests = []
        self.case = None
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=str(site), **kwargs)

            def do_GET(self):
                server.requests.append((self.path, self.headers.get("Accept"), self.headers.get("User-Agent")))
                if self.path == "/client/latest-linux.json":
                    self.path = f"/{server.case}/client/latest-linux.json"
                super().do_GET()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, path):
        return f"https://127.0.0.1:{self.port}/{path}"


class Client:
    """The program in headless mode; answers are read by id."""

    def __init__(self, program, env, user=None):
        self.process = subprocess.Popen([str(program), "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env=env, text=True, bufsize=1, user=user)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.next_id = 1

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def send(self, command):
        call_id = self.next_id
        self.next_id += 1
        self.process.stdin.write(json.dumps({"id": call_id, "cmd": command}) + "\n")
        self.process.stdin.flush()
        return call_id

    def answer(self, call_id, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                return {"ended": True}
            message = json.loads(line)
            if message.get("id") == call_id:
                return message
        return {"timeout": True}

    def call(self, command):
        return self.answer(self.send(command))

    def close(self):
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def folder_digest(folder):
    """Names, kinds and contents of everything in a folder."""
    digest = hashlib.sha256()
    for path in sorted(folder.rglob("*")):
        digest.update(str(path.relative_to(folder)).encode())
        if path.is_symlink():
            digest.update(os.readlink(path).encode())
        elif path.is_file():
            digest.update(path.read_bytes())
    return digest.hexdigest()


def hostile_archive(path, program_bytes, entry):
    """A bundle archive with the program and one hostile entry."""
    with tarfile.open(path, "w:gz", format=tarfile.PAX_FORMAT) as archive:
        info = tarfile.TarInfo("quorath-client")
        info.size, info.mode = len(program_bytes), 0o755
        archive.addfile(info, io.BytesIO(program_bytes))
        name, kind, target = entry
        info = tarfile.TarInfo(name)
        if kind == "file":
            info.size = 4
            archive.addfile(info, io.BytesIO(b"evil"))
        else:
            info.type, info.linkname = tarfile.SYMTYPE, target
            archive.addfile(info)


def closed_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--tools", required=True, type=Path)
    parser.add_argument("--version", required=True, help="the running client's version")
    options = parser.parse_args()
    if not shutil.which("minisign"):
        print("minisign is missing: run tools/setup.sh", file=sys.stderr)
        return 1

    root = Path(tempfile.mkdtemp(prefix="quorath-update-road-"))
    os.chmod(root, 0o755)
    try:
        return road(root, options)
    finally:
        os.chmod(root, 0o755)
        shutil.rmtree(root, ignore_errors=True)


def road(root, options):
    tools = options.tools
    ca, cert, key = make_certificates(root)
    site = root / "site"
    site.mkdir()
    server = Server(site, cert, key)

    keys = root / "keys"
    keys.mkdir()
    for name in ("release", "other"):
        run("minisign", "-G", "-W", "-f", "-p", keys / f"{name}.pub", "-s", keys / f"{name}.key")
    pubkey = run("base64", "-w0", keys / "release.pub")

    running = options.version
    major, minor, patch = (int(part) for part in running.split("-")[0].split("."))
    newer = f"{major}.{minor}.{patch + 1}"
    build = options.program.parent.parent
    packaged = root / f"quorath-client-{running}-linux-x86_64.tar.gz"
    # The test's build has the placeholder key: its clients take the test key from the environment.
    run("bash", tools / "package.sh", "--build", build, "--out", packaged, "--test-key")
    again = root / "again.tar.gz"
    run("bash", tools / "package.sh", "--build", build, "--out", again, "--test-key")
    check(hashlib.sha256(packaged.read_bytes()).digest() == hashlib.sha256(again.read_bytes()).digest(),
          "two runs of package.sh give the same archive")

    def repacked(source, version, target):
        """The archive with its top folder named for another version, as that version's release."""
        with tarfile.open(source) as packed, tarfile.open(target, "w:gz") as out:
            for member in packed.getmembers():
                data = packed.extractfile(member) if member.isfile() else None
                top, _, rest = member.name.partition("/")
                member.name = f"quorath-client-{version}" + ("/" + rest if rest else "")
                out.addfile(member, data)
        return target

    # The release offered: this build's bundle, as the next version.
    archive = repacked(packaged, newer, site / f"quorath-client-{newer}-linux-x86_64.tar.gz")

    def release(case, archive_path, version=None, key_name="release", notes="Faster maps", url=None):
        """Signs the archive for one case and writes that case's release description."""
        (site / case / "client").mkdir(parents=True, exist_ok=True)
        description = site / case / "client" / "latest-linux.json"
        arguments = ["--archive", archive_path, "--secret-key", keys / f"{key_name}.key",
                     "--url", url or server.url(archive_path.relative_to(site).as_posix()),
                     "--out", description]
        if version is not None:
            # A bundle archive says which version it is: one for another version is repacked.
            arguments += ["--version", version]
            if archive_path == archive:
                arguments = [archive_copy(version) if a == archive_path else a for a in arguments]
        elif archive_path.name.startswith(("traversal", "absolute", "symlink")):
            arguments += ["--version", newer]  # hostile archives have no top folder to tell it
        if notes is not None:
            arguments += ["--notes", notes]
        run("bash", tools / "sign-update.sh", *arguments)
        return description

    def archive_copy(version):
        """The release archive repacked as another version's, for descriptions of other versions."""
        copy = site / f"as-{version}" / archive.name
        if not copy.exists():
            copy.parent.mkdir(parents=True)
            repacked(archive, version, copy)
        return copy

    # The installed client: the release archive unpacked, its top folder renamed, as a user has it.
    install_root = root / "install"
    install_root.mkdir()
    bundle = install_root / "Quorath"
    with tarfile.open(packaged) as packed:
        top = {name.split("/", 1)[0] for name in packed.getnames()}
        check(top == {f"quorath-client-{running}"}, f"the archive holds one top folder named for its version: {top}")
        names = sorted(name.split("/", 1)[1] for name in packed.getnames() if "/" in name)
        packed.extractall(install_root)
    (install_root / f"quorath-client-{running}").rename(bundle)
    windowed = ["quorath-client-desktop"] if (options.program.parent / "quorath-client-desktop").exists() else []
    check(names == sorted(["quorath-client", "quorath-client.desktop", "quorath-client.svg",
                           "quorath-client.manifest"] + windowed),
          f"package.sh makes a bundle of the program, its windowed client, its .desktop file, its icon "
          f"and their manifest: {names}")
    check((bundle / "quorath-client.manifest").read_text().split() == sorted(set(names) - {"quorath-client.manifest"}),
          "the manifest lists the bundle's other files")
    stripped = run("file", "-b", bundle / "quorath-client") if shutil.which("file") else "stripped"
    check("not stripped" not in stripped and "with debug_info" not in stripped, f"the program is stripped: {stripped}")
    os.chmod(install_root, 0o755)
    data = root / "data"
    data.mkdir(mode=0o777)
    os.chmod(data, 0o777)

    def environment(**extra):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QUORATH_", "SSL_", "CURL_"))}
        env.update(XDG_DATA_HOME=str(data), HOME=str(data), QUORATH_UPDATE_PUBKEY=pubkey,
                   QUORATH_UPDATE_ENDPOINT=server.url("client/latest-linux.json"), SSL_CERT_FILE=str(ca))
        env.update(extra)
        return env

    def expect_bundle_whole(before, what):
        check(folder_digest(bundle) == before, f"{what}: the installed bundle is unchanged")
        check(sorted(p.name for p in install_root.iterdir()) == ["Quorath"], f"{what}: nothing left beside it")

    # --- the whole road -------------------------------------------------------------------------
    release("road", archive)
    server.case = "road"
    client = Client(bundle / "quorath-client", environment())
    answer = client.call("install_update")
    check(answer == {"id": 1, "err": "no update to install"}, f"install before a check: {answer}")
    check(server.requests == [], f"install before a check makes no request: {server.requests}")
    answer = client.call("check_update")
    check(answer == {"id": 2, "ok": {"version": newer, "notes": "Faster maps"}}, f"check finds {newer}: {answer}")
    old_inode = os.stat(bundle / "quorath-client").st_ino
    pid = client.process.pid
    install_id = client.send("install_update")
    deadline = time.monotonic() + 60
    restarted = False
    while time.monotonic() < deadline and client.process.poll() is None:
        if not client.lines.empty():
            check(False, f"a successful install is never answered: {client.answer(install_id, timeout=1)}")
            break
        try:
            inode = os.stat(f"/proc/{pid}/exe").st_ino
            restarted = inode != old_inode and inode == os.stat(bundle / "quorath-client").st_ino
        except FileNotFoundError:
            pass
        if restarted:
            break
        time.sleep(0.05)
    check(restarted, "the process now runs the new bundle's program")
    answer = client.call("platform")
    check(answer.get("ok") == "linux", f"the new program answers in headless mode: {answer}")
    blocked = [line for line in Path(f"/proc/{pid}/status").read_text().splitlines() if line.startswith("SigBlk:")]
    check(blocked == ["SigBlk:\t0000000000000000"], f"the new program starts with no signal blocked: {blocked}")
    answer = client.call("install_update")
    check(answer.get("err") == "no update to install", f"the new program starts with nothing pending: {answer}")
    client.close()
    check(sorted(p.name for p in install_root.iterdir()) == ["Quorath"], "no folder left beside the new bundle")
    check(sorted(p.name for p in bundle.iterdir()) == names, "the new bundle holds the archive's files")
    seen = {(path.rsplit("/", 1)[-1], accept) for path, accept, _ in server.requests}
    check(("latest-linux.json", "application/json") in seen, f"the check asks for JSON: {server.requests}")
    check((archive.name, "application/octet-stream") in seen, f"the download asks for bytes: {server.requests}")
    check(all(agent == f"quorath-updater/{running}" for _, _, agent in server.requests),
          f"every request names the updater: {server.requests}")

    program_bytes = b"#!/bin/sh\n"  # never runs: each hostile archive is refused before
    installed = folder_digest(bundle)

    # --- checks that find nothing or fail --------------------------------------------------------
    release("same", archive, version=running)
    release("older", archive, version="0.0.9")
    release("no-notes", archive, notes=None)
    plain = json.loads(release("plain-http", archive).read_text())
    plain["platforms"]["linux-x86_64"]["url"] = f"http://127.0.0.1:{server.port}/{archive.name}"
    (site / "plain-http" / "client" / "latest-linux.json").write_text(json.dumps(plain))
    (site / "broken" / "client").mkdir(parents=True)
    (site / "broken" / "client" / "latest-linux.json").write_text('{"version":"0.1.13"')
    unreachable = f"https://127.0.0.1:{closed_port()}/client/latest-linux.json"
    def expect_check(client, case, expected, what=""):
        server.case = case
        answer = client.call("check_update")
        if "prefix" in expected:
            check(answer.get("err", "").startswith(expected["prefix"]), f"check {case} {what}: {answer}")
        else:
            check({k: v for k, v in answer.items() if k != "id"} == expected, f"check {case} {what}: {answer}")

    client = Client(bundle / "quorath-client", environment())
    for case, expected in [
        ("same", {"ok": None}),
        ("older", {"ok": None}),
        ("no-notes", {"ok": {"version": newer, "notes": None}}),
        ("missing", {"err": "Could not fetch a valid release JSON from the remote"}),
        ("broken", {"err": "Could not fetch a valid release JSON from the remote"}),
        ("plain-http", {"err": "The update download must use a secure protocol like `https`: "
                               f"http://127.0.0.1:{server.port}/{archive.name}"}),
    ]:
        expect_check(client, case, expected)
    client.close()
    for env, expected in [
        ({"QUORATH_UPDATE_ENDPOINT": unreachable}, {"prefix": "network error: "}),
        ({"SSL_CERT_FILE": "", "CURL_CA_BUNDLE": str(ca)}, {"ok": {"version": newer, "notes": None}}),
        ({"SSL_CERT_FILE": ""}, {"prefix": "network error: "}),  # the system's store knows no test CA
    ]:
        client = Client(bundle / "quorath-client", environment(**env))
        expect_check(client, "no-notes", expected, str(env))
        client.close()

    # --- Pending across checks and failed installs --------------------------------------------------
    gone = site / "gone.tar.gz"
    description = release("pending", archive, url=server.url(gone.name))
    server.case = "pending"
    client = Client(bundle / "quorath-client", environment())
    check("ok" in client.call("check_update"), "pending: the first check finds the offer")
    description.write_text("not json")
    answer = client.call("check_update")
    check(answer.get("err") == "Could not fetch a valid release JSON from the remote", f"pending: {answer}")
    answer = client.call("install_update")
    check(answer.get("err") == "`Download request failed with status: 404 Not Found`",
          f"a failed check keeps the offer, whose download is a 404: {answer}")
    answer = client.call("install_update")
    check(answer.get("err") == "no update to install", f"a failed install leaves nothing pending: {answer}")
    release("pending", archive)
    check("ok" in client.call("check_update"), "pending: found again")
    release("pending", archive, version=running)
    check(client.call("check_update").get("ok", "x") is None, "pending: a check that finds nothing")
    answer = client.call("install_update")
    check(answer.get("err") == "no update to install", f"a check that finds nothing clears the offer: {answer}")
    client.close()
    expect_bundle_whole(installed, "pending")

    # --- installs refused before or while unpacking --------------------------------------------------
    tampered = site / "tampered.tar.gz"
    shutil.copy(archive, tampered)
    release("tampered", tampered)
    with open(tampered, "r+b") as f:
        f.seek(100)
        byte = f.read(1)
        f.seek(100)
        f.write(bytes([byte[0] ^ 0xFF]))
    release("other-key", archive, key_name="other")
    outside = root / "escaped"
    cases = [
        ("tampered", "The signature verification failed"),
        ("other-key", "The signature was created with a different key than the one provided"),
    ]
    for case, entry, expected in [
        ("traversal", ("../../escaped", "file", None), "a path with a `..` component"),
        ("absolute", (str(outside), "file", None), "an absolute path"),
        ("symlink", ("escape", "symlink", "../../escaped"), "a link that leaves the bundle"),
    ]:
        hostile = site / f"{case}.tar.gz"
        hostile_archive(hostile, program_bytes, entry)
        release(case, hostile)
        cases.append((case, "The update archive holds " + expected))
    client = Client(bundle / "quorath-client", environment())
    for case, expected in cases:
        server.case = case
        check("ok" in client.call("check_update"), f"{case}: the check finds the offer")
        answer = client.call("install_update")
        check(answer.get("err", "").startswith(expected), f"{case}: {answer}")
        check(not outside.exists(), f"{case}: nothing written outside the bundle")
        expect_bundle_whole(installed, case)
    client.close()

    # --- a bundle folder the user cannot write ------------------------------------------------------
    release("unwritable", archive)
    user = None
    if os.geteuid() == 0:
        user = 65534  # root writes anywhere: run the client as an ordinary user
    else:
        os.chmod(install_root, 0o555)
    server.case = "unwritable"
    client = Client(bundle / "quorath-client", environment(), user=user)
    check("ok" in client.call("check_update"), "unwritable: the check finds the offer")
    server.requests.clear()
    answer = client.call("install_update")
    client.close()
    os.chmod(install_root, 0o755)
    # The bundle itself is the folder the user cannot write (as well as its parent).
    check(answer.get("err", "").startswith(f"The application folder is not writable: {bundle} ("),
          f"unwritable: {answer}")
    check(server.requests == [], f"unwritable: nothing is downloaded: {server.requests}")
    expect_bundle_whole(installed, "unwritable")

    # --- a client unpacked among the user's own files ------------------------------------------------
    release("among-files", archive)
    server.case = "among-files"
    (bundle / "holiday.jpg").write_bytes(b"the user's photo")
    client = Client(bundle / "quorath-client", environment())
    check("ok" in client.call("check_update"), "among files: the check finds the offer")
    server.requests.clear()
    answer = client.call("install_update")
    client.close()
    check(answer.get("err") == "The update replaces only a folder that holds the client alone, and "
                               f"{bundle} is not one: it also holds holiday.jpg", f"among files: {answer}")
    check(server.requests == [], f"among files: nothing is downloaded: {server.requests}")
    check((bundle / "holiday.jpg").read_bytes() == b"the user's photo", "among files: the user's file is kept")
    (bundle / "holiday.jpg").unlink()
    expect_bundle_whole(installed, "among files")

    # --- what an interrupted install left beside the bundle ------------------------------------------
    leftover = install_root / ".Quorath.update-k1LLed"
    leftover.mkdir()
    (leftover / "quorath-client").write_bytes(b"half")
    server.case = "among-files"
    client = Client(bundle / "quorath-client", environment())
    check("ok" in client.call("check_update"), "leftovers: the check finds the offer")
    client.close()
    check(not leftover.exists(), "leftovers: the next check removes a half-unpacked folder")
    expect_bundle_whole(installed, "leftovers")

    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed", file=sys.stderr)
        return 1
    print("update road: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
