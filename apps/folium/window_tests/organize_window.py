#!/usr/bin/env python3
"""The page grid of organise mode in the real window, as a new user works it, judged by
qpdf and pdftotext.

organize_window.py QUIRE OUT_DIR

First starts `quire --control cf --language en --organize on six.pdf` (six pages, each its
own colour and text P1 … P6): the grid shows six cards with their pictures; the pointer
drags the card of P1 onto the right half of the fourth card, ticks the check boxes of
pages 1 and 3 and rotates them counterclockwise from the toolbar, rotates the sixth card
clockwise with its own button, clicks the second card and presses Delete, then Ctrl+S:
pdftotext reads P2, P4, P1, P5, P6 and qpdf the rotations 270, 270, 0, 0, 90.
Then starts `quire … --organize on --select 2-3 rgb.pdf` (black, red and blue pages): three
cards in one row whose pictures are those colours; Delete and Ctrl+S leave the black page.
Screenshots go to OUT_DIR as organize-six.png, organize-moved.png and organize-rgb.png.
Exits 0 when every check holds.
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until, widget = qw.check, qw.wait_until, qw.widget

COLOURS = [b"1 0 0", b"0 0.6 0", b"0 0 1", b"1 0.6 0", b"0.5 0 0.5", b"0 0.6 0.6"]


def coloured_pdf(colours, with_text):
    """One 612 x 792 page per colour, filled nearly to the edges, with its name P1 … on it."""
    n = len(colours)
    kids = b" ".join(b"%d 0 R" % (3 + i) for i in range(n))
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, n)]
    font = 3 + 2 * n
    for i in range(n):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (3 + n + i, font))
    for i, colour in enumerate(colours):
        content = colour + b" rg 20 20 572 752 re f"
        if with_text:
            content += b" 1 1 1 rg BT /F1 96 Tf 200 380 Td (P%d) Tj ET" % (i + 1)
        objects.append(qw.stream(content))
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    return qw.pdf_file(objects)


def centre(w):
    x0, y0, x1, y1 = w["rect"]
    return int((x0 + x1) / 2), int((y0 + y1) / 2)


def listed(q, role, label, seconds=15):
    return wait_until(f"the {role} \"{label}\" is listed", seconds, lambda: widget(q, role, label))


def click(q, window, role, label, x_offset=0):
    w = listed(q, role, label)
    if not w:
        return False
    x, y = centre(w)
    qw.xdotool("mousemove", "--window", window, str(x + x_offset), str(y))
    # Widgets shown on hover are listed again once the window has drawn the pointer there.
    qw.frames(q)
    w = widget(q, role, label) or w
    x, y = centre(w)
    qw.xdotool("mousemove", "--window", window, str(x + x_offset), str(y))
    qw.frames(q)
    qw.xdotool("click", "1")
    qw.frames(q)
    return True


def selected(q):
    return q.call("ui.state")["active"]["selected_pages"]


def pixel(rows, x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])


def near(colour, want, slack=60):
    return all(abs(a - b) <= slack for a, b in zip(colour, want))


def pictures_shown(q, shot, cards, wants):
    """Takes screenshots until each card's picture shows its colour (thumbnails render on
    workers); the last one stays in `shot`."""
    def probe():
        q.screenshot(shot)
        with open(shot, "rb") as f:
            _, _, rows = qw.png_pixels(f.read())
        got = []
        for w in cards:
            x0, y0, x1, y1 = w["rect"]
            # The middle of the picture: the card's centre, a little above it.
            got.append(pixel(rows, int((x0 + x1) / 2), int(y0 + (y1 - y0) * 0.3)))
        return got if all(near(g, want) for g, want in zip(got, wants)) else None
    got = wait_until("every card shows its page's picture", 40, probe)
    return got


def page_texts(path, count):
    out = []
    for page in range(1, count + 1):
        shown = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), path, "-"],
                               capture_output=True, text=True, timeout=60)
        out.append(shown.stdout.strip())
    return out


def qpdf_pages(path):
    result = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, f"qpdf --check {path}: {result.stdout}{result.stderr}")
    shown = subprocess.run(["qpdf", "--json=2", "--json-key=pages", "--json-key=qpdf", path],
                           capture_output=True, text=True, timeout=60)
    data = json.loads(shown.stdout) if shown.stdout else {}
    objects = data.get("qpdf", [{}, {}])[1] if "qpdf" in data else {}
    rotations = []
    for page in data.get("pages", []):
        body = objects.get("obj:" + page["object"], {}).get("value", {})
        rotations.append(int(body.get("/Rotate", 0)) % 360)
    return rotations


def saved(q, window):
    qw.xdotool("key", "--window", window, "--delay", "50", "ctrl+s")
    return wait_until("Ctrl+S saves", 30, lambda: not q.call("ui.state")["documents"][0]["dirty"])


def six_pages(q, win, out_dir):
    state = qw.wait_documents(q, "six.pdf is open")
    if not state:
        return
    window = qw.x_window(win.program)
    qw.xdotool("windowfocus", "--sync", window)
    check(wait_until("the tab opens in organise mode", 20,
                     lambda: q.call("ui.state")["active"]["organize"]), "--organize on shows the grid")
    cards = [listed(q, "Button", f"Page {p}") for p in range(1, 7)]
    if not all(cards):
        return
    wants = [(255, 0, 0), (0, 153, 0), (0, 0, 255), (255, 153, 0), (128, 0, 128), (0, 153, 153)]
    check(pictures_shown(q, os.path.join(out_dir, "organize-six.png"), cards, wants),
          "the six cards show their pages' colours")
    # Drag P1's card onto the right half of the fourth card: it goes after P4.
    start = centre(cards[0])
    x0, y0, x1, y1 = cards[3]["rect"]
    end = (int(x1 - (x1 - x0) * 0.2), int((y0 + y1) / 2))
    qw.drag_held(q, window, start, end, steps=15)
    qw.steady_shot(q, out_dir, "organize-drag.png")
    qw.xdotool("mouseup", "1")
    check(wait_until("the drop moves the page", 20,
                     lambda: q.call("ui.state")["documents"][0]["dirty"]), "dropping the card moves P1")
    check(wait_until("the moved page is selected", 10, lambda: selected(q) == [4]),
          f"the moved page is the selection: {selected(q)}")
    # Tick pages 1 and 3 (P2, P4) and rotate them from the toolbar.
    qw.xdotool("key", "--window", window, "Escape")
    qw.frames(q)
    click(q, window, "CheckBox", "Select page 1")
    click(q, window, "CheckBox", "Select page 3")
    check(wait_until("the check boxes select", 10, lambda: selected(q) == [1, 3]),
          f"the check boxes select pages 1 and 3: {selected(q)}")
    check(listed(q, "Label", "2 pages selected"), "the count says 2 pages selected")
    check(click(q, window, "Button", "Rotate counterclockwise"), "the toolbar rotates")
    qw.frames(q)
    # The sixth card's own button turns that page only.
    x6, y6 = centre(listed(q, "Button", "Page 6"))
    qw.xdotool("mousemove", "--window", window, str(x6), str(y6))
    qw.frames(q)
    check(click(q, window, "Button", "Rotate page 6 clockwise"), "the card's rotate button is there")
    qw.frames(q)
    # Click the second card (P4) alone and delete it with the key.
    x2, y2 = centre(listed(q, "Button", "Page 2"))
    qw.xdotool("mousemove", "--window", window, str(x2), str(y2 + 40))
    qw.frames(q)
    qw.xdotool("click", "1")
    check(wait_until("a click selects the card alone", 10, lambda: selected(q) == [2]),
          f"a click selects page 2 alone: {selected(q)}")
    qw.xdotool("key", "--window", window, "Delete")
    check(wait_until("Delete removes the page", 20,
                     lambda: q.call("ui.state")["documents"][0]["pages"] == 5), "Delete removes page 2")
    qw.steady_shot(q, out_dir, "organize-moved.png")
    saved(q, window)


def rgb_pages(q, win, out_dir):
    if not qw.wait_documents(q, "rgb.pdf is open"):
        return
    window = qw.x_window(win.program)
    qw.xdotool("windowfocus", "--sync", window)
    cards = [listed(q, "Button", f"Page {p}") for p in range(1, 4)]
    if not all(cards):
        return
    check(len({c["rect"][1] for c in cards}) == 1, "the three cards stand in one row")
    check(selected(q) == [2, 3], f"--select 2-3 selects pages 2 and 3: {selected(q)}")
    check(pictures_shown(q, os.path.join(out_dir, "organize-rgb.png"), cards,
                         [(0, 0, 0), (255, 0, 0), (0, 0, 255)]),
          "the cards show black, red and blue")
    qw.xdotool("mousemove", "--window", window, "5", "400")
    qw.xdotool("key", "--window", window, "Delete")
    check(wait_until("Delete removes the selection", 20,
                     lambda: q.call("ui.state")["documents"][0]["pages"] == 1), "Delete leaves one page")
    saved(q, window)


def six_judged(window):
    path = window.path("six.pdf")
    texts = page_texts(path, 5)
    check(texts == ["P2", "P4", "P1", "P5", "P6"], f"pdftotext reads P2 P4 P1 P5 P6: {texts}")
    rotations = qpdf_pages(path)
    check(rotations == [270, 270, 0, 0, 90], f"qpdf reads the rotations 270 270 0 0 90: {rotations}")


def rgb_judged(window):
    rgb = window.path("rgb.pdf")
    rotations = qpdf_pages(rgb)
    check(len(rotations) == 1, f"qpdf reads one page: {rotations}")
    shown = subprocess.run(["qpdf", "--json=2", "--json-key=pages", rgb], capture_output=True,
                           text=True, timeout=60)
    pages = json.loads(shown.stdout).get("pages", []) if shown.stdout else []
    if check(len(pages) == 1 and pages[0]["contents"], f"one page with contents: {pages}"):
        number = pages[0]["contents"][0].split()[0]
        data = subprocess.run(["qpdf", f"--show-object={number}", "--filtered-stream-data", rgb],
                              capture_output=True, timeout=60).stdout
        check(data.startswith(b"0 0 0 rg"), f"the black page stays: {data[:40]}")


def main():
    if qw.missing("xdotool", "qpdf", "pdftotext"):
        return 77
    work = qw.shared_folder("quire-organize-")
    return qw.documents_in_turn(
        qw.Run("six.pdf", coloured_pdf(COLOURS, True), six_pages, args=("--organize", "on"),
               folder=os.path.join(work, "six"), after=six_judged),
        qw.Run("rgb.pdf", coloured_pdf([b"0 0 0", b"1 0 0", b"0 0 1"], False), rgb_pages,
               args=("--organize", "on", "--select", "2-3"), folder=os.path.join(work, "rgb"),
               after=rgb_judged))


if __name__ == "__main__":
    sys.exit(main())
