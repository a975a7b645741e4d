#!/usr/bin/env python3
"""A paragraph, a picture and an added text box selected together and moved in the real window.

objects_window.py QUIRE OUT_DIR

Starts quire on objects.pdf: one page in four content streams, the paragraph "Hello" in
24-point Helvetica at (72, 720), a red picture (250, 660)-(350, 700), a text box this program
added over (400, 600)-(500, 650) that draws a blue rectangle, and a green square
(50, 500)-(100, 550) that is no selectable object. The command "edit.edit_text" chooses the
tool; a marquee from empty space over the top of the page selects the three objects
(screenshot objects-selected.png, the tool panel counting them); a drag on the picture moves
all three 100 px to the right in one edit (screenshot objects-moved.png). Ctrl+S writes
objects.pdf, which qpdf checks; `pdftotext -bbox` finds "Hello" moved by the offset; mutool
draws the picture and the box moved by the same offset and nothing where they were; `qpdf
--json` shows the green square's stream still under its object number. Exits 0 when every
check holds, 77 when xdotool, qpdf, mutool or pdftotext is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

GREEN_STREAM = 7


def objects_pdf():
    return qw.one_page_pdf(
        qw.stream(b"BT /F1 24 Tf 72 720 Td (Hello) Tj ET"),
        qw.stream(b"q 100 0 0 40 250 660 cm /Im0 Do Q"),
        qw.ADDED_BOX,
        qw.stream(b"0 0.8 0 rg 50 500 50 50 re f"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        qw.rgb_picture(b"FF0000"),
        page=b"/Contents [4 0 R 5 0 R 6 0 R 7 0 R] "
             b"/Resources << /Font << /F1 8 0 R >> /XObject << /Im0 9 0 R >> >>")


moved = {}


@qw.on_page()
def move_group(q, window, out_dir, page, x, sx, sy):
    qw.run_command(q, "edit.edit_text")
    qw.drag(q, x, (sx(30), sy(770)), (sx(530), sy(585)))
    check(wait_until("the count shows", 10, lambda: qw.widget(q, "Label", "3 objects selected")),
          "the marquee selects the paragraph, the picture and the added box")
    q.screenshot(os.path.join(out_dir, "objects-selected.png"))
    qw.drag(q, x, (sx(300), sy(680)), (sx(300) + 100, sy(680)))
    check(wait_until("the move is applied", 20, lambda: qw.undo_steps(q) == 1), "the drag moves the group in one edit")
    x0, _, x1, _ = page["rect"]
    moved["dx"] = 100 * 612 / (x1 - x0)
    qw.rendered_shot(q, out_dir, "objects-moved.png")


def saved(q, window, _out_dir):
    pdf = qw.saved_by_ctrl_s(q, window, "objects.pdf")
    if not pdf:
        return
    objects = qw.qpdf_objects(pdf)
    page = next((o for o in objects.values() if o.get("/Type") == "/Page"), {})
    contents = page.get("/Contents", [])
    check(f"{GREEN_STREAM} 0 R" in contents, f"the unchanged stream keeps its object ({contents})")
    check(len(contents) == 4 and contents[:3] != ["4 0 R", "5 0 R", "6 0 R"],
          f"the moved streams are written anew ({contents})")
    dx = moved.get("dx", 0)
    words = qw.bbox_words(pdf)
    found = next((w for w in words if w[0] == "Hello"), None)
    check(found and abs(found[1] - (72 + dx)) < 1.5,
          f"pdftotext finds Hello moved by {dx:.1f} ({found[1] if found else words[:20]})")
    pixel = qw.rgb_drawing(pdf, "objects.pdf")
    if not pixel:
        return
    d = int(round(dx))
    qw.colours_hold(pixel, (("the picture at its new place", (340 + d, 792 - 680), (255, 0, 0)),
                            ("nothing where the picture began", (255, 792 - 680), (255, 255, 255)),
                            ("the box at its new place", (490 + d, 792 - 625), (0, 0, 255)),
                            ("nothing where the box began", (405, 792 - 625), (255, 255, 255)),
                            ("the green square where it was", (75, 792 - 525), (0, 204, 0))))


def main():
    return qw.one_document("objects.pdf", objects_pdf(), move_group, saved,
                           tools=("xdotool", "qpdf", "mutool", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
