#!/usr/bin/env python3
"""A dynamic XFA form laid out again as a job after "Add row", the window answering meanwhile.

xfa_relayout_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en rows.pdf`: a dynamic XFA form whose "add" button
comes first and adds a row to a table under it; each row holds a 0.01-inch-wide draw of 8,000
characters and 2,000 fields, so that it lays out to some 185 pages and laying the form out again
(a field costs far more than a line of text) takes a while. Once
the form is laid out, the button pressed with the real pointer (xdotool) adds the row as one
undo step at once; while the job lays the form out again ui.state answers again and again and
says the form is being laid out, and the band shows the layout's progress (screenshot
xfa-relayout-running.png). When the job ends the new row's pages are there, about twice the
pages of one row (screenshot xfa-relayout-done.png), and the undo step is still the press's one.
Ctrl+S typed while the job runs waits for it: the saved file holds the new row's pages (qpdf
--show-npages) and passes qpdf --check. Exits 0 when every check holds, 77 when
xdotool or qpdf is missing.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

PROGRESS = qw.LAYOUT_PROGRESS


def rows_pdf():
    fields = (b"<field name=\"add\" w=\"1in\" h=\"20pt\"><ui><button/></ui><caption><value>"
              b"<text>add</text></value></caption><event activity=\"click\">"
              b"<script contentType=\"application/x-formcalc\">table._Row1.addInstance(1)</script>"
              b"</event></field>"
              b"<subform name=\"table\" layout=\"tb\"><subform name=\"Row1\" layout=\"tb\">"
              b"<occur min=\"1\" max=\"-1\"/>"
              b"<draw name=\"d\" w=\"0.01in\"><value><text>" + b"x" * 8000 + b"</text></value></draw>"
              + b"".join(b"<field name=\"f%d\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>" % i
                         for i in range(2000))
              + b"<field name=\"item\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field></subform></subform>")
    return qw.letter_form_pdf(fields, b"<table><Row1><item>first</item></Row1></table>")


def document(q):
    return q.call("ui.state")["documents"][0]


def laid_out(q, _window, out_dir):
    check(wait_until("the form is laid out", 240, lambda: not document(q)["laying_out"]),
          "the form's first layout ends")
    check(wait_until("the form is drawn", 30, lambda: qw.drawn_page(q)), "the laid-out page is on screen")
    qw.steady_shot(q, out_dir, "xfa-relayout-opened.png")


@qw.on_page("the first page is on screen")
def add_row(q, window, out_dir, _page, x, sx, sy):
    one_row = document(q)["pages"]
    check(one_row >= 150, f"one row lays out to many pages ({one_row})")
    steps = qw.undo_steps(q)
    # The button is the form's first item, at the content area's corner (36, 36).
    qw.press_at(x, sx(72), sy(792 - 36 - 10))
    check(wait_until("the row is added", 30, lambda: qw.undo_steps(q) > steps),
          "the press adds the row as one step at once")
    # Ctrl+S while the form is laid out again: the save waits for the new pages.
    saved = window.path("rows.pdf")
    before = os.stat(saved).st_mtime_ns
    qw.xdotool("key", "--window", x, "--delay", "50", "ctrl+s")
    answers = 0
    longest = 0.0
    band = None
    while True:
        start = time.monotonic()
        state = document(q)
        longest = max(longest, time.monotonic() - start)
        if not state["laying_out"]:
            break
        answers += 1
        if band is None:
            band = qw.layout_band(q)
            if band is not None:
                q.screenshot(os.path.join(out_dir, "xfa-relayout-running.png"))
        if answers > 20000:
            break
    print(f"ui.state answered {answers} times while the form was laid out again; "
          f"the longest answer {longest:.2f} s")
    check(answers >= 3, f"ui.state answers while the form is laid out again ({answers} answers)")
    check(band is not None, f"the band shows the layout's progress (\"{PROGRESS}…\")")
    check(not document(q)["laying_out"], "the layout job ends")
    two_rows = document(q)["pages"]
    check(abs(two_rows - 2 * one_row) <= 1, f"the new row's pages are there ({one_row} then {two_rows})")
    check(qw.undo_steps(q) == steps + 1, "the layout takes no undo step of its own")
    qw.rendered(q, "the form is drawn again")
    qw.steady_shot(q, out_dir, "xfa-relayout-done.png")
    check(wait_until("the file is written", 30, lambda: os.stat(saved).st_mtime_ns != before
                     and not document(q)["dirty"]), "Ctrl+S writes rows.pdf once the layout is in")
    said = subprocess.run(["qpdf", "--show-npages", saved], capture_output=True, text=True, timeout=60)
    check(said.stdout.strip() == str(two_rows),
          f"the saved file holds the new row's pages ({said.stdout.strip()} of {two_rows})")


def main():
    return qw.documents_in_turn(
        qw.Run("rows.pdf", rows_pdf(), laid_out, add_row,
               after=lambda window: qw.qpdf_checked(window.path("rows.pdf")), prefix="quire-xfa-relayout-"),
        tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
