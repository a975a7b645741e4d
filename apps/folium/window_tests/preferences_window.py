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
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from quire_control import Client  # noqa: E402
from control_window import png_pixels  # noqa: E402

failures = []
RELOAD = "Reload documents when their files change on disk"
DARK_SURFACE = (38, 38, 42)
DARK_CANVAS = (25, 25, 28)


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)
    return condition


def box_pdf():
    content = b"0 0 0 rg 100 100 412 592 re f\n"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
    ]
    out = b"%PDF-1.7\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def wait_until(what, seconds, probe):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.2)
    check(False, what)
    return None


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=60).stdout.strip()


def widget(q, role, label):
    """The widget of `role` whose label is exactly `label`, or None."""
    listed = q.call("ui.inspect", {"query": label, "limit": 200})
    for w in listed["widgets"]:
        if w["role"] == role and w.get("label") == label:
            return w
    return None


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


class Program:
    """One run of the program on box.pdf in `folder`, with its own home and settings."""

    def __init__(self, quire, folder, pdf):
        for sub in ("home", "config", "data", "local", "run"):
            os.makedirs(os.path.join(folder, sub), mode=0o700, exist_ok=True)
        self.control_file = os.path.join(folder, "run", "cf")
        if os.path.exists(self.control_file):
            os.remove(self.control_file)
        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": os.path.join(folder, "home"),
            "XDG_CONFIG_HOME": os.path.join(folder, "config"),
            "XDG_DATA_HOME": os.path.join(folder, "data"),
            "XDG_RUNTIME_DIR": os.path.join(folder, "run"),
            "LOCALAPPDATA": os.path.join(folder, "local"),
            "DISPLAY": os.environ["DISPLAY"],
            "FOLIUM_RENDERER": "gl",
            "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
        }
        if "XAUTHORITY" in os.environ:
            env["XAUTHORITY"] = os.environ["XAUTHORITY"]
        self.log_path = os.path.join(folder, "stderr.txt")
        self.log = open(self.log_path, "ab")
        self.process = subprocess.Popen([quire, "--control", self.control_file, "--language", "en", pdf],
                                        env=env, cwd=folder, stdout=subprocess.DEVNULL, stderr=self.log)

    def client(self):
        if not wait_until("the control file appears", 90, lambda: os.path.exists(self.control_file)):
            return None
        return Client(self.control_file)

    def window(self):
        return xdotool("search", "--sync", "--pid", str(self.process.pid)).split("\n")[-1]

    def finish(self, q):
        if q is not None:
            q.call("ui.quit")
            q.close()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            check(False, "the window closes after ui.quit")
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self.log.close()


def open_with_ctrl_comma(q, program):
    window = program.window()
    xdotool("windowfocus", "--sync", window)
    xdotool("key", "--window", window, "--delay", "50", "ctrl+comma")
    return check(wait_until("Ctrl+, opens the Preferences", 20,
                            lambda: q.call("ui.state")["dialog"] == "Preferences"),
                 "Ctrl+, opens the dialog \"Preferences\"")


def colours_in(q, rect):
    """The set of opaque colours in the window's region `rect` (points)."""
    answer = q.call("ui.screenshot", {"region": rect})
    width, height, rows = png_pixels(base64.b64decode(answer["png_base64"]))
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
    time.sleep(0.5)
    q.screenshot(os.path.join(out_dir, "preferences-open.png"))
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
    time.sleep(0.5)
    toggle = widget(q, "CheckBox", RELOAD)
    if check(toggle is not None, f"the toggle \"{RELOAD}\" is listed after a restart"):
        check(toggle.get("toggled") == "false", "reloading changed files stays off after a restart")
    q.screenshot(os.path.join(out_dir, "preferences-restarted.png"))


def main():
    if shutil.which("xdotool") is None:
        print("xdotool is not installed: skipped")
        return 77
    quire, out_dir = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="quire-prefs-")
    try:
        folder = os.path.join(work, "run")
        os.makedirs(folder, mode=0o700)
        pdf = os.path.join(folder, "box.pdf")
        with open(pdf, "wb") as f:
            f.write(box_pdf())
        for step in (first_run, second_run):
            program = Program(quire, folder, pdf)
            q = program.client()
            try:
                if q is not None:
                    wait_until("box.pdf is open", 60, lambda: q.call("ui.state")["documents"])
                    step(q, program, out_dir)
            finally:
                program.finish(q)
            if step is first_run:
                path, value = stored_reload_setting(folder)
                check(path is not None, "the settings were written on quit")
                check(value is False, f"reload_changed_files is stored false ({path}: {value})")
        if failures:
            with open(os.path.join(folder, "stderr.txt"), "rb") as f:
                sys.stderr.write(f.read().decode("utf-8", "replace")[-3000:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("failures:", len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
