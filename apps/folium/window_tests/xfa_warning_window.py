#!/usr/bin/env python3
"""A layout's warning read in Portuguese in the real window.

xfa_warning_window.py QUIRE OUT_DIR

Starts `quire --control cf --language pt-br rows.pdf`: a dynamic XFA form whose repeating
subform "linha" has 60 rows in its data, of which the layout lays out the first 50. The
band under the toolbar says the form was laid out and why ten rows are missing, in
Portuguese, the subform's name and the counts as the form has them (screenshot
xfa-warning-pt-br.png). Exits 0 when every check holds.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

ROWS = 60
BAND = ("Formul\u00e1rio XFA din\u00e2mico montado a partir do seu modelo: 2 p\u00e1ginas, 50 campos. "
        "linha: os dados t\u00eam 60 linhas; s\u00f3 as primeiras 50 foram dispostas "
        "(os c\u00e1lculos veem essas).")


def rows_pdf():
    fields = (b"<subform name=\"linha\" layout=\"tb\"><occur min=\"1\" max=\"-1\"/>"
              b"<field name=\"v\" w=\"3in\" h=\"18pt\"><ui><textEdit/></ui></field></subform>")
    data = b"".join(b"<linha><v>%d</v></linha>" % i for i in range(ROWS))
    return qw.letter_form_pdf(fields, data)


def band_in_portuguese(q, _window, out_dir):
    check(wait_until("the form is laid out", 30, lambda: qw.drawn_page(q)), "the laid-out page is on screen")
    shown = wait_until("the band shows", 20, lambda: qw.widget(q, "Group", BAND))
    if not check(shown, f"the band says why rows are missing, in Portuguese: \"{BAND}\""):
        print([w.get("label") for w in q.call("ui.inspect", {"query": "XFA", "limit": 20})["widgets"]])
    qw.steady_shot(q, out_dir, "xfa-warning-pt-br.png")


def main():
    return qw.one_document("rows.pdf", rows_pdf(), band_in_portuguese, language="pt-br")


if __name__ == "__main__":
    sys.exit(main())
