#!/usr/bin/env python3
"""Detecting form fields from the command palette, judged by qpdf.

detect_fields_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en agree.pdf`: one Letter page with a 14 x 14 box
drawn at (100, 600) and the words "I agree" to its right. "Detect form fields" typed into
the palette and Enter add one check box and say "Detected 1 form field"; the screenshot
detect-fields.png in OUT_DIR shows the page with the new field. Ctrl+Z says "Undid Detect
form fields" (the fields came as one undo step) and Redo "Redid Detect form fields"; Ctrl+S
saves and qpdf finds the check box "I agree" (/Btn) and passes --check. Exits 0 when every
check holds, 77 when xdotool or qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

COMMAND = "Detect form fields"


def agree_pdf():
    content = (b"0 0 0 RG 1 w 100 600 14 14 re S "
               b"BT /F1 14 Tf 120 602 Td (I agree) Tj ET")
    return qw.one_page_pdf(
        qw.stream(content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def notice(q):
    return q.call("ui.state").get("notice")


def fields(pdf):
    """(name, type, rect) of each field qpdf --json lists."""
    return [(f.get("fullname"), f.get("fieldtype"), f.get("ischeckbox")) for f in qw.qpdf_fields(pdf)]


def run(q, window, out_dir):
    pdf = window.path("agree.pdf")
    x = qw.focused(window)
    if not qw.drawn_page(q):
        return
    qw.from_palette(q, x, COMMAND)
    check(wait_until("the fields are detected", 20, lambda: notice(q) == "Detected 1 form field"),
          f"Enter in the palette detects one field: {notice(q)!r}")
    check(q.call("ui.state")["documents"][0]["dirty"], "the document is changed")
    qw.steady_shot(q, out_dir, "detect-fields.png")

    # The fields came as one step: Ctrl+Z takes them all back, Redo brings them again.
    q.call("ui.key", {"key": "Z", "modifiers": ["ctrl"]})
    check(wait_until("Ctrl+Z undoes", 20, lambda: notice(q) == "Undid Detect form fields"),
          f"Ctrl+Z undoes the detection as one step: {notice(q)!r}")
    q.call("ui.command", {"id": "edit.redo"})
    check(wait_until("redo", 20, lambda: notice(q) == "Redid Detect form fields"),
          f"Redo detects them again: {notice(q)!r}")
    if qw.ctrl_s(q, x, pdf):
        qw.qpdf_checked(pdf)
        found = fields(pdf)
        check(found == [("I agree", "/Btn", True)], f"qpdf reads the check box: {found}")


def main():
    return qw.one_document("agree.pdf", agree_pdf(), run, tools=("xdotool", "qpdf"), prefix="quire-detect-fields-")


if __name__ == "__main__":
    sys.exit(main())
