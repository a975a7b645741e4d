#!/usr/bin/env python3
"""A dynamic XFA form opened, filled and saved in the real window, judged from outside.

xfa_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en form.pdf`: a dynamic XFA form (it asks to be
rendered and lists no fields of its own) on one placeholder page that says "Please wait...",
whose template holds a heading, the fields name, born, agree and color and a repeating row
with one field per data row, and whose data fills 30 rows. The window shows the form laid out
from its template: 2 pages, and the notice band "Dynamic XFA form laid out from its
template: 2 pages, 34 fields." (screenshot xfa-laid-out.png). With the real pointer and
keyboard (xdotool) it clicks into name, erases Ann, types a new name, presses Enter (screenshot
xfa-filled.png) and saves with Ctrl+S. qpdf --check passes on the saved file, qpdf --json
reads the new name as the field's /V, and python's xml.etree reads it in the form's datasets
packet. Exits 0 when every check holds, 77 when xdotool or qpdf is missing.
"""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

NEW_NAME = "Zoe Prado"
BAND = "Dynamic XFA form laid out from its template: 2 pages, 34 fields."
DATA_NS = "{http://www.xfa.org/schema/xfa-data/1.0/}"


def form_pdf():
    fields = (b"<draw name=\"heading\" w=\"7in\" h=\"30pt\"><value><text>Registration form</text></value>"
              b"<font typeface=\"Helvetica\" size=\"18pt\" weight=\"bold\"/></draw>"
              b"<field name=\"name\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
              b"<field name=\"born\" w=\"3in\" h=\"24pt\"><ui><dateTimeEdit/>"
              b"<picture>date{MM/DD/YYYY}</picture></ui></field>"
              b"<field name=\"agree\" w=\"1in\" h=\"20pt\"><ui><checkButton/></ui>"
              b"<items><integer>1</integer><integer>0</integer></items></field>"
              b"<field name=\"color\" w=\"2in\" h=\"24pt\"><ui><choiceList open=\"onEntry\"/></ui>"
              b"<items><text>Red</text><text>Blue</text></items>"
              b"<items save=\"1\"><text>R</text><text>B</text></items></field>"
              b"<subform name=\"row\" layout=\"tb\"><occur max=\"-1\"/>"
              b"<field name=\"item\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field></subform>")
    rows = b"".join(b"<row><item>row %d</item></row>" % i for i in range(30))
    return qw.letter_form_pdf(fields, b"<name>Ann</name><born>2024-03-05</born><agree>1</agree><color>R</color>" + rows,
                              page=b"/Contents 7 0 R",
                              objects=[qw.stream(b"BT /F1 12 Tf 72 720 Td (Please wait...) Tj ET")])


def band_listed(q):
    return widget(q, "Group", BAND)


def laid_out(q, window, out_dir):
    check(wait_until("the form is laid out", 30,
                     lambda: q.call("ui.state")["documents"][0].get("pages") == 2),
          f"the window shows 2 pages where the file had 1 ({q.call('ui.state')['documents'][0].get('pages')})")
    check(wait_until("the band shows", 20, lambda: band_listed(q)), f"the notice band says \"{BAND}\"")
    qw.steady_shot(q, out_dir, "xfa-laid-out.png")


@qw.on_page("the first page is on screen")
def fill(q, window, out_dir, _page, x, sx, sy):
    # The name field sits below the 30-point heading, from the content area's corner (36, 36).
    if qw.field_filled(q, x, "name", (sx(120), sy(792 - 36 - 30 - 12)), NEW_NAME, "Return",
                       erase=("End", "BackSpace", "BackSpace", "BackSpace"),
                       shot=os.path.join(out_dir, "xfa-filled.png")):
        qw.ctrl_s(q, x, window.path("form.pdf"))


def judge(window):
    saved = window.path("form.pdf")
    qw.qpdf_checked(saved)
    found = qw.qpdf_dictionaries(saved)
    names = [o for o in found if qw.qpdf_text(o.get("/T")) == "name"]
    check(names and qw.qpdf_text(names[0].get("/V")) == NEW_NAME, f"qpdf reads the new name as /V ({names})")
    check(all("/FLSom" in o for o in found if o.get("/Subtype") == "/Widget"),
          "every widget carries its SOM path")
    # The datasets packet is the XFA array's fourth element.
    data = None
    for value in qw.qpdf_objects(saved).values():
        if isinstance(value.get("/XFA"), list) and len(value["/XFA"]) > 3:
            stream_ref = value["/XFA"][3]
            data = subprocess.run(["qpdf", "--show-object=" + stream_ref.split()[0],
                                   "--filtered-stream-data", saved], capture_output=True, timeout=60).stdout
    if check(data is not None, "the saved form keeps its datasets packet"):
        root = ET.fromstring(data)
        name = root.find(f"{DATA_NS}data/form1/name")
        check(name is not None and name.text == NEW_NAME,
              f"the datasets hold the new name ({name is not None and name.text})")


def main():
    return qw.one_document("form.pdf", form_pdf(), laid_out, fill, tools=("xdotool", "qpdf"), after=judge)


if __name__ == "__main__":
    sys.exit(main())
