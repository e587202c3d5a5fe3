"""Worlds, settings, triggers and aliases in the real window, against a loopback game server."""
import contextlib
import json
import time
import math
import os
import struct
import sys
import wave

from dialogs_e2e import type_into, wait_for_dialog
from harness import Desktop, Failure, GameServer, check, fill, find_element, run_named, wait_until


class Page:
    def __init__(self, session):
        self.session = session

    def element(self, selector):
        return find_element(self.session, selector)

    def wait(self, selector):
        return wait_until(lambda: self.element(selector), f"{selector} on the page")

    def click(self, selector):
        element = self.wait(selector)
        wait_until(lambda: self.session.call("POST", f"/element/{element}/click") or True, f"a click on {selector}",
                   seconds=10)

    def type(self, selector, text, clear=True):
        element = self.wait(selector)
        if clear:
            fill(self.session, selector, text)
        else:
            self.session.call("POST", f"/element/{element}/value", {"text": text})

    def checked(self, selector):
        return self.session.script("return document.querySelector(arguments[0]).checked;", selector)

    def set_checked(self, selector, checked):
        """Clicks the box until it shows the state asked for; a click on a box still being drawn may be lost."""
        def toggled():
            if self.checked(selector) == checked:
                return True
            self.click(selector)
            with contextlib.suppress(Failure):
                wait_until(lambda: self.checked(selector) == checked, f"{selector} to change", seconds=2)
            return self.checked(selector) == checked
        wait_until(toggled, f"{selector} {'checked' if checked else 'unchecked'}", seconds=10)

    def open(self, button, shown):
        """Clicks `button` until `shown` is on the page."""
        def opened():
            self.click(button)
            with contextlib.suppress(Failure):
                return wait_until(lambda: self.element(shown), f"{shown} on the page", seconds=2)
            return False
        wait_until(opened, f"{shown} after a click on {button}", seconds=20)

    def value(self, selector):
        return self.session.script("return document.querySelector(arguments[0]).value;", selector)

    def text(self, selector):
        return self.session.script("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;",
                                   selector)

    def game_text(self):
        return self.session.script("return document.getElementById('output').textContent;")

    def close_dialog(self):
        self.click("dialog .close")
        wait_until(lambda: not self.session.script("return !!document.querySelector('dialog[open]');"),
                   "the dialog to close")


def stored(desktop, name):
    path = os.path.join(desktop.data_folder, name)
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def new_world(page, name, host, port, character=""):
    page.click("#new-world")
    page.type("#world-name", name)
    page.type("#host", host)
    page.type("#port", str(port))
    if character:
        page.type("#username", character)


@contextlib.contextmanager
def world_on_server(program, script, name, character=""):
    """The program with a new world saved for a loopback game server that plays `script`."""
    server = GameServer(script=script)
    try:
        with Desktop(program) as desktop:
            page = Page(desktop.start())
            new_world(page, name, "127.0.0.1", server.port, character)
            yield desktop, page, server
    finally:
        server.close()


def settings_saved(desktop, probe):
    def check_file():
        try:
            return probe(stored(desktop, "settings.json"))
        except (OSError, ValueError, KeyError, IndexError):
            return False
    try:
        return wait_until(check_file, "the settings saved to settings.json")
    except Failure as failure:
        try:
            with open(os.path.join(desktop.data_folder, "settings.json"), encoding="utf-8") as f:
                written = f.read()
        except OSError as error:
            written = str(error)
        raise Failure(f"{failure}; the file holds: {written}") from None


def test_world_and_settings_survive_a_restart(program):
    with Desktop(program) as desktop:
        page = Page(desktop.start())
        new_world(page, "Arena", "127.0.0.1", 4444, "Hero")
        page.click("#open-settings")
        page.type("#setting-separator", "|")
        page.set_checked("#setting-beep", False)
        page.close_dialog()
        world_id = page.value("#world")
        settings_saved(desktop, lambda s: s["input"]["separator"] == "|" and s["worlds"]["selected"] == world_id
                       and s["worlds"]["list"][-1]["name"] == "Arena")
        desktop.stop()

        page = Page(desktop.start())
        page.wait("#world")
        check(page.value("#world") == world_id, "the saved world is chosen after a restart")
        check(page.text("#world option:checked") == "Arena", "under its name")
        check(page.value("#host") == "127.0.0.1" and page.value("#port") == "4444", "its host and port are kept")
        check(page.value("#username") == "Hero", "its character is kept")
        page.click("#open-settings")
        check(page.value("#setting-separator") == "|", "the separator survives a restart")
        check(page.session.script("return document.getElementById('setting-beep').checked;") is False,
              "beep on alert survives a restart")


def test_a_change_made_as_the_window_closes_is_kept(program):
    with Desktop(program) as desktop:
        page = Page(desktop.start())
        page.click("#open-settings")
        page.type("#setting-separator", "&")
        # Closed at once, before the usual moment after a change when settings are written.
        desktop.stop()
        wait_until(lambda: not desktop.program_pids(), "the program to exit")
        check(stored(desktop, "settings.json")["input"]["separator"] == "&", "the change reached settings.json")


def test_unreadable_settings_are_kept_and_the_user_told(program):
    with Desktop(program) as desktop:
        os.makedirs(desktop.data_folder, exist_ok=True)
        path = os.path.join(desktop.data_folder, "settings.json")
        with open(path, "w") as f:
            f.write('{"version": 1, "view": ')
        page = Page(desktop.start())
        wait_until(lambda: "could not be read" in (page.text("#status") or ""), "the user told of the unreadable file")
        page.type("#host", "10.9.8.7")
        page.session.script("window.dispatchEvent(new Event('pagehide'));")
        with open(path) as f:
            check(f.read() == '{"version": 1, "view": ', "the unreadable file is not overwritten")
        page.click("#open-settings")
        page.click("#settings-start-afresh")
        settings_saved(desktop, lambda s: s["worlds"]["list"][0]["host"] == "10.9.8.7")


def test_stored_password_logs_in_by_itself(program):
    script = [b"Bem-vindo!\r\nNome: ", b"Senha: ", b"Voce entrou.\r\n"]
    with world_on_server(program, script, "Test realm", character="Hero") as (desktop, page, server):
        wait_until(lambda: page.text("#password-state") == "no password stored", "the password state")
        page.click("#remember-password")
        page.type("#world-password", "s3cret-pw")
        page.click("#store-password")
        wait_until(lambda: page.text("#password-state") == "password stored", "the stored password shown")
        check(page.session.invoke("has_world_password", {"worldId": page.value("#world")}) == {"ok": True},
              "the password is in the keychain under the world's id")
        check("s3cret" not in json.dumps(stored(desktop, "settings.json")) if os.path.exists(
            os.path.join(desktop.data_folder, "settings.json")) else True, "the password is not in the settings")
        page.click("#connect")
        wait_until(lambda: "s3cret-pw".encode() + b"\r\n" in server.received, "the password sent by itself")
        check(server.received.startswith(b"Hero\r\n"), "the character name went first")
        wait_until(lambda: "Voce entrou." in page.game_text(), "the game answer on the page")
        # Connected, the bar shrinks to one line that says where the game is.
        summary = page.text("#world-summary") or ""
        check(summary.startswith("Test realm · 127.0.0.1:") and summary.endswith(" · Hero"), f"the connected bar: {summary}")
        host_shown = "return document.getElementById('host').offsetParent !== null;"
        check(not page.session.script(host_shown), "the world's fields are put away while connected")
        page.click("#disconnect")
        wait_until(lambda: page.session.script(host_shown), "the world's fields back once disconnected")


def test_trigger_made_in_the_editor_highlights_a_line(program):
    script = [b"Uma sala escura.\r\nA wild orc appears.\r\n"]
    with world_on_server(program, script, "Orcs") as (desktop, page, _server):
        page.click("#open-triggers")
        page.open("#trigger-add", "#trigger-pattern")
        page.type("#trigger-pattern", "(orc")
        page.set_checked("#trigger-regex", True)
        wait_until(lambda: page.text(".field-problem"), "the broken pattern shown at once")
        check(page.session.script("return document.getElementById('trigger-save').disabled;"),
              "a broken pattern cannot be saved")
        page.type("#trigger-pattern", "w(i)ld (\\w+)")
        page.set_checked("#trigger-fg-on", True)
        page.type("#trigger-test", "A wild orc appears.")
        wait_until(lambda: "highlight" in (page.text("#trigger-test-result") or ""), "the test line's answer")
        page.click("#trigger-save")
        wait_until(lambda: any(t["pattern"] == "w(i)ld (\\w+)" for t in stored(desktop, "triggers.json")["triggers"]),
                   "the trigger saved to triggers.json")
        page.close_dialog()
        page.click("#connect")
        wait_until(lambda: "A wild orc appears." in page.game_text(), "the line on the page")
        # The game view is a canvas: the highlight shows as glyph pixels in the trigger's colour.
        highlighted = wait_until(lambda: page.session.script(
            "const c = document.querySelector('#output canvas');"
            "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            "let n = 0; for (let i = 0; i < d.length; i += 4)"
            "  if (d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 85) n++;"
            "return n;"), "glyphs drawn in the highlight colour")
        check(highlighted > 0, f"the matched part is highlighted ({highlighted} pixels)")


def test_alias_expands_typed_lines(program):
    with world_on_server(program, [b"Pronto.\r\n"], "Aliases") as (_desktop, page, server):
        page.click("#open-aliases")
        page.open("#alias-add", "#alias-pattern")
        page.type("#alias-pattern", "k")
        page.type("#alias-expansion", "kill $1;look")
        page.type("#alias-test", "k orc")
        wait_until(lambda: page.text("#alias-test-result") == "“kill orc”, “look”", "the alias tried out")
        page.click("#alias-save")
        page.close_dialog()
        page.click("#connect")
        wait_until(lambda: "Pronto." in page.game_text(), "the game text")
        page.type("#input", "k orc;say oi\ue007", clear=False)
        wait_until(lambda: b"kill orc\r\nlook\r\nsay oi\r\n" in server.received, "the expanded commands at the server")


def write_tone(path):
    """A tenth of a second of a 440 Hz tone, as a PCM WAV file."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / 8000)))
                               for i in range(800)))


def test_trigger_plays_a_chosen_sound(program):
    script = [b"Uma sala escura.\r\nA wild orc appears.\r\n"]
    with world_on_server(program, script, "Sounds") as (desktop, page, _server):
        sound = os.path.join(desktop.home, "sons", "alarme.wav")
        os.makedirs(os.path.dirname(sound))
        write_tone(sound)
        page.click("#open-triggers")
        page.open("#trigger-add", "#trigger-pattern")
        page.type("#trigger-pattern", "orc")
        page.click("#trigger-pick-sound")
        # The real file chooser: Ctrl+L opens its location field, Return opens the file typed there.
        dialog = wait_for_dialog(desktop)
        type_into(desktop, dialog, ("key", "ctrl+l"), ("type", sound), ("key", "Return"))
        wait_until(lambda: page.text("#trigger-sound") == "alarme.wav", "the chosen sound in the form")
        page.click("#trigger-save")
        wait_until(lambda: any(t["actions"].get("sound") == sound for t in stored(desktop, "triggers.json")["triggers"]),
                   "the trigger with its sound saved")
        page.close_dialog()
        # Web Audio watched from outside: the bytes the page decodes, and the sources it starts.
        page.session.script(
            "const played = window.__played = {decoded: [], started: 0};"
            "const decode = AudioContext.prototype.decodeAudioData;"
            "AudioContext.prototype.decodeAudioData = function (bytes, ...rest) {"
            "  played.decoded.push(bytes.byteLength); return decode.call(this, bytes, ...rest); };"
            "const start = AudioBufferSourceNode.prototype.start;"
            "AudioBufferSourceNode.prototype.start = function (...args) {"
            "  played.started += 1; return start.apply(this, args); };")
        page.click("#connect")
        wait_until(lambda: "A wild orc appears." in page.game_text(), "the line on the page")
        # The sound's bytes, read through the native side, are decoded and started.
        played = wait_until(lambda: (p := page.session.script("return window.__played;"))["started"] and p,
                            "the sound played")
        check(played == {"decoded": [os.path.getsize(sound)], "started": 1}, f"the chosen sound played once ({played})")


def test_settings_export_imports_back(program):
    with Desktop(program) as desktop:
        page = Page(desktop.start())
        new_world(page, "Exported", "127.0.0.1", 4321, "Hero")
        page.click("#open-settings")
        page.type("#setting-separator", "|")
        target = os.path.join(desktop.home, "tudo.quorath")
        page.click("#export-all")
        dialog = wait_for_dialog(desktop)
        type_into(desktop, dialog, ("key", "ctrl+a"), ("type", target), ("key", "Return"))
        wait_until(lambda: f"settings exported to {target}" in (page.text("#status") or ""), "the export confirmed")
        with open(target, encoding="utf-8") as f:
            exported = json.load(f)
        check("settings" in exported["sections"], f"the export holds the settings ({sorted(exported['sections'])})")

        # Changed afterwards, then the export read back: what was exported returns.
        page.type("#setting-separator", "#")
        settings_saved(desktop, lambda s: s["input"]["separator"] == "#")
        page.click("#import-all")
        dialog = wait_for_dialog(desktop)
        type_into(desktop, dialog, ("key", "ctrl+l"), ("type", target), ("key", "Return"))
        wait_until(lambda: "settings imported" in (page.text("#status") or ""), "the import confirmed")
        check(page.value("#setting-separator") == "|", "the exported separator is back in the screen")
        settings_saved(desktop, lambda s: s["input"]["separator"] == "|"
                       and any(w["name"] == "Exported" and w["port"] == 4321 for w in s["worlds"]["list"]))


def add_alias(page, pattern):
    page.open("#open-aliases", "#alias-add")
    page.open("#alias-add", "#alias-pattern")
    page.type("#alias-pattern", pattern)
    page.type("#alias-expansion", "say " + pattern)
    page.click("#alias-save")
    page.close_dialog()


def aliases_shown(page):
    page.open("#open-aliases", "#alias-add")
    shown = page.text(".item-list") or ""
    page.close_dialog()
    return shown


def stored_aliases(desktop):
    try:
        return sorted(a["pattern"] for a in stored(desktop, "triggers.json")["aliases"])
    except (OSError, ValueError, KeyError):
        return []


def test_two_windows_keep_each_others_aliases(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        page = Page(session)
        main = session.call("GET", "/window")
        page.wait("#open-aliases")
        session.call("POST", f"/element/{find_element(session, 'body')}/value", {"text": "\ue009\ue008N\ue000"})
        other = wait_until(lambda: [h for h in session.handles() if h != main], "a second main window")[0]
        session.switch_to(other)
        session.wait_for_page()
        add_alias(page, "jan2")
        wait_until(lambda: stored_aliases(desktop) == ["jan2"], "jan2 in triggers.json")

        session.switch_to(main)
        wait_until(lambda: "jan2" in aliases_shown(page), "the first window showing jan2", seconds=15)
        add_alias(page, "jan1")
        wait_until(lambda: stored_aliases(desktop) == ["jan1", "jan2"], "both aliases in triggers.json")

        session.switch_to(other)
        wait_until(lambda: "jan1" in aliases_shown(page), "the second window showing jan1", seconds=15)
        check(stored_aliases(desktop) == ["jan1", "jan2"], f"triggers.json holds {stored_aliases(desktop)}")


def test_a_port_that_is_no_port_is_never_stored(program):
    with Desktop(program) as desktop:
        page = Page(desktop.start())
        page.type("#port", "4321")
        settings_saved(desktop, lambda s: s["worlds"]["list"][0]["port"] == 4321)
        page.type("#port", "70000")
        wait_until(lambda: page.session.script("return document.querySelector('#port').getAttribute('aria-invalid');") == "true",
                   "the port field marked wrong")
        check(page.session.script("return document.querySelector('#port').title;") == "a port is a number from 1 to 65535",
              "the port field says why")
        # Past the store's save delay. Typed key by key, 7000 on the way was a port and is kept.
        time.sleep(1.5)
        port = stored(desktop, "settings.json")["worlds"]["list"][0]["port"]
        check(port == 7000, f"settings.json holds the port {port}")
        page.type("#port", "4000")
        settings_saved(desktop, lambda s: s["worlds"]["list"][0]["port"] == 4000)


if __name__ == "__main__":
    run_named(globals())
