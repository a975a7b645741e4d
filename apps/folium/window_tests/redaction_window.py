#!/usr/bin/env python3
"""Redaction marks cleared, applied for good, styled and drawn in the real window.

redaction_window.py QUIRE OUT_DIR

Three sessions, as a new user works:
- marks.pdf: a page of text with two redaction marks (the first with a pop-up note), and a
  text comment. The command "redact.clear" removes both marks and the first mark's pop-up as
  one undo step, leaving the comment; Ctrl+S writes marks.pdf, whose page qpdf finds with the
  comment alone in /Annots and the page's text unchanged (redaction-cleared.png).
- apply.pdf: covered words under one red mark whose overlay text is (b)(6), and a visible
  line. "redact.apply" opens the confirmation with its singular text (redaction-apply.png),
  "Apply" applies the mark (redaction-applied.png), Ctrl+S saves; pdftotext finds no covered
  word but (b)(6) and the visible line, mutool draws pure red inside the mark, qpdf --qdf of
  the file holds no covered word and no Redact annotation, the file has one startxref and
  qpdf --check passes.
- drag.pdf: "redact.properties" (redaction-props.png), "Use overlay text" ticked and a
  custom text typed, OK; "redact.mark" and a drag on the page make a mark that qpdf --json
  reads at the dragged place (within 1 point) with that /OverlayText (redaction-dragged.png).
Exits 0 when every check holds, 77 when xdotool, qpdf, pdftotext or mutool is missing.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def marks_pdf():
    return qw.one_page_pdf(
        b"<< /Type /Annot /Subtype /Redact /Rect [72 590 200 650] /IC [0 0 0] /Popup 5 0 R >>",
        b"<< /Type /Annot /Subtype /Popup /Rect [220 590 400 650] /Parent 4 0 R >>",
        b"<< /Type /Annot /Subtype /Redact /Rect [72 400 200 460] /IC [0 0 0] >>",
        b"<< /Type /Annot /Subtype /Text /Rect [500 700 520 720] /Contents (kept) >>",
        qw.stream(b"BT /F1 48 Tf 72 600 Td (Kept words) Tj ET"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        page=b"/Annots [4 0 R 5 0 R 6 0 R 7 0 R] /Contents 8 0 R /Resources << /Font << /F1 9 0 R >> >>")


def page_of(pdf):
    objects = qw.qpdf_objects(pdf)
    pages = [o for o in objects.values() if o.get("/Type") == "/Page"]
    return pages[0] if pages else {}


def clear_marks(q, window, out_dir):
    pdf = window.path("marks.pdf")
    qw.drawn_page(q)
    steps = qw.undo_steps(q)
    qw.run_command(q, "redact.clear")
    if not check(wait_until("the marks are removed", 20, lambda: qw.undo_steps(q) == steps + 1),
                 "\"redact.clear\" is one undo step"):
        return
    notice = q.call("ui.state")["notice"]
    check(not notice or "failed" not in notice, f"the marks are removed without a failure: {notice}")
    check(q.call("ui.state")["documents"][0]["dirty"], "the document is changed")
    qw.drawn_page(q)
    q.screenshot(os.path.join(out_dir, "redaction-cleared.png"))
    if not qw.ctrl_s(q, qw.focused(window), pdf):
        return
    page = page_of(pdf)
    check(page.get("/Annots") == ["7 0 R"],
          f"only the comment is left on the page, the marks and the pop-up gone: {page.get('/Annots')}")
    check(page.get("/Contents") == "8 0 R", f"the page's text is untouched: {page.get('/Contents')}")


COVERED = b"Coveredword"


def apply_pdf():
    return qw.one_page_pdf(
        b"<< /Type /Annot /Subtype /Redact /Rect [60 580 400 640] /IC [1 0 0] /OverlayText ((b)\\(6\\)) >>",
        qw.stream(b"BT /F1 24 Tf 72 600 Td (" + COVERED + b" beneath) Tj ET\n"
                  b"BT /F1 24 Tf 72 300 Td (Visible line) Tj ET"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        page=b"/Annots [4 0 R] /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >>")


def rgb_at(path, x, y_up):
    """The colour mutool draws at the user-space point (x, y_up) of the 612 x 792 page."""
    pixel = qw.rgb_drawing(path, "the page")
    return pixel(x, 791 - y_up) if pixel else None


def apply_marks(q, window, out_dir):
    pdf = window.path("apply.pdf")
    steps = qw.dialog_on_page(q, "redact.apply", "RedactApply", "\"redact.apply\" opens Apply redactions")
    if steps is None:
        return
    text = ("You are about to apply 1 redaction mark. Text, images and drawings under the marks, "
            "and comments and form fields that overlap them, are removed permanently.")
    check(wait_until("the confirmation shows", 10, lambda: qw.widget(q, "Label", text)),
          "the dialog says one mark is applied")
    if not qw.pressed_as_one_step(q, window, os.path.join(out_dir, "redaction-apply.png"), "Apply", steps,
                                  "applying the mark", "Applied 1 redaction mark"):
        return
    q.screenshot(os.path.join(out_dir, "redaction-applied.png"))
    if not qw.ctrl_s(q, qw.focused(window), pdf):
        return
    qw.qpdf_checked(pdf)
    shown = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    check(COVERED.decode() not in shown and "beneath" not in shown, f"no covered word is left: {shown!r}")
    check("(b)(6)" in shown and "Visible line" in shown, f"the overlay text and the visible line show: {shown!r}")
    check(rgb_at(pdf, 380, 590) == (255, 0, 0), "the mark is pure red once applied")
    saved = open(pdf, "rb").read()
    check(saved.count(b"startxref") == 1, "the save is one revision: the whole file written anew")
    qdf = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", pdf, "-"], capture_output=True).stdout
    check(COVERED not in qdf and b"beneath" not in qdf, "qpdf --qdf finds no covered word")
    check(not re.search(rb"/Subtype\s*/Redact\b", qdf), "no Redact annotation is left")


def drag_mark(q, window, out_dir):
    pdf = window.path("drag.pdf")
    if qw.dialog_on_page(q, "redact.properties", "RedactProps", "\"redact.properties\" opens the properties") is None:
        return
    qw.click_widget(q, window, "CheckBox", "Use overlay text")
    check(wait_until("the custom text is enabled", 10,
                     lambda: (w := qw.widget(q, "TextField", "Custom text:")) and w.get("enabled", True)),
          "the custom text takes input once the overlay is on")
    qw.typed_over(q, window, qw.focused(window), "Custom text:", "Withheld",
                  what="the custom text reads what was typed")
    if not qw.shot_and_press(q, window, os.path.join(out_dir, "redaction-props.png"), "OK",
                             "OK closes the properties"):
        return
    qw.run_command(q, "redact.mark")
    page = qw.first_page(q)
    sx, sy = qw.page_mapper(page)
    steps = qw.undo_steps(q)
    qw.drag(q, qw.focused(window), (sx(100), sy(500)), (sx(300), sy(400)))
    if not check(wait_until("the mark is made", 20, lambda: qw.undo_steps(q) > steps),
                 "the dragged rectangle becomes a mark, one undo step"):
        return
    qw.rendered_shot(q, out_dir, "redaction-dragged.png")
    if not qw.ctrl_s(q, qw.focused(window), pdf):
        return
    marks = [a for a in qw.qpdf_annotations(pdf) if a.get("/Subtype") == "/Redact"]
    if not check(len(marks) == 1, f"one Redact annotation: {marks!r}"):
        return
    quads = marks[0].get("/QuadPoints", [])
    # The screen maps whole pixels to points: within a point of the dragged corners.
    want = [100, 500, 300, 500, 100, 400, 300, 400]
    check(len(quads) == 8 and all(abs(a - b) <= 1.5 for a, b in zip(quads, want)),
          f"the mark lies where it was dragged: {quads}")
    check(qw.qpdf_text(marks[0].get("/OverlayText")) == "Withheld",
          f"the mark carries the custom text: {marks[0].get('/OverlayText')}")


def main():
    return qw.documents_in_turn(qw.Run("marks.pdf", marks_pdf(), clear_marks),
                                qw.Run("apply.pdf", apply_pdf(), apply_marks),
                                qw.Run("drag.pdf", qw.text_page_pdf(b"Page to mark"), drag_mark),
                                tools=("xdotool", "qpdf", "pdftotext", "mutool"))


if __name__ == "__main__":
    sys.exit(main())
