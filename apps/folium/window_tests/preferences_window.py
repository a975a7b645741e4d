#!/usr/bin/env python3
"""The Preferences dialog in the real window, opened and changed as a user would.

preferences_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en box.pdf` under the display it is given, in the
light interface, and presses Ctrl+, on the window: the dialog "Preferences" opens. The
dark theme card's picture shows its own colours, (38, 38, 42) and (25, 25, 28), although
the interface is light. A click on "Reload documents when their files change on disk"
turns the setting off; after ui.quit the settings the program wrote hold
`reload_changed_files` false, and a second start shows the toggle off. Screenshots are
kept in OUT_DIR as preferences-open.png, preferences-clicked.png and
preferences-restarted.png. Exits 0 when every check holds, 77 when xdotool is missing.
"""

import base64
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until, widget = qw.check, qw.wait_until, qw.widget
RELOAD = "Reload documents when their files change on disk"
DARK_SURFACE = (38, 38, 42)
DARK_CANVAS = (25, 25, 28)


def stored_reload_setting(folder):
    """The path of the program's storage and its `reload_changed_files`: the application's
    settings are one JSON text kept under "folium" in storage.json."""
    for root, _, names in os.walk(os.path.join(folder, "config")):
        if "storage.json" not in names:
            continue
        path = os.path.join(root, "storage.json")
        try:
            with open(path, encoding="utf-8") as f:
                settings = json.loads(json.load(f)["folium"])
        except (OSError, ValueError, KeyError, TypeError):
            return path, None
        return path, settings.get("reload_changed_files")
    return None, None


def open_with_ctrl_comma(q, program):
    window = qw.x_window(program)
    qw.xdotool("windowfocus", "--sync", window)
    qw.xdotool("key", "--window", window, "--delay", "50", "ctrl+comma")
    return qw.dialog_shows(q, "Preferences", "Ctrl+, opens the dialog \"Preferences\"")


def colours_in(q, rect):
    """The set of opaque colours in the window's region `rect` (points)."""
    answer = q.call("ui.screenshot", {"region": rect})
    width, height, rows = qw.png_pixels(base64.b64decode(answer["png_base64"]))
    found = set()
    for row in rows:
        for x in range(0, len(row), 4):
            if row[x + 3] == 255:
                found.add((row[x], row[x + 1], row[x + 2]))
    return found


def first_run(q, program, out_dir):
    state = q.call("ui.state")
    check(state["theme"].lower() == "light", f"the interface starts light ({state['theme']})")
    if not open_with_ctrl_comma(q, program):
        return
    qw.steady_shot(q, out_dir, "preferences-open.png")
    # The dark card's picture, under its title, in its own colours.
    title = widget(q, "Label", "Dark theme")
    if check(title is not None, "the dark theme card is shown"):
        x0, y0 = title["rect"][0], title["rect"][1]
        found = colours_in(q, [x0 - 12, y0, x0 + 300, y0 + 150])
        check(DARK_SURFACE in found, f"the dark card's window colour {DARK_SURFACE} is on screen")
        check(DARK_CANVAS in found, f"the dark card's document area {DARK_CANVAS} is on screen")
    toggle = widget(q, "CheckBox", RELOAD)
    if check(toggle is not None, f"the toggle \"{RELOAD}\" is listed"):
        check(toggle.get("toggled") == "true", "reloading changed files starts on")
        q.call("ui.click", {"label": RELOAD})
        toggle = wait_until("the toggle shows off", 10,
                            lambda: (w := widget(q, "CheckBox", RELOAD)) and w.get("toggled") == "false" and w)
        check(toggle is not None, "a click turns reloading changed files off")
        q.screenshot(os.path.join(out_dir, "preferences-clicked.png"))


def second_run(q, program, out_dir):
    if not open_with_ctrl_comma(q, program):
        return
    qw.steady(q)
    toggle = widget(q, "CheckBox", RELOAD)
    if check(toggle is not None, f"the toggle \"{RELOAD}\" is listed after a restart"):
        check(toggle.get("toggled") == "false", "reloading changed files stays off after a restart")
    q.screenshot(os.path.join(out_dir, "preferences-restarted.png"))


def main():
    if qw.missing("xdotool"):
        return 77
    quire, out_dir = qw.arguments()
    work = tempfile.mkdtemp(prefix="quire-prefs-")
    # Both runs share one folder: the second start reads the settings the first wrote.
    folder = os.path.join(work, "run")
    for step in (first_run, second_run):
        def body(q, window, step=step):
            qw.wait_documents(q, "box.pdf is open")
            step(q, window.program, out_dir)
            q.call("ui.quit")

        qw.session(quire, {"box.pdf": qw.box_pdf(b"0 0 0 rg 100 100 412 592 re f\n")}, body, folder=folder)
        if step is first_run:
            path, value = stored_reload_setting(folder)
            check(path is not None, "the settings were written on quit")
            check(value is False, f"reload_changed_files is stored false ({path}: {value})")
    return qw.outcome(work)


if __name__ == "__main__":
    sys.exit(main())
