#!/usr/bin/env python3
"""The comment tools on the page in the real window, as a user makes comments.

comment_tools_window.py QUIRE OUT_DIR

First run: `quire --control cf --language en box.pdf` with USER=quire-tester. The command
palette opens with "Draw a rectangle"; Enter chooses the tool, the quick bar's drawing
button shows "Rectangle" selected, and a drag with the real pointer across the page makes
a red rectangle comment; Ctrl+S writes box.pdf. Second run: the same file with
`--quick note`: a click on the page opens the composer "Sticky note", typed text and
Ctrl+Enter post the note, Ctrl+S saves. qpdf --check passes on the file; qpdf --json
finds a Square with C [0.89 0.13 0.13] and an appearance stream, and a Text whose
Contents is the typed text with its Popup, both with T the USER name; mutool draw shows
the red frame where the drag went. Screenshots: comments-rectangle.png, comments-composer.png
and comments-note.png in OUT_DIR. Exits 0 when every check holds, 77 when xdotool or qpdf
is missing.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, first_page, page_mapper, wait_until, widget  # noqa: E402

USER = "quire-tester"
NOTE = "Check this total"


def save(q, window, x):
    return qw.ctrl_s(q, x, window.path("box.pdf"))


def draw_rectangle(q, window, out_dir):
    x = qw.focused(window)
    page = qw.drawn_page(q)
    if not page:
        return
    qw.from_palette(q, x, "Draw a rectangle")
    check(wait_until("the tool is chosen", 10,
                     lambda: q.call("ui.state").get("quick_tool") == "square"
                     or (widget(q, "Button", "Rectangle") or {}).get("selected")),
          "Enter in the palette chooses the rectangle tool")
    sx, sy = page_mapper(first_page(q))
    qw.xdotool("mousemove", "--window", x, str(sx(150)), str(sy(650)))
    qw.frames(q)
    qw.xdotool("mousedown", "--window", x, "1")
    # A frame for each step, so that the window sees the pointer travel.
    for i in range(1, 9):
        ux, uy = 150 + 300 * i / 8, 650 - 200 * i / 8
        qw.xdotool("mousemove", "--window", x, str(sx(ux)), str(sy(uy)))
        qw.frames(q, 1)
    qw.xdotool("mouseup", "--window", x, "1")
    check(wait_until("the rectangle is added", 20,
                     lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "the drag adds a comment (the document is changed)")
    qw.steady(q)
    page = first_page(q)
    q.screenshot(os.path.join(out_dir, "comments-rectangle.png"), region=page["rect"])
    save(q, window, x)


@qw.on_page()
def type_note(q, window, out_dir, _page, x, sx, sy):
    if not qw.composer_opens(q, x, (sx(80), sy(300))):
        return
    check(wait_until("the text box takes the keyboard", 10,
                     lambda: (widget(q, "TextField", "Add a comment") or {}).get("focused")),
          "the composer's text box \"Add a comment\" has the keyboard")
    post = widget(q, "Button", "Post")
    check(post is not None and post.get("enabled") is False, "Post is disabled while the note is empty")
    qw.xdotool("type", "--window", x, "--delay", "40", NOTE)
    check(wait_until("the text arrives", 10,
                     lambda: (widget(q, "TextField", "Add a comment") or {}).get("value") == NOTE),
          "the typed text is in the composer")
    qw.steady(q)
    state = q.call("ui.state")
    q.screenshot(os.path.join(out_dir, "comments-composer.png"))
    qw.xdotool("key", "--window", x, "ctrl+Return")
    check(wait_until("the note is posted", 10,
                     lambda: not q.call("ui.state")["active"]["comment_composer_open"]
                     and q.call("ui.state")["documents"][0]["dirty"]),
          "Ctrl+Enter posts the note")
    qw.steady(q)
    q.screenshot(os.path.join(out_dir, "comments-note.png"), region=first_page(q)["rect"])
    save(q, window, x)


def judge(window):
    """The comments both sessions saved, read by qpdf and drawn by mutool."""
    saved = window.path("box.pdf")
    qw.qpdf_checked(saved)
    found = qw.qpdf_annotations(saved)
    squares = [a for a in found if a.get("/Subtype") == "/Square"]
    texts = [a for a in found if a.get("/Subtype") == "/Text"]
    popups = [a for a in found if a.get("/Subtype") == "/Popup"]
    if check(squares, f"qpdf finds a Square ({found})"):
        sq = squares[0]
        check([round(c, 2) for c in sq.get("/C", [])] == [0.89, 0.13, 0.13],
              f"the Square's C is [0.89 0.13 0.13] ({sq.get('/C')})")
        check("/AP" in sq, "the Square has an appearance stream")
        check(sq.get("/T") == "u:" + USER or sq.get("/T") == USER, f"the Square's T is {USER} ({sq.get('/T')})")
    if check(texts, "qpdf finds a Text"):
        tx = texts[0]
        check(tx.get("/Contents") in ("u:" + NOTE, NOTE), f"the note's Contents ({tx.get('/Contents')})")
        check(tx.get("/T") in ("u:" + USER, USER), f"the note's T is {USER} ({tx.get('/T')})")
        check("/Popup" in tx and popups, "the note has its Popup")
    if shutil.which("mutool"):
        ppm = os.path.join(window.work, "drawn.ppm")
        subprocess.run(["mutool", "draw", "-r", "36", "-o", ppm, saved, "1"], capture_output=True,
                       timeout=60)
        if check(os.path.exists(ppm), "mutool draws the page"):
            with open(ppm, "rb") as f:
                data = f.read()
            # P6, width, height, 255, then RGB rows.
            parts = data.split(b"\n", 3)
            width = int(parts[1].split()[0])
            pixels = parts[3]
            # The frame's top edge at user y 650 crosses x 300: 36 dpi is half a pixel per point.
            red = 0
            for y in range(int((792 - 656) / 2), int((792 - 644) / 2) + 1):
                at = (y * width + 150) * 3
                r, g, b = pixels[at], pixels[at + 1], pixels[at + 2]
                if r > 150 and g < 140 and b < 140:
                    red += 1
            check(red > 0, "mutool draws the red frame where the drag went")


def main():
    shared = {"folder": qw.shared_folder("quire-comments-"), "extra_env": {"USER": USER}}
    return qw.documents_in_turn(
        qw.Run("box.pdf", qw.box_pdf(b""), draw_rectangle, **shared),
        qw.Run("box.pdf", qw.saved_before("box.pdf"), type_note, args=("--quick", "note"), after=judge,
               **shared),
        tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
