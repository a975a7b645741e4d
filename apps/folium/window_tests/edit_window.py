#!/usr/bin/env python3
"""Undo and redo in the real window, as a user reaches them, judged by qpdf.

edit_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en three.pdf` under the display it is given, turns
page 2 from the Pages menu's command, then:
- Ctrl+Z undoes the turn and says "Undid Rotate page";
- Menu > Edit > "Redo Rotate page" turns it again and says "Redid Rotate page";
- Ctrl+S saves: qpdf reads page 2 turned 90 degrees and the others as they were;
- Ctrl+Z again and Ctrl+S: qpdf reads no page turned.
Screenshots are kept in OUT_DIR as edit-undone.png and edit-redone.png. Exits 0 when every
check holds, 77 when qpdf is missing.
"""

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

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)
    return condition


def three_pages_pdf():
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"]
    for i in range(3):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 9 0 R >> >> >>" % (6 + i))
    for i, colour in enumerate([b"1 0 0", b"0 0.6 0", b"0 0 1"]):
        content = colour + b" rg 50 50 512 692 re f 1 1 1 rg BT /F1 96 Tf 260 380 Td (%d) Tj ET" % (i + 1)
        objects.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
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


def rotations(path):
    """Each page's /Rotate as qpdf reads it (0 when absent)."""
    shown = subprocess.run(["qpdf", "--json=1", "--json-key=pages", "--json-key=objects", path],
                           capture_output=True, text=True, timeout=60)
    check(shown.returncode in (0, 3), f"qpdf --json reads {path}: {shown.stderr}")
    data = json.loads(shown.stdout) if shown.stdout else {}
    objects = data.get("objects", {})
    return [objects.get(p["object"], {}).get("/Rotate", 0) for p in data.get("pages", [])]


def notice(q):
    return q.call("ui.state").get("notice")


def saved(q, pdf):
    q.call("ui.key", {"key": "S", "modifiers": ["ctrl"]})
    wait_until("Ctrl+S saves", 30, lambda: not q.call("ui.state")["documents"][0]["dirty"])
    return rotations(pdf)


def steps(q, pdf, out_dir):
    q.call("ui.set", {"key": "page", "value": "2"})
    q.call("ui.command", {"id": "page.rotate"})
    check(wait_until("the turn is an edit", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "page.rotate changes the document")

    q.call("ui.key", {"key": "Z", "modifiers": ["ctrl"]})
    check(wait_until("Ctrl+Z undoes", 20, lambda: notice(q) == "Undid Rotate page"),
          f"Ctrl+Z says Undid Rotate page: {notice(q)}")
    q.screenshot(os.path.join(out_dir, "edit-undone.png"))

    # The menu's Edit submenu opens when pointed at; its Redo entry names the step.
    q.call("ui.click", {"label": "Menu"})
    edit = q.call("ui.inspect", {"role": "MenuItem", "query": "Edit"})["widgets"]
    check(edit, f"the menu lists Edit: {edit}")
    if edit:
        x0, y0, x1, y1 = edit[0]["rect"]
        q.call("ui.move", {"x": (x0 + x1) / 2, "y": (y0 + y1) / 2})
        time.sleep(0.3)
        items = [w.get("label") for w in q.call("ui.inspect", {"role": "MenuItem"})["widgets"]]
        check("Redo Rotate page" in items, f"the Edit menu offers Redo Rotate page: {items}")
        if "Redo Rotate page" in items:
            q.call("ui.click", {"label": "Redo Rotate page"})
    check(wait_until("the menu redoes", 20, lambda: notice(q) == "Redid Rotate page"),
          f"Redo from the menu says Redid Rotate page: {notice(q)}")
    q.screenshot(os.path.join(out_dir, "edit-redone.png"))
    turned = saved(q, pdf)
    check(turned == [0, 90, 0], f"the saved file has page 2 turned: {turned}")

    q.call("ui.key", {"key": "Z", "modifiers": ["ctrl"]})
    wait_until("Ctrl+Z undoes again", 20, lambda: notice(q) == "Undid Rotate page")
    straight = saved(q, pdf)
    check(straight == [0, 0, 0], f"after undo the saved file has no page turned: {straight}")


def main():
    if not shutil.which("qpdf"):
        return 77
    quire, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="quire-edit-")
    os.chmod(work, 0o700)
    for sub in ("home", "config", "data", "local", "run", "docs"):
        os.makedirs(os.path.join(work, sub), mode=0o700, exist_ok=True)
    pdf = os.path.join(work, "docs", "three.pdf")
    with open(pdf, "wb") as f:
        f.write(three_pages_pdf())
    control_file = os.path.join(work, "run", "cf")
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": os.path.join(work, "home"),
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_RUNTIME_DIR": os.path.join(work, "run"),
        "LOCALAPPDATA": os.path.join(work, "local"),
        "DISPLAY": os.environ["DISPLAY"],
        "FOLIUM_RENDERER": "gl",
        "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    }
    if "XAUTHORITY" in os.environ:
        env["XAUTHORITY"] = os.environ["XAUTHORITY"]
    log_err = open(os.path.join(work, "stderr.txt"), "wb")
    program = subprocess.Popen([quire, "--control", control_file, "--language", "en", pdf],
                               env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=log_err)
    try:
        if wait_until("the control file appears", 90, lambda: os.path.exists(control_file)):
            with Client(control_file) as q:
                if wait_until("three.pdf is open", 60, lambda: q.call("ui.state")["documents"]):
                    steps(q, pdf, out_dir)
                q.call("ui.quit")
            try:
                program.wait(30)
            except subprocess.TimeoutExpired:
                check(False, "the window closes after ui.quit")
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGKILL)
            program.wait()
        log_err.close()
    if failures:
        with open(os.path.join(work, "stderr.txt"), "rb") as f:
            sys.stderr.write(f.read().decode("utf-8", "replace")[-3000:])
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
