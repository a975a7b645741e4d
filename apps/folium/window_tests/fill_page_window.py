#!/usr/bin/env python3
"""Fill & Sign marks placed on the page of the real window with their tools.

fill_page_window.py QUIRE OUT_DIR

Starts quire on an empty box.pdf (612 x 792). "sign.fill.text" chooses the text tool (ui.state's
quick_tool reads fill-text); a click of the real pointer on the page at (100, 700) opens the
text box "Type text" with the keyboard in it; "Hello Fill" is typed and a click at (100, 500)
ends it, placing the text. "Checkmark" picked with the pointer from the quick bar's Fill & Sign
menu and a click at (300, 600) place a check mark,
"sign.fill.date" and a click at (300, 400) today's date; a text box opened at (450, 680), typed
into and closed with Escape leaves nothing. Ctrl+S writes the file. qpdf --check
passes; qpdf --json lists two FreeText marks (the text "Hello Fill" and the date) and the Stamp
FLCheck with its appearance, all with FLFillSign;
pdftotext reads "Hello Fill" and the date; mutool draw shows the check mark's dark strokes
around (300, 600). Screenshots fill-page-typing.png and fill-page-placed.png go to OUT_DIR.
Exits 0 when every check holds, 77 when xdotool, qpdf, pdftotext or mutool is missing.
"""

import datetime
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, first_page, page_mapper, wait_until, widget  # noqa: E402

TEXT = "Hello Fill"
DROPPED = "Dropped words"


def tool_is(q, name):
    return wait_until(f"the tool is {name}", 10, lambda: q.call("ui.state").get("quick_tool") == name)


def choose(q, command, name):
    qw.run_command(q, command)
    return check(tool_is(q, name), f"{command} chooses {name}")


def from_quick_bar(q, window, label, name):
    """The tool `label` picked with the real pointer from the quick bar's Fill & Sign menu."""
    fill = widget(q, "Button", "Fill & Sign")
    if not check(fill is not None, "the quick bar's Fill & Sign button is listed"):
        return False
    qw.click_at(window, fill)
    row = wait_until(f"the menu lists {label}", 10, lambda: widget(q, "Button", label))
    if not check(row, f"the quick bar's Fill & Sign menu lists {label}"):
        return False
    qw.click_at(window, row)
    return check(tool_is(q, name), f"{label} in the quick bar's menu chooses {name}")


def place_marks(q, window, out_dir):
    x = qw.focused(window)
    if not qw.drawn_page(q):
        return
    sx, sy = page_mapper(first_page(q))
    if not choose(q, "sign.fill.text", "fill-text"):
        return
    qw.press_at(x, sx(100), sy(700))
    box = wait_until("the text box opens with the keyboard", 10,
                     lambda: qw.keyboard_in(q, "Type text"))
    if not check(box, "a click with the text tool opens the focused box \"Type text\""):
        return
    check(abs(box["rect"][0] - sx(100)) < 4, f"the box stands at the click ({box['rect']}, {sx(100)})")
    q.call("ui.type", {"text": TEXT})
    check(wait_until("the text is typed", 10,
                     lambda: (w := widget(q, "TextField", "Type text")) and w.get("value") == TEXT),
          "the text is typed into the box")
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "fill-page-typing.png"))
    qw.press_at(x, sx(100), sy(500))
    check(wait_until("the text is placed", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "a click elsewhere places the typed text")
    if from_quick_bar(q, window, "Checkmark", "fill-check"):
        qw.press_at(x, sx(300), sy(600))
    if choose(q, "sign.fill.date", "fill-date"):
        qw.press_at(x, sx(300), sy(400))
    # Escape in a box drops what it holds, though the box then loses the keyboard.
    if choose(q, "sign.fill.text", "fill-text"):
        qw.press_at(x, sx(450), sy(680))
        if check(wait_until("a box opens", 10, lambda: qw.keyboard_in(q, "Type text")),
                 "a second box opens"):
            q.call("ui.type", {"text": DROPPED})
            wait_until("the text is typed", 10,
                       lambda: (w := widget(q, "TextField", "Type text")) and w.get("value") == DROPPED)
            qw.xdotool("key", "--window", x, "Escape")
            check(wait_until("the box closes", 10, lambda: widget(q, "TextField", "Type text") is None),
                  "Escape closes the box")
    qw.rendered_shot(q, out_dir, "fill-page-placed.png")
    qw.ctrl_s(q, x, window.path("box.pdf"))


def dark_share(png, rect, scale):
    with open(png, "rb") as f:
        width, height, rows = qw.png_pixels(f.read())
    x0, x1 = int(rect[0] * scale), int(rect[2] * scale)
    y0, y1 = int((792 - rect[3]) * scale), int((792 - rect[1]) * scale)
    inside = [row[4 * x0: 4 * x1] for row in rows[y0:y1]]
    pixels = [p for row in inside for p in zip(row[0::4], row[1::4], row[2::4], row[3::4])]
    dark = sum(1 for p in pixels if p[3] > 128 and max(p[:3]) < 100)
    return dark / max(len(pixels), 1)


def judge(saved, out_dir):
    qw.qpdf_checked(saved)
    found = qw.qpdf_annotations(saved)
    marks = [a for a in found if a.get("/FLFillSign") is True]
    check(len(marks) == len(found) and len(found) >= 3,
          f"every annotation is a Fill & Sign mark ({len(marks)} of {len(found)})")
    texts = [a for a in marks if a.get("/Subtype") == "/FreeText"]
    check(any(TEXT in str(a.get("/Contents", "")) for a in texts),
          f"a FreeText holds {TEXT!r}: {[a.get('/Contents') for a in texts]}")
    checks = [a for a in marks if a.get("/Subtype") == "/Stamp" and a.get("/Name") == "/FLCheck"]
    rect = checks[0].get("/Rect") if checks else None
    check(rect is not None and "/AP" in checks[0],
          f"a Stamp named FLCheck with its appearance holds the check mark: "
          f"{[(a.get('/Subtype'), a.get('/Name')) for a in found]}")
    if rect:
        cx, cy = (rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2
        check(abs(cx - 300) < 4 and abs(cy - 600) < 4 and abs(rect[2] - rect[0] - 12) < 0.5,
              f"the check mark is 12 points wide around the click ({rect})")
    shown = subprocess.run(["pdftotext", "-layout", saved, "-"], capture_output=True, text=True, timeout=60)
    check(TEXT in shown.stdout, f"pdftotext reads the typed text: {shown.stdout!r}")
    check(DROPPED not in shown.stdout and len(texts) == 2,
          f"the text Escape dropped is nowhere: {[a.get('/Contents') for a in texts]}")
    years = {str(datetime.date.today().year), str(datetime.date.today().year % 100)}
    check(any(y in shown.stdout for y in years), f"pdftotext reads today's date: {shown.stdout!r}")
    png = os.path.join(out_dir, "fill-page-drawn.png")
    drawn = subprocess.run(["mutool", "draw", "-q", "-r", "144", "-c", "rgba", "-o", png, saved, "1"],
                           capture_output=True, timeout=60)
    if check(drawn.returncode == 0 and os.path.exists(png), f"mutool draws the page {drawn.stderr}") and rect:
        share = dark_share(png, rect, 2)
        check(0.03 < share < 0.6, f"mutool draw shows the check mark's strokes: {share:.2f} of its box")
        empty = dark_share(png, [rect[0] + 60, rect[1], rect[2] + 60, rect[3]], 2)
        check(empty < 0.01, f"and nothing beside it: {empty:.2f}")


def main():
    _, out_dir = qw.arguments()
    return qw.one_document("box.pdf", qw.box_pdf(b""), place_marks, tools=("xdotool", "qpdf", "pdftotext", "mutool"),
                           after=lambda w: judge(w.path("box.pdf"), out_dir), prefix="quire-window-fill-page-")


if __name__ == "__main__":
    sys.exit(main())
