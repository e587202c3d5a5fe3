"""End-to-end tests of the file dialogs: the real GTK file chooser under Xvfb, answered by typing a
path into it with xdotool, as a user would. Run one test: dialogs_e2e.py <program> <test name>."""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Desktop, check, main, wait_until  # noqa: E402

XDOTOOL = "/usr/bin/xdotool"
MAIN_TITLE = "Quorath Client"


def xdotool(desktop, *args):
    return subprocess.run([XDOTOOL, *args], env=desktop.env, check=True, capture_output=True,
                          text=True, timeout=30).stdout


def visible_windows(desktop):
    """The ids of the program's visible top-level windows with their titles."""
    try:
        ids = xdotool(desktop, "search", "--onlyvisible", "--class", "quorath").split()
    except subprocess.CalledProcessError:  # no match yet
        return {}
    titles = {}
    for window in ids:
        try:
            titles[window] = xdotool(desktop, "getwindowname", window).strip()
        except subprocess.CalledProcessError:
            pass
    return titles


def wait_for_dialog(desktop, known=()):
    """The id of a window of the program that is neither the main window nor one of `known`."""
    def find():
        for window, title in visible_windows(desktop).items():
            if title != MAIN_TITLE and window not in known:
                return window
        return None
    return wait_until(find, "the file dialog to show")


def type_into(desktop, window, *keys_and_text):
    """Focuses the window and sends real key events: ('key', name) or ('type', text) items. A key
    may open a field (the chooser's location field), so the next item waits a moment for it."""
    xdotool(desktop, "windowfocus", "--sync", window)
    for kind, value in keys_and_text:
        if kind == "type":
            xdotool(desktop, "type", "--delay", "30", value)
        else:
            xdotool(desktop, "key", "--delay", "50", value)
        time.sleep(0.5)


def start_call(session, command, args):
    """Starts a page command without waiting; poll_answer gives its {"ok"} or {"err"} later."""
    session.script(
        "window.__dialogAnswer = null;"
        "window.quorath.invoke(arguments[0], arguments[1]).then("
        "  v => { window.__dialogAnswer = {ok: v === undefined ? null : v}; },"
        "  e => { window.__dialogAnswer = {err: String(e)}; });", command, args)


def poll_answer(session):
    return wait_until(lambda: session.script("return window.__dialogAnswer;"), "the command's answer")


def test_open_dialog_imports_the_typed_file(program):
    with Desktop(program) as desktop:
        lists = os.path.join(desktop.home, "lists")
        os.makedirs(lists)
        chosen = os.path.join(lists, "combat.mct")
        with open(chosen, "wb") as f:
            f.write(bytes([35, 65, 0xE9, 10]))
        session = desktop.start()
        start_call(session, "list_import", {})
        dialog = wait_for_dialog(desktop)
        # Ctrl+L opens the chooser's location field; Return opens the file typed there.
        type_into(desktop, dialog, ("key", "ctrl+l"), ("type", chosen), ("key", "Return"))
        answer = poll_answer(session)
        check(answer == {"ok": ["combat.mct", [35, 65, 0xE9, 10]]}, f"list_import answered {answer}")
        wait_until(lambda: dialog not in visible_windows(desktop), "the dialog to close")

        # Cancelling with Escape answers null.
        start_call(session, "pick_sound", {})
        dialog = wait_for_dialog(desktop)
        type_into(desktop, dialog, ("key", "Escape"))
        check(poll_answer(session) == {"ok": None}, "a cancelled dialog answers null")


def test_save_dialog_writes_the_export_and_confirms_an_overwrite(program):
    with Desktop(program) as desktop:
        out = os.path.join(desktop.home, "exports")
        os.makedirs(out)
        target = os.path.join(out, "mine.quorath")
        session = desktop.start()
        document = {"sections": {"aliases": [1, 2]}, "version": 1}
        start_call(session, "export_all", {"export": document, "fileName": "suggested.quorath"})
        dialog = wait_for_dialog(desktop)
        # The name field holds the suggested name; replace it with a whole path.
        type_into(desktop, dialog, ("key", "ctrl+a"), ("type", target), ("key", "Return"))
        answer = poll_answer(session)
        check(answer == {"ok": target}, f"export_all answered {answer}")
        with open(target, encoding="utf-8") as f:
            written = f.read()
        check(json.loads(written) == {"sections": {"aliases": [1, 2], "maps": {}}, "version": 1},
              f"the export holds {written!r}")
        check(written.startswith("{\n  \"sections\"") and not written.endswith("\n"), "pretty, no final line break")

        # Saving over the same file asks first; accepting the question replaces it.
        start_call(session, "list_export", {"data": [104, 105], "fileName": "x.triggers"})
        dialog = wait_for_dialog(desktop)
        type_into(desktop, dialog, ("key", "ctrl+a"), ("type", target), ("key", "Return"))
        question = wait_for_dialog(desktop, known=(dialog,))
        check(session.script("return window.__dialogAnswer;") is None, "answered before the overwrite question")
        type_into(desktop, question, ("key", "Return"))
        answer = poll_answer(session)
        check(answer == {"ok": target}, f"list_export answered {answer}")
        with open(target, "rb") as f:
            check(f.read() == b"hi", "the list replaced the export byte for byte")


def test_dialogs_say_what_they_ask(program):
    with Desktop(program) as desktop:
        session = desktop.start()
        for command, args, expected in [
            ("list_import", {}, "Choose a file of triggers and aliases"),
            ("export_all", {"export": {"sections": {}}, "fileName": "x.quorath"}, "Save Quorath Client settings as"),
        ]:
            start_call(session, command, args)
            dialog = wait_for_dialog(desktop)
            title = visible_windows(desktop).get(dialog)
            check(title == expected, f"the {command} dialog is titled {title!r}")
            type_into(desktop, dialog, ("key", "Escape"))
            check(poll_answer(session) == {"ok": None}, "a cancelled dialog answers null")
            wait_until(lambda: dialog not in visible_windows(desktop), "the dialog to close")


TESTS = {name: value for name, value in globals().items() if name.startswith("test_")}

if __name__ == "__main__":
    main([TESTS[sys.argv[2]]])
