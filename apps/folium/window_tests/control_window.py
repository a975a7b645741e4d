#!/usr/bin/env python3
"""The real window driven over the control channel, as a script would drive it.

control_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en box.pdf` under the display it is given, connects
with the client in scripts/, reads the state, opens the command palette by its command,
takes screenshots (kept in OUT_DIR as control-window.png and control-palette.png), resizes
the window, quits it, and checks that the token is in no file the program wrote but the
control file. Exits 0 when every check holds.
"""

import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from quire_control import Client, ControlError  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)
    return condition


def box_pdf():
    """One 612 x 792 page with a black rectangle (100, 100)-(512, 692)."""
    content = b"0 0 0 rg 100 100 412 592 re f"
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


def png_pixels(data):
    """Width, height and rows of RGBA bytes of an 8-bit RGBA PNG (small images only)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), (depth, colour)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def png_size(data):
    return struct.unpack(">II", data[16:24])


def session(quire, documents, body):
    """Starts `quire --control cf --language en` on `documents` (name: bytes) in a fresh
    private folder under the display it is given, calls `body(program, control_file)`, ends
    the program and checks that the token is in no file it wrote but the control file.
    Returns the exit status of the whole test."""
    work = tempfile.mkdtemp(prefix="quire-control-")
    os.chmod(work, 0o700)
    for folder in ("home", "config", "data", "local", "run", "docs"):
        os.makedirs(os.path.join(work, folder), mode=0o700, exist_ok=True)
    paths = []
    for name, data in documents.items():
        paths.append(os.path.join(work, "docs", name))
        with open(paths[-1], "wb") as f:
            f.write(data)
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
    log_out = open(os.path.join(work, "stdout.txt"), "wb")
    log_err = open(os.path.join(work, "stderr.txt"), "wb")
    program = subprocess.Popen(
        [quire, "--control", control_file, "--language", "en", *paths],
        env=env, cwd=work, stdout=log_out, stderr=log_err)
    try:
        body(program, control_file)
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGKILL)
            program.wait()
        log_out.close()
        log_err.close()
    # The token reaches the client through the control file alone.
    if os.path.exists(control_file):
        with open(control_file, encoding="utf-8") as f:
            token = json.load(f)["token"]
        check(oct(os.stat(control_file).st_mode & 0o777) == "0o600", "the control file is 0600")
        for root, _, files in os.walk(work):
            for name in files:
                path = os.path.join(root, name)
                if path == control_file or name in documents or not os.path.isfile(path):
                    continue
                with open(path, "rb") as f:
                    check(token.encode() not in f.read(), f"{path} does not hold the token")
    if failures:
        with open(os.path.join(work, "stderr.txt"), "rb") as f:
            sys.stderr.write(f.read().decode("utf-8", "replace")[-4000:])
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


def main():
    quire, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    return session(quire, {"box.pdf": box_pdf()},
                   lambda program, control_file: run(program, control_file, out_dir))


def wait_until(what, seconds, probe):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.2)
    check(False, what)
    return None


def run(program, control_file, out_dir):
    if not wait_until("the control file appears", 90, lambda: os.path.exists(control_file)):
        return
    with Client(control_file) as quire:
        state = wait_until("box.pdf is open", 60,
                           lambda: (lambda s: s if s["documents"] else None)(quire.call("ui.state")))
        if not state:
            return
        check(state["documents"][0]["name"] == "box.pdf", "ui.state names box.pdf")
        check(state["language"] == "en", "the language is en")
        check(state["home"] is False and state["active"]["page"] == 1, "the document is active")
        window = state["window"]
        ppp = window["pixels_per_point"]

        # The page is drawn once its render arrives: its centre is black.
        cx, cy = window["width"] / 2, window["height"] / 2

        def centre_black():
            data, w, h = quire.screenshot(region=[cx - 2, cy - 2, cx + 2, cy + 2])
            _, _, rows = png_pixels(data)
            return rows[len(rows) // 2][:3] == b"\x00\x00\x00"

        check(wait_until("the page centre is black", 60, centre_black), "a black page centre")
        data, width, height = quire.screenshot(os.path.join(out_dir, "control-window.png"))
        check((width, height) == png_size(data), "the reply's size is the PNG's")
        check((width, height) == (round(window["width"] * ppp), round(window["height"] * ppp)),
              f"the screenshot {width}x{height} has the window's size {window}")

        check(quire.call("ui.command", {"id": "view.palette"}) == {"ran": "view.palette"},
              "view.palette runs")
        check(quire.call("ui.state")["palette_open"] is True, "the palette is open")
        time.sleep(0.5)
        quire.screenshot(os.path.join(out_dir, "control-palette.png"))

        for method, params, message in [
            ("ui.command", {"id": "no.such"}, 'unknown command "no.such" (see ui.commands)'),
            ("ui.click", {"label": "No such button"},
             'ui.click: no enabled clickable widget labelled "No such button" (try ui.inspect with query)'),
            ("ui.quit", {"now": 1}, 'ui.quit: unknown parameter "now"'),
        ]:
            try:
                quire.call(method, params)
                check(False, f"{method} fails")
            except ControlError as e:
                check(e.code == -32000 and e.message == message, f"{method}: {e.message}")
        commands = quire.call("ui.commands")["commands"]
        check(len(commands) == 187 and commands[-1]["id"] == "ui.dock", "187 commands")

        check(quire.call("ui.resize", {"width": 1000, "height": 700}) == {"requested": [1000.0, 700.0]},
              "ui.resize answers")
        resized = wait_until("the window takes its new size", 20,
                             lambda: (lambda w: w if w["width"] == 1000 else None)(
                                 quire.call("ui.state")["window"]))
        check(resized is not None and resized["height"] == 700, f"the window is 1000x700: {resized}")

        check(quire.call("ui.quit") == {"needs_confirmation": False, "quitting": True}, "ui.quit")
    try:
        code = program.wait(30)
        check(code == 0, f"the program ends with 0, not {code}")
    except subprocess.TimeoutExpired:
        check(False, "the window closes after ui.quit")


if __name__ == "__main__":
    sys.exit(main())
