#!/usr/bin/env python3
"""A form cleared in the real window over the control channel.

form_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en form.pdf` under the display it is given: a form
whose fields a and b differ from their defaults, total = SUM(a, b) and a check box that is
on. It runs "Clear form" and then Save by their commands, takes a screenshot of the page
(kept in OUT_DIR as form-cleared.png), quits, and judges the saved file with qpdf and
mutool: the defaults, the recalculated total and the check box off, drawn. Exits 0 when
every check holds.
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


def form_pdf():
    calc = b'AFSimple_Calculate\\("SUM", new Array \\("a", "b"\\)\\);'
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] "
        b"/DA (/Helv 0 Tf 0 g) >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>",
        b"<< /T (a) /FT /Tx /V (40) /DV (1) /Subtype /Widget /F 4 /Rect [72 700 272 720] "
        b"/MK << /BC [0 0 0] >> >>",
        b"<< /T (b) /FT /Tx /V (7) /DV (2) /Subtype /Widget /F 4 /Rect [72 660 272 680] "
        b"/MK << /BC [0 0 0] >> >>",
        b"<< /T (total) /FT /Tx /V (47) /Subtype /Widget /F 4 /Rect [72 620 272 640] "
        b"/MK << /BC [0 0 0] >> /AA << /C << /S /JavaScript /JS (" + calc + b") >> >> >>",
        b"<< /T (agree) /FT /Btn /V /Yes /Subtype /Widget /F 4 /Rect [72 580 92 600] "
        b"/MK << /BC [0 0 0] >> >>",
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


def main():
    quire, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="quire-form-")
    os.chmod(work, 0o700)
    for folder in ("home", "config", "data", "local", "run", "docs"):
        os.makedirs(os.path.join(work, folder), mode=0o700, exist_ok=True)
    pdf = os.path.join(work, "docs", "form.pdf")
    with open(pdf, "wb") as f:
        f.write(form_pdf())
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
            with Client(control_file) as quire_ui:
                wait_until("form.pdf is open", 60, lambda: quire_ui.call("ui.state")["documents"])
                check(quire_ui.call("ui.command", {"id": "form.clear"}) == {"ran": "form.clear"},
                      "form.clear runs")
                state = quire_ui.call("ui.state")
                check(state.get("notification") != "`form.clear` is not built yet",
                      "form.clear is built")
                time.sleep(2)
                quire_ui.screenshot(os.path.join(out_dir, "form-cleared.png"))
                check(quire_ui.call("ui.command", {"id": "file.save"}) == {"ran": "file.save"},
                      "file.save runs")
                time.sleep(1)
                quire_ui.call("ui.quit")
            wait_until("the program exits", 60, lambda: program.poll() is not None)
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGKILL)
            program.wait()
        log_err.close()

    checked = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
    check(checked.returncode == 0, "qpdf --check passes: " + checked.stdout + checked.stderr)
    shown = subprocess.run(["qpdf", "--json", "--json-key=acroform", pdf], capture_output=True, text=True)
    fields = {}
    if shown.stdout:
        for f in json.loads(shown.stdout)["acroform"]["fields"]:
            fields[f["fullname"]] = (f["value"], f["annotation"]["appearancestate"])
    check(fields.get("a", (None,))[0] == "u:1", f"a is back to 1: {fields}")
    check(fields.get("b", (None,))[0] == "u:2", f"b is back to 2: {fields}")
    check(fields.get("total", (None,))[0] == "u:3", f"total is recalculated to 3: {fields}")
    check(fields.get("agree") == ("/Off", "/Off"), f"agree is off: {fields}")
    text = subprocess.run(["mutool", "draw", "-F", "txt", "-o", "-", pdf], capture_output=True, text=True)
    words = text.stdout.split()
    check(words == ["1", "2", "3"], f"mutool shows 1, 2 and 3: {words}")
    if failures:
        with open(os.path.join(work, "stderr.txt"), "rb") as f:
            sys.stderr.write(f.read().decode("utf-8", "replace")[-4000:])
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
