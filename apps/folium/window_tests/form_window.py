#!/usr/bin/env python3
"""A form cleared in the real window over the control channel.

form_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en form.pdf` under the display it is given: a form
whose fields a and b differ from their defaults, total = SUM(a, b) and a check box that is
on. It runs "Clear form" and then Save by their commands, takes a screenshot of the page
(kept in OUT_DIR as form-cleared.png), quits, and judges the saved file with qpdf and
mutool: the defaults, the recalculated total and the check box off, drawn. Exits 0 when
every check holds.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check = qw.check


def form_pdf():
    calc = b'AFSimple_Calculate\\("SUM", new Array \\("a", "b"\\)\\);'
    return qw.one_page_pdf(
        b"<< /T (a) /FT /Tx /V (40) /DV (1) /Subtype /Widget /F 4 /Rect [72 700 272 720] "
        b"/MK << /BC [0 0 0] >> >>",
        b"<< /T (b) /FT /Tx /V (7) /DV (2) /Subtype /Widget /F 4 /Rect [72 660 272 680] "
        b"/MK << /BC [0 0 0] >> >>",
        b"<< /T (total) /FT /Tx /V (47) /Subtype /Widget /F 4 /Rect [72 620 272 640] "
        b"/MK << /BC [0 0 0] >> /AA << /C << /S /JavaScript /JS (" + calc + b") >> >> >>",
        b"<< /T (agree) /FT /Btn /V /Yes /Subtype /Widget /F 4 /Rect [72 580 92 600] "
        b"/MK << /BC [0 0 0] >> >>",
        catalog=b"/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] /DA (/Helv 0 Tf 0 g) >>",
        page=b"/Annots [4 0 R 5 0 R 6 0 R 7 0 R]")


def clear_and_save(quire, out_dir):
    qw.command_then_save(quire, "form.pdf", "form.clear", os.path.join(out_dir, "form-cleared.png"),
                         lambda state: check(state.get("notice") != "`form.clear` is not built yet",
                                             "form.clear is built"))


def judged(window):
    pdf = window.path("form.pdf")
    qw.qpdf_checked(pdf)
    fields = {f["fullname"]: (f["value"], f["annotation"]["appearancestate"]) for f in qw.qpdf_fields(pdf)}
    check(fields.get("a", (None,))[0] == "u:1", f"a is back to 1: {fields}")
    check(fields.get("b", (None,))[0] == "u:2", f"b is back to 2: {fields}")
    check(fields.get("total", (None,))[0] == "u:3", f"total is recalculated to 3: {fields}")
    check(fields.get("agree") == ("/Off", "/Off"), f"agree is off: {fields}")
    text = subprocess.run(["mutool", "draw", "-F", "txt", "-o", "-", pdf], capture_output=True, text=True)
    words = text.stdout.split()
    check(words == ["1", "2", "3"], f"mutool shows 1, 2 and 3: {words}")


def main():
    return qw.documents_in_turn(qw.Whole({"form.pdf": form_pdf()}, lambda q, w, out_dir: clear_and_save(q, out_dir), after=judged))


if __name__ == "__main__":
    sys.exit(main())
