#!/usr/bin/env python3
"""Removing redaction marks unapplied in the real window.

redaction_window.py QUIRE OUT_DIR

Starts quire on marks.pdf: a page of text with two redaction marks (the first with a pop-up
note), and a text comment. The command "redact.clear" removes both marks and the first mark's
pop-up as one undo step, leaving the comment; Ctrl+S writes marks.pdf, whose page qpdf finds
with the comment alone in /Annots and the page's text unchanged. The screenshot
redaction-cleared.png goes to OUT_DIR. Exits 0 when every check holds, 77 when xdotool or
qpdf is missing.
"""

import os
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


def main():
    if qw.missing("xdotool", "qpdf"):
        return 77
    quire, out_dir = qw.arguments()
    body = qw.when_open("marks.pdf", lambda q, w: clear_marks(q, w, out_dir))
    window = qw.session(quire, {"marks.pdf": marks_pdf()}, body)
    print("failures:", len(qw.failures))
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
