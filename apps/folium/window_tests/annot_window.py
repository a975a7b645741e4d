#!/usr/bin/env python3
"""Comments that arrive without an appearance, drawn in the real window.

annot_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en comments.pdf`: one letter page whose three comments
carry no /AP: a Square with a red border and a blue fill (/IC), an "Approved" stamp and a
yellow note. The program draws the missing appearances itself, so the screenshot of each
comment's rectangle (OUT_DIR/annot-<name>.png, the whole view in OUT_DIR/annot-page.png)
shows the Square's blue fill inside its red border, the stamp's pale green ground with its
dark green frame and lettering, and the note's yellow icon, while the page around them stays
white. Exits 0 when every check holds.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check  # noqa: E402

# The comments' rectangles in page space, near the page's top so that they are on screen
# when the page fits the view's width.
SQUARE = (60, 600, 260, 740)
STAMP = (300, 680, 450, 720)
NOTE = (500, 700, 520, 720)
BLANK = (300, 560, 450, 640)


def comments_pdf():
    def rect(r):
        return b"/Rect [%d %d %d %d]" % r
    return qw.one_page_pdf(
        b"<< /Type /Annot /Subtype /Square " + rect(SQUARE) +
        b" /C [1 0 0] /IC [0 0 1] /BS << /W 4 >> /T (Ana) /Contents (A blue box) >>",
        b"<< /Type /Annot /Subtype /Stamp " + rect(STAMP) +
        b" /Name /Approved /FLStamp true /T (Ana) >>",
        b"<< /Type /Annot /Subtype /Text " + rect(NOTE) +
        b" /Name /Comment /C [1 0.82 0] /T (Ana) /Contents (A note) >>",
        page=b"/Annots [4 0 R 5 0 R 6 0 R]")


def near(pixel, colour, tolerance=40):
    return all(abs(pixel[i] - colour[i]) <= tolerance for i in range(3))


def share(rows, colour, tolerance=40):
    """The fraction of the pixels of `rows` within `tolerance` of `colour`."""
    total = hits = 0
    for row in rows:
        for x in range(0, len(row), 4):
            total += 1
            hits += near(row[x : x + 3], colour, tolerance)
    return hits / total if total else 0.0


BLUE = (0, 0, 255)
RED = (255, 0, 0)
PALE_GREEN = (228, 241, 228)
DARK_GREEN = (33, 140, 33)
YELLOW = (255, 209, 0)
WHITE = (255, 255, 255)


def run(out_dir):
    def body(quire, window):
        if not qw.wait_documents(quire, "comments.pdf is open"):
            quire.call("ui.quit")
            return

        def placed():
            a = quire.call("ui.state")["active"]
            return a if a["pages_on_screen"] else None
        active = qw.wait_until("the page is on screen", 30, placed)
        if not active:
            quire.call("ui.quit")
            return
        x0, y0, x1, y1 = active["pages_on_screen"][0]["rect"]
        sx, sy = (x1 - x0) / 612, (y1 - y0) / 792

        def region(r, inset=0.0):
            """The window rectangle of page rectangle `r`, `inset` points in on each side."""
            left, bottom, right, top = r
            return [x0 + (left + inset) * sx, y0 + (792 - top + inset) * sy,
                    x0 + (right - inset) * sx, y0 + (792 - bottom - inset) * sy]

        def pixels(r, inset=0.0, name=None):
            data, _, _ = quire.screenshot(
                os.path.join(out_dir, f"annot-{name}.png") if name else None, region(r, inset))
            return qw.png_pixels(data)[2]

        # The pages arrive a moment after the tab: wait for the Square's blue to be drawn.
        inside = qw.wait_until(
            "the Square's blue fill is drawn", 60,
            lambda: (lambda rows: rows if share(rows, BLUE) > 0.9 else None)(
                pixels(SQUARE, 10)))
        quire.screenshot(os.path.join(out_dir, "annot-page.png"), active["viewport"])
        if not inside:
            quire.call("ui.quit")
            return

        square = pixels(SQUARE, name="square")
        edge = [row[: 4 * max(1, int(3 * sx))] for row in square[len(square) // 4 : -len(square) // 4]]
        check(share(edge, RED) > 0.5, f"the Square's border is red: {share(edge, RED):.2f}")
        check(share(square, BLUE) > 0.7, f"the Square is filled blue: {share(square, BLUE):.2f}")

        stamp = pixels(STAMP, name="stamp")
        pale, dark = share(stamp, PALE_GREEN, 16), share(stamp, DARK_GREEN, 50)
        check(pale > 0.4, f"the stamp's ground is pale green: {pale:.2f}")
        check(dark > 0.05, f"the stamp's frame and lettering are dark green: {dark:.2f}")
        check(share(stamp, WHITE, 6) < 0.3, f"the stamp is not blank: {share(stamp, WHITE, 6):.2f}")

        note = pixels(NOTE, name="note")
        check(share(note, YELLOW) > 0.3, f"the note's icon is yellow: {share(note, YELLOW):.2f}")

        blank = pixels(BLANK)
        check(share(blank, WHITE, 6) > 0.99, f"the page around them is white: {share(blank, WHITE, 6):.2f}")

        # Nothing was written for the display: the document is as it was opened.
        state = quire.call("ui.state")
        check(not state["documents"][0]["dirty"], "drawing the comments leaves the file clean")
        quire.call("ui.quit")

    return qw.session(qw_exe, {"comments.pdf": comments_pdf()}, body)


if __name__ == "__main__":
    qw_exe, out = qw.arguments()
    sys.exit(qw.outcome(run(out).work))
