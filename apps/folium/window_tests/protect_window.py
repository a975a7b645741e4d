#!/usr/bin/env python3
"""Protect Using Password in the real window, as a user does it.

protect_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en box.pdf` under the display it is given and runs
the command "protect.password": the dialog "Protect" opens. A click on each password
field and typing puts the password into "Type Password" and "Re-type Password"; the
strength line shows; neither field's value nor any other widget of a ui.inspect reply
holds the password. Apply closes the dialog with "Password protection will be applied
when you save"; Ctrl+S writes box.pdf, which qpdf then finds needing a password
(`--requires-password` exits 0), encrypted with R = 6 and AESv3, and sound with the
password (`--check`). After ui.quit no file the program wrote under its folders holds
the password. Screenshots are kept in OUT_DIR as protect-typed.png and protect-applied.png. Exits 0 when every check holds, 77 when qpdf or xdotool is
missing.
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
PASSWORD = "Quire-Pw-7731x"


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)
    return condition


def box_pdf():
    content = b"BT /F1 24 Tf 72 700 Td (Protected page) Tj ET\n0 0 0 rg 100 100 412 300 re f\n"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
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


def qpdf(*args):
    return subprocess.run(["qpdf", *args], capture_output=True, text=True, timeout=60)


def widget(q, role, label):
    listed = q.call("ui.inspect", {"query": label, "limit": 200})
    for w in listed["widgets"]:
        if w["role"] == role and w.get("label") == label:
            return w
    return None


def everything(q):
    """The whole widget list of the last pass, as the reply's text."""
    return json.dumps(q.call("ui.inspect", {"limit": 5000}), ensure_ascii=False)


def type_into(q, label, text):
    q.call("ui.focus", {"label": label})
    wait_until(f"\"{label}\" takes the keyboard", 10,
               lambda: (w := widget(q, "TextField", label)) and w.get("focused"))
    q.call("ui.type", {"text": text})


class Program:
    def __init__(self, quire, folder, pdf):
        for sub in ("home", "config", "data", "local", "run"):
            os.makedirs(os.path.join(folder, sub), mode=0o700, exist_ok=True)
        self.control_file = os.path.join(folder, "run", "cf")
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


def protect(q, program, pdf, out_dir):
    q.call("ui.command", {"id": "protect.password"})
    if not check(wait_until("the dialog opens", 20, lambda: q.call("ui.state")["dialog"] == "Protect"),
                 "\"protect.password\" opens the dialog \"Protect\""):
        return
    type_into(q, "Type Password", PASSWORD)
    type_into(q, "Re-type Password", PASSWORD)
    check(wait_until("the strength line shows", 10, lambda: widget(q, "Label", "Strength: Strong")),
          "the strength line reads \"Strength: Strong\"")
    for label in ("Type Password", "Re-type Password"):
        w = widget(q, "TextField", label)
        if check(w is not None, f"the field \"{label}\" is listed"):
            check(not w.get("value"), f"the field \"{label}\" shows no value to ui.inspect")
    check(PASSWORD not in everything(q), "no ui.inspect reply holds the password")
    time.sleep(0.3)
    q.screenshot(os.path.join(out_dir, "protect-typed.png"))
    apply = widget(q, "Button", "Apply")
    check(apply is not None and not apply.get("disabled"), "Apply is enabled")
    q.call("ui.click", {"label": "Apply"})
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Apply closes the dialog")
    check(q.call("ui.state")["notice"] == "Password protection will be applied when you save",
          "Apply tells that the protection is applied on saving")
    q.screenshot(os.path.join(out_dir, "protect-applied.png"))

    before = os.stat(pdf).st_mtime_ns
    window = program.window()
    xdotool("windowfocus", "--sync", window)
    xdotool("key", "--window", window, "--delay", "50", "ctrl+s")
    check(wait_until("the file is written", 30, lambda: os.stat(pdf).st_mtime_ns != before
                     and not q.call("ui.state")["documents"][0]["dirty"]),
          "Ctrl+S writes box.pdf")
    check(qpdf("--requires-password", pdf).returncode == 0, "qpdf finds box.pdf needs a password")
    shown = qpdf("--show-encryption", "--password=" + PASSWORD, pdf).stdout
    check("R = 6" in shown and "AESv3" in shown, f"box.pdf is encrypted with R = 6 and AESv3 ({shown!r})")
    check(qpdf("--check", "--password=" + PASSWORD, pdf).returncode == 0,
          "qpdf --check passes with the password")


def password_in_files(folder):
    """The files under `folder` whose bytes hold the password."""
    needle = PASSWORD.encode()
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as f:
                    if needle in f.read():
                        found.append(path)
            except OSError:
                pass
    return found


def main():
    if shutil.which("xdotool") is None or shutil.which("qpdf") is None:
        print("xdotool or qpdf is not installed: skipped")
        return 77
    quire, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="quire-protect-")
    try:
        folder = os.path.join(work, "run")
        os.makedirs(folder, mode=0o700)
        pdf = os.path.join(folder, "box.pdf")
        with open(pdf, "wb") as f:
            f.write(box_pdf())
        program = Program(quire, folder, pdf)
        q = program.client()
        try:
            if q is not None:
                wait_until("box.pdf is open", 60, lambda: q.call("ui.state")["documents"])
                protect(q, program, pdf, out_dir)
        finally:
            program.finish(q)
        leaked = password_in_files(folder)
        check(not leaked, f"no file the program wrote holds the password ({leaked})")
        if failures:
            with open(os.path.join(folder, "stderr.txt"), "rb") as f:
                sys.stderr.write(f.read().decode("utf-8", "replace")[-3000:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("failures:", len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
