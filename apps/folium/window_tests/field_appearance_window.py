#!/usr/bin/env python3
"""Form fields that come without appearance streams are drawn in the real window as mutool
draws them.

field_appearance_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en fields.pdf`: a text field Name holding "Hello" with
a red three-point border and a yellow background in /MK, no /AP, and /NeedAppearances true.
mutool draws the page at 72 dpi; where its row through the middle of the field first turns
red, the window's screenshot of the field (field.png in OUT_DIR) turns red too (within two
points), the inside is yellow and the value's dark letters show. The document is not marked
changed, and after the quit the file holds the bytes it was opened with. Exits 0 when every
check holds, 77 when mutool is missing.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

FIELD = (100, 600, 400, 660)  # left, bottom, right, top in points
MIDDLE = (FIELD[1] + FIELD[3]) / 2
MARGIN = 10


def fields_pdf():
    return qw.one_page_pdf(
        b"<< /T (Name) /FT /Tx /V (Hello) /Subtype /Widget /F 4 /Rect [%d %d %d %d]"
        b" /MK << /BC [1 0 0] /BG [1 1 0] >> /BS << /W 3 >> /DA (/Helv 18 Tf 0 g) >>" % FIELD,
        catalog=b"/AcroForm << /Fields [4 0 R] /NeedAppearances true /DA (/Helv 0 Tf 0 g) >>",
        page=b"/Annots [4 0 R]")


def red(p):
    return p[0] > 190 and p[1] < 90 and p[2] < 90


def yellow(p):
    return p[0] > 190 and p[1] > 190 and p[2] < 90


def dark(p):
    return p[0] < 90 and p[1] < 90 and p[2] < 90


def row_pixels(rows, y):
    row = rows[y]
    return [row[i:i + 4] for i in range(0, len(row), 4)]


def first(pixels, test):
    return next((i for i, p in enumerate(pixels) if test(p)), None)


def mutool_border_x(path, work):
    """The point at which mutool's row through the field's middle first turns red."""
    png = os.path.join(work, "mutool.png")
    drawn = subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "rgba", "-o", png, path],
                           capture_output=True, text=True, timeout=60)
    if not check(drawn.returncode == 0, f"mutool draws the page: {drawn.stderr}"):
        return None
    _, height, rows = qw.png_pixels(open(png, "rb").read())
    pixels = row_pixels(rows, int(height - MIDDLE))
    x = first(pixels, red)
    check(x is not None and yellow(pixels[x + 6]), f"mutool draws the red border and yellow inside at {x}")
    return x


def shown(q, window, out_dir, work):
    expected = mutool_border_x(window.path("fields.pdf"), work)
    active = wait_until("the page is on screen", 30,
                        lambda: (lambda a: a if a and a["pages_on_screen"] else None)(q.call("ui.state")["active"]))
    if not active or expected is None:
        return
    x0, y0, x1, y1 = active["pages_on_screen"][0]["rect"]
    sx, sy = (x1 - x0) / 612, (y1 - y0) / 792
    region = [x0 + (FIELD[0] - MARGIN) * sx, y0 + (792 - FIELD[3] - MARGIN) * sy,
              x0 + (FIELD[2] + MARGIN) * sx, y0 + (792 - FIELD[1] + MARGIN) * sy]

    def field_pixels(path=None):
        return qw.png_pixels(q.screenshot(path, region)[0])

    def inside_is_yellow():
        width, height, rows = field_pixels()
        pixels = row_pixels(rows, height // 2)
        return rows if sum(1 for p in pixels if yellow(p)) > width // 2 else None

    if not check(wait_until("the field's background is drawn", 60, inside_is_yellow),
                 "the field's yellow background shows"):
        field_pixels(os.path.join(out_dir, "field.png"))
        return
    width, height, rows = field_pixels(os.path.join(out_dir, "field.png"))
    middle = row_pixels(rows, height // 2)
    at = first(middle, red)
    if check(at is not None, "the field's red border shows"):
        points = FIELD[0] - MARGIN + at / (width / (FIELD[2] - FIELD[0] + 2 * MARGIN))
        check(abs(points - expected) <= 2,
              f"the border shows where mutool draws it: {points:.1f} against {expected}")
    letters = sum(1 for r in range(height) for p in row_pixels(rows, r) if dark(p))
    check(letters > 20, f"the value's letters show: {letters} dark pixels")
    check(not q.call("ui.state")["documents"][0]["dirty"], "drawing the field changes nothing")


def main():
    pdf = fields_pdf()

    def left_as_it_was(window):
        check(open(window.path("fields.pdf"), "rb").read() == pdf, "the file is left as it was")
    return qw.one_document("fields.pdf", pdf, lambda q, w, out_dir: shown(q, w, out_dir, w.work), tools=("mutool",),
                           after=left_as_it_was, prefix="quire-field-appearance-")


if __name__ == "__main__":
    sys.exit(main())
