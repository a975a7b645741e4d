#!/usr/bin/env python3
"""The keyboard and the pointer as a hand uses them, in the real window under X.

keys_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en text.pdf` (three pages, a line of text at the top
of each) under the display it is given and sends real X input with xdotool:
- a click on a button leaves no keyboard focus behind: Down then scrolls the document,
  and no widget reports the focus;
- a tap of Space pages down;
- Ctrl+Shift+= (Ctrl++ on a US keyboard) zooms in and does not turn the view;
- a drag across the text whose whole path is sent at once selects it: the selection's bar
  offers Copy.
Screenshots are kept in OUT_DIR as keys-*.png. Exits 0 when every check holds, 77 without
xdotool.
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until
TEXT = b"The quick brown fox jumps over the lazy dog"


def text_pdf():
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"]
    for i in range(3):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 9 0 R >> >> >>" % (6 + i))
    for i in range(3):
        content = b"BT /F1 24 Tf 72 700 Td (%s) Tj ET" % TEXT
        objects.append(qw.stream(content))
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    return qw.pdf_file(objects)


def first_page(q):
    pages = q.call("ui.state")["active"]["pages_on_screen"]
    return pages[0] if pages else None


def steps(q, window, out_dir):
    shot = lambda name: q.screenshot(os.path.join(out_dir, f"keys-{name}.png"))
    wait_until("the first page is drawn", 30, lambda: first_page(q))
    time.sleep(1.0)

    # A click on a button, then Down: the document scrolls and nothing holds the focus.
    buttons = [w for w in q.call("ui.inspect", {"role": "Button"})["widgets"]
               if w["rect"][2] > w["rect"][0] and (w.get("label") or "").lower().startswith("select")]
    check(buttons, "the selection tool's button is listed")
    if buttons:
        x0, y0, x1, y1 = buttons[0]["rect"]
        qw.xdotool("mousemove", "--window", window, str(int((x0 + x1) / 2)), str(int((y0 + y1) / 2)))
        qw.xdotool("click", "--window", window, "1")
        time.sleep(0.5)
    focused = q.call("ui.inspect", {"focused": True})["count"]
    check(focused == 0, f"after a click on a button no widget holds the focus: {focused}")
    before = first_page(q)
    qw.xdotool("key", "--window", window, "Down")
    moved = wait_until("Down scrolls the document after the click", 10,
                       lambda: (p := first_page(q)) and p["rect"][1] < before["rect"][1] - 20 and p)
    shot("down")

    # A tap of Space pages down.
    if moved:
        qw.xdotool("key", "--window", window, "space")
        wait_until("Space pages down", 10,
                   lambda: (p := first_page(q)) and (p["page"] != moved["page"] or
                                                      p["rect"][1] < moved["rect"][1] - 200))
        shot("space")

    # Ctrl+Shift+= zooms in without turning the view.
    q.call("ui.set", {"key": "page", "value": "1"})
    time.sleep(0.5)
    zoom = q.call("ui.state")["active"]["zoom_percent"]
    qw.xdotool("key", "--window", window, "ctrl+shift+equal")
    zoomed = wait_until("Ctrl+Shift+= zooms in", 10,
                        lambda: q.call("ui.state")["active"]["zoom_percent"] > zoom)
    page = first_page(q)
    if page:
        x0, y0, x1, y1 = page["rect"]
        check((x1 - x0) < (y1 - y0), f"the view is not turned: {page['rect']}")
    shot("zoomed")
    if zoomed:
        qw.xdotool("key", "--window", window, "ctrl+minus")
        wait_until("Ctrl+- zooms back", 10, lambda: q.call("ui.state")["active"]["zoom_percent"] <= zoom)

    # A drag across the line whose whole path arrives at once selects the text.
    q.call("ui.set", {"key": "page", "value": "1"})
    time.sleep(1.0)
    page = first_page(q)
    if check(page, "page 1 is on screen"):
        x0, y0, x1, y1 = page["rect"]
        sx = lambda px: int(x0 + px / 612 * (x1 - x0))
        sy = lambda py: int(y0 + (792 - py) / 792 * (y1 - y0))
        qw.xdotool("mousemove", "--window", window, str(sx(70)), str(sy(708)))
        time.sleep(0.3)
        qw.xdotool("mousedown", "--window", window, "1", "mousemove", "--window", window,
                str(sx(400)), str(sy(708)), "mouseup", "--window", window, "1")
        copy = wait_until("the dragged text is selected", 10,
                          lambda: [w for w in q.call("ui.inspect", {"query": "Copy"})["widgets"]
                                   if w["role"] == "Button"])
        check(copy, "the selection's bar offers Copy after a fast drag")
        shot("selected")


def main():
    if not shutil.which("xdotool"):
        return 77
    quire, out_dir = qw.arguments()

    def body(q, window):
        if qw.wait_documents(q, "text.pdf is open"):
            found = qw.x_window(window.program)
            qw.xdotool("windowfocus", "--sync", found)
            steps(q, found, out_dir)
        q.call("ui.quit")

    window = qw.session(quire, {"text.pdf": text_pdf()}, body)
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
