#!/usr/bin/env python3
"""An XFA form's own calculation runs in the real window when a field is filled.

xfa_scripts_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en calc.pdf`: a dynamic XFA form with the field qty
(4 in its data) and the field total, whose FormCalc calculate script is `qty * 2 + 1`. The
opening runs the calculation: total shows 9, and the notice band shows, below the layout's
sentence, that the scripts changed the form on opening, both read through ui.inspect
(screenshot xfa-scripts-opened.png). With the
real pointer and keyboard (xdotool) it clicks into qty, erases the 4, types 7 as a user
would and presses Tab; the change, exit and calculate scripts run and total becomes 15, in
the editor Tab opened on it too (screenshot xfa-scripts-filled.png); Ctrl+S saves. qpdf --check passes on the saved file,
qpdf --json reads total's /V 15 and mutool draw -F txt shows 15 on the page. Exits 0 when
every check holds, 77 when xdotool, qpdf or mutool is missing.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check  # noqa: E402


LAYOUT = "Dynamic XFA form laid out from its template: 1 page, 2 fields."
CHANGED = "This form's scripts changed it on opening (1 field value); saving keeps those changes"


def form_pdf():
    return qw.letter_form_pdf(qw.QTY_TOTAL_FIELDS, qw.QTY_TOTAL_DATA)


def opened(q, window, out_dir):
    page = qw.drawn_page(q)
    check(page, "the laid-out page is on screen")
    # The layout's band holds the opening's notice on a line of its own, not hidden by it.
    band = qw.wait_until("the band shows the layout and what the scripts changed", 20,
                         lambda: qw.widget(q, "Group", LAYOUT + "\n" + CHANGED))
    check(band and band["rect"][3] - band["rect"][1] > 42,
          f"the band is tall enough for both lines ({band})")
    qw.steady_shot(q, out_dir, "xfa-scripts-opened.png")


@qw.on_page("the page is on screen")
def fill(q, window, out_dir, _page, x, sx, sy):
    # qty is the first field, at the content area's corner (36, 36): user space 36..252 by
    # 732..756; total is below it.
    if not qw.field_filled(q, x, "qty", (sx(140), sy(744)), "7", "Tab", erase=("End", "BackSpace")):
        return
    # Tab opened total's editor before the calculation ran: it shows the new total.
    check(qw.wait_until("total's editor shows the new total", 10,
                        lambda: (qw.widget(q, "TextField", "total") or {}).get("value") == "15"),
          "the editor Tab opened on total reads the calculated 15")
    qw.steady_shot(q, out_dir, "xfa-scripts-filled.png")
    qw.ctrl_s(q, x, window.path("calc.pdf"))


def judge(window):
    saved = window.path("calc.pdf")
    qw.qpdf_checked(saved)
    found = qw.qpdf_dictionaries(saved)
    totals = [o for o in found if qw.qpdf_text(o.get("/T")) == "total"]
    check(totals and qw.qpdf_text(totals[0].get("/V")) == "15", f"qpdf reads total's /V 15 ({totals})")
    shown = subprocess.run(["mutool", "draw", "-F", "txt", saved, "1"], capture_output=True,
                           text=True, timeout=60).stdout
    check("15" in shown.split(), f"mutool draws 15 on the page ({shown!r})")


def main():
    return qw.one_document("calc.pdf", form_pdf(), opened, fill, tools=("xdotool", "qpdf", "mutool"),
                           after=judge)


if __name__ == "__main__":
    sys.exit(main())
