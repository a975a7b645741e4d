#!/usr/bin/env python3
"""The inspector's Layers, Search and Attachments tabs in the real window.

inspector_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en --panel layers tabs.pdf` under the display it is
given: one page whose layers Red and Blue paint a red and a blue square, a line of text, and
an embedded text file. Over the control channel it clicks the Red row (the red square goes,
the blue one stays), runs "Advanced search…" and types a word (one result line), and clicks
"Save attachment…" in the Attachments tab; where zenity and xdotool are installed it answers
the save dialog and compares the written bytes. Screenshots are kept in OUT_DIR as
inspector-layers.png, inspector-search.png and inspector-attachments.png. Exits 0 when every
check holds.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until
HELLO = b"hello from the embedded file\n"


def tabs_pdf():
    content = (b"/OC /oc1 BDC 1 0 0 rg 100 450 150 150 re f EMC\n"
               b"/OC /oc2 BDC 0 0 1 rg 350 450 150 150 re f EMC\n"
               b"0 0 0 rg BT /F1 24 Tf 100 300 Td (The lighthouse keeper wrote a letter.) Tj ET\n")
    return qw.one_page_pdf(
        qw.stream(content),
        b"<< /Type /OCG /Name (Red) >>",
        b"<< /Type /OCG /Name (Blue) >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Type /Filespec /F (hello.txt) /EF << /F 9 0 R >> /Desc (A greeting) >>",
        qw.stream(HELLO, b"/Type /EmbeddedFile "),
        catalog=b"/OCProperties << /OCGs [5 0 R 6 0 R] /D << /ON [5 0 R 6 0 R] /Order [5 0 R 6 0 R] >> >> "
                b"/Names << /EmbeddedFiles << /Names [(hello.txt) 8 0 R] >> >>",
        page=b"/Contents 4 0 R /Resources << /Properties << /oc1 5 0 R /oc2 6 0 R >> "
             b"/Font << /F1 7 0 R >> >>")


def colours(quire, path):
    """The set of RGB colours of the whole window, screenshot kept at `path`."""
    quire.screenshot(path)
    with open(path, "rb") as f:
        _, _, rows = qw.png_pixels(f.read())
    seen = set()
    for row in rows[::4]:
        for i in range(0, len(row), 16):
            seen.add(bytes(row[i:i + 3]))
    return seen


RED, BLUE = b"\xff\x00\x00", b"\x00\x00\xff"


def run(quire, window, out_dir):
    qw.wait_documents(quire, "tabs.pdf is open")
    layers = os.path.join(out_dir, "inspector-layers.png")
    wait_until("both squares are drawn", 60, lambda: {RED, BLUE} <= colours(quire, layers))
    rows = quire.call("ui.inspect", {"role": "CheckBox", "query": "Red"})["widgets"]
    check(len(rows) == 1, f"one Red row: {rows}")
    quire.call("ui.click", {"label": "Red"})
    seen = wait_until("the red square goes", 30,
                      lambda: (lambda c: c if RED not in c else None)(colours(quire, layers)))
    check(seen is not None and BLUE in seen, "the blue square stays")

    quire.call("ui.command", {"id": "edit.advanced_search"})
    wait_until("the search field takes the keyboard", 10,
               lambda: quire.call("ui.inspect", {"focused": True, "role": "TextField"})["count"])
    quire.call("ui.type", {"text": "lighthouse"})
    found = wait_until("one result line", 30, lambda: [
        w for w in quire.call("ui.inspect", {"role": "Button", "query": "lighthouse"})["widgets"]
        if w.get("label", "").startswith("\u2026")])
    check(found is not None and len(found) == 1, f"exactly one result line: {found}")
    quire.screenshot(os.path.join(out_dir, "inspector-search.png"))

    quire.call("ui.set", {"key": "panel", "value": "attachments"})
    wait_until("the attachments panel shows", 10,
               lambda: quire.call("ui.inspect", {"query": "Save attachment\u2026"})["widgets"])
    quire.call("ui.click", {"label": "Save attachment\u2026"})
    target = window.path("saved.txt")
    if shutil.which("zenity") and shutil.which("xdotool"):
        dialog = wait_until("the save dialog shows", 30, lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "zenity"],
            capture_output=True, text=True).stdout.split())
        if dialog:
            subprocess.run(["xdotool", "windowfocus", "--sync", dialog[0]])
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"])
            subprocess.run(["xdotool", "type", "--delay", "30", target])
            subprocess.run(["xdotool", "key", "Return"])
            wait_until("the attachment is saved", 30, lambda: os.path.exists(target))
            if os.path.exists(target):
                with open(target, "rb") as f:
                    check(f.read() == HELLO, "the saved file holds the attachment's bytes")
    quire.screenshot(os.path.join(out_dir, "inspector-attachments.png"))
    quire.call("ui.quit")


def main():
    quire, out_dir = qw.arguments()
    window = qw.session(quire, {"tabs.pdf": tabs_pdf()}, lambda client, window: run(client, window, out_dir),
                        args=["--panel", "layers"])
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
