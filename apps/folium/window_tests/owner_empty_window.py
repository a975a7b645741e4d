#!/usr/bin/env python3
"""An AES-256 file whose owner password is empty opens without asking, in the real window.

owner_empty_window.py QUIRE OUT_DIR

qpdf protects a one-page "Aberto" with the open password "secretU" and an empty owner
password (`qpdf --encrypt secretU "" 256 --allow-insecure`), which qpdf and pdfinfo open with
no password. `quire --control cf --language pt-br protegido.pdf` opens it as they do: no
password prompt, the tab is open and its page is drawn (owner-empty.png). pdfinfo, the outside
judge, opens the same file without a password too. Exits 0 when every check holds, 77
without qpdf.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def protected_pdf():
    """The page protected by qpdf with an empty owner password."""
    with tempfile.TemporaryDirectory() as folder:
        source, target = os.path.join(folder, "plain.pdf"), os.path.join(folder, "protected.pdf")
        with open(source, "wb") as f:
            f.write(qw.text_page_pdf(b"Aberto"))
        subprocess.run(["qpdf", "--encrypt", "secretU", "", "256", "--allow-insecure", "--",
                        source, target], check=True)
        if not qw.missing("pdfinfo"):
            said = subprocess.run(["pdfinfo", target], capture_output=True, text=True, timeout=60)
            encrypted = [l for l in said.stdout.splitlines() if l.startswith("Encrypted:")]
            check(said.returncode == 0 and encrypted and encrypted[0].split()[1] == "yes",
                  f"pdfinfo opens it without a password: {said.stdout}{said.stderr}")
        with open(target, "rb") as f:
            return f.read()


def opened_or_asked(q):
    state = q.call("ui.state")
    return state if state["documents"] or state.get("password_prompt") else None


def body(out_dir):
    def run(q, window):
        state = wait_until("the file opens or a password is asked for", 60, lambda: opened_or_asked(q))
        if not check(state, "the window answers the open"):
            return
        check(not state.get("password_prompt"), "no password is asked for")
        check(len(state["documents"]) == 1 and state["documents"][0]["name"] == "protegido.pdf",
              f"the tab is open: {state['documents']}")
        qw.rendered(q)
        active = q.call("ui.state")["active"]
        check(active and active["pages_on_screen"], f"its page is drawn: {active}")
        qw.steady_shot(q, out_dir, "owner-empty.png")
        check(q.call("ui.quit")["quitting"] in (True, False), "ui.quit answers")
    return run


def main():
    if qw.missing("qpdf"):
        return 77
    quire, out_dir = qw.arguments()
    window = qw.session(quire, {"protegido.pdf": protected_pdf()}, body(out_dir),
                        args=("--language", "pt-br"))
    print("failures:", len(qw.failures))
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
