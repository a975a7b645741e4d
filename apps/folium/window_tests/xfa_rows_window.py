#!/usr/bin/env python3
"""An XFA form converted from AcroForm filled, and a table's rows added, in the real window.

xfa_rows_window.py QUIRE OUT_DIR

Three sessions. The first starts `quire --control cf --language en page.pdf`: a dynamic XFA
form whose page subform Page1 is bound with match="none", so its fields' data sits right
under form1 (name "Ann", city empty). With the real pointer and keyboard (xdotool) it clicks
into city, types "Recife", presses Enter (screenshot xfa-rows-filled.png) and saves with
Ctrl+S; the saved datasets hold city under form1, and no Page1 group. The second opens
rows.pdf, a table of one row (a "Rowlabel" draw and an item field) with an "add" button whose
click script adds a row: the button pressed twice with the real pointer lays the form out
again each time (a job, waited for through ui.state), three rows on the page (screenshot xfa-rows-added.png), saved with Ctrl+S.
The third opens what the second saved: the band counts 4 fields, the three rows' items and the
button (screenshot xfa-rows-reopened.png).
qpdf --check passes on both saved files; pdftotext finds Rowlabel three times and the saved
datasets hold three rows. Exits 0 when every check holds, 77 when xdotool, qpdf or pdftotext
is missing.
"""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

CITY = "Recife"
DATA_NS = "{http://www.xfa.org/schema/xfa-data/1.0/}"


def page_pdf():
    fields = (b"<subform name=\"Page1\" w=\"7in\" layout=\"tb\"><bind match=\"none\"/>"
              b"<field name=\"name\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
              b"<field name=\"city\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field></subform>")
    return qw.letter_form_pdf(fields, b"<name>Ann</name><city/>")


def rows_pdf():
    fields = (b"<subform name=\"table\" layout=\"table\" columnWidths=\"1.5in 3in\">"
              b"<subform name=\"Row1\" layout=\"row\"><occur min=\"1\" max=\"-1\"/>"
              b"<draw name=\"label\" h=\"20pt\"><value><text>Rowlabel</text></value></draw>"
              b"<field name=\"item\" h=\"20pt\"><ui><textEdit/></ui></field></subform></subform>"
              b"<field name=\"add\" w=\"1in\" h=\"20pt\"><ui><button/></ui><caption><value>"
              b"<text>add</text></value></caption><event activity=\"click\">"
              b"<script contentType=\"application/x-formcalc\">table._Row1.addInstance(1)</script>"
              b"</event></field>")
    return qw.letter_form_pdf(fields, b"<table><Row1><item>first</item></Row1></table>")


def datasets_of(saved):
    """The root of the saved file's datasets packet (the XFA array's fourth element), or None."""
    for value in qw.qpdf_objects(saved).values():
        if isinstance(value.get("/XFA"), list) and len(value["/XFA"]) > 3:
            ref = value["/XFA"][3]
            data = subprocess.run(["qpdf", "--show-object=" + ref.split()[0], "--filtered-stream-data",
                                   saved], capture_output=True, timeout=60).stdout
            return ET.fromstring(data)
    return None


def laid_out(q, _window, out_dir, shot):
    check(wait_until("the form is laid out", 30, lambda: qw.drawn_page(q)), "the laid-out page is on screen")
    qw.steady_shot(q, out_dir, shot)


@qw.on_page("the first page is on screen")
def fill_city(q, window, out_dir, _page, x, sx, sy):
    # city is the second 24-point field of Page1, from the content area's corner (36, 36).
    if qw.field_filled(q, x, "city", (sx(120), sy(792 - 36 - 24 - 12)), CITY, "Return",
                       shot=os.path.join(out_dir, "xfa-rows-filled.png")):
        qw.ctrl_s(q, x, window.path("page.pdf"))


def judge_page(window):
    saved = window.path("page.pdf")
    qw.qpdf_checked(saved)
    root = datasets_of(saved)
    if not check(root is not None, "the saved form keeps its datasets packet"):
        return
    form = root.find(f"{DATA_NS}data/form1")
    city = form.find("city") if form is not None else None
    check(city is not None and city.text == CITY, f"city is filled under form1 ({city is not None and city.text})")
    check(form is not None and form.find("Page1") is None, "no Page1 group is added to the data")


@qw.on_page("the first page is on screen")
def add_rows(q, window, out_dir, _page, x, sx, sy):
    # The button follows the table: one 20-point row under the content area's top.
    for count in (2, 3):
        steps = qw.undo_steps(q)
        qw.press_at(x, sx(72), sy(792 - 36 - 20 * (count - 1) - 10))
        check(wait_until(f"row {count} is added", 30, lambda: qw.undo_steps(q) > steps),
              f"the press adds row {count} as one step")
        # The layout is a job: the button moves down once it has ended.
        check(wait_until("the form is laid out again", 60,
                         lambda: not q.call("ui.state")["documents"][0]["laying_out"]),
              f"the form is laid out again with row {count}")
        qw.rendered(q, "the form is laid out again")
    qw.steady_shot(q, out_dir, "xfa-rows-added.png")
    qw.ctrl_s(q, x, window.path("rows.pdf"))


def judge_rows(window):
    saved = window.path("rows.pdf")
    qw.qpdf_checked(saved)
    text = subprocess.run(["pdftotext", saved, "-"], capture_output=True, text=True, timeout=60).stdout
    check(text.count("Rowlabel") == 3, f"pdftotext finds three rows: {text!r}")
    root = datasets_of(saved)
    rows = root.findall(f"{DATA_NS}data/form1/table/Row1") if root is not None else []
    check(len(rows) == 3, f"the saved data holds three rows ({len(rows)})")


def reopened(q, _window, out_dir):
    check(wait_until("the saved form is drawn", 30, lambda: qw.drawn_page(q)), "the saved form opens")
    band = "Dynamic XFA form laid out from its template: 1 page, 4 fields."
    check(wait_until("the band shows", 20, lambda: qw.widget(q, "Group", band)),
          f"the band counts three rows and the button: \"{band}\"")
    qw.steady_shot(q, out_dir, "xfa-rows-reopened.png")


def main():
    return qw.documents_in_turn(
        qw.Run("page.pdf", page_pdf(), lambda q, w, o: laid_out(q, w, o, "xfa-rows-page.png"), fill_city,
               after=judge_page, prefix="quire-xfa-page-"),
        qw.Run("rows.pdf", rows_pdf(), lambda q, w, o: laid_out(q, w, o, "xfa-rows-opened.png"), add_rows,
               after=judge_rows, prefix="quire-xfa-rows-"),
        qw.Run("rows.pdf", qw.saved_before("rows.pdf"), reopened, prefix="quire-xfa-reopen-"),
        tools=("xdotool", "qpdf", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
