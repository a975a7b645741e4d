#!/usr/bin/env python3
"""A form filled on the page in the real window, as a user fills it.

form_fill_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en fill.pdf`: a page with the text fields name and
city, the check box agree, the radio group size (small, large) and the read-only field ro.
With the real pointer and keyboard (xdotool) it clicks into name, whose editor takes the
keyboard (screenshot form-editor.png in OUT_DIR), types a name and presses Enter; clicks the
check box and the radio button large; clicks ro and reads "ro is read-only" in the
notification; clicks the push button press, whose script sets the read-only field stamp to
"pressed"; clicks name again and presses Tab, which leaves ro and the buttons out and
opens city; types a city and saves with Ctrl+S while its editor is still open (screenshot
form-filled.png). qpdf --check passes on the saved file; qpdf --json reads both typed
values, /V /Yes with /AS /Yes on agree and /V /large with the large widget's /AS /large;
mutool draw -F txt shows the typed name. Exits 0 when every check holds, 77 when xdotool or
qpdf is missing.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

NAME = "Ana Souza 100%"
CITY = "Recife"


def fill_pdf():
    ap = b"/AP << /N << /Yes 11 0 R /Off 13 0 R >> >>"
    return qw.one_page_pdf(
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [72 700 372 724] /P 3 0 R /F 4 "
        b"/MK << /BC [0 0 0] >> >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /Rect [72 650 92 670] /P 3 0 R /F 4 "
        b"/AS /Off /MK << /BC [0 0 0] >> " + ap + b" >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (city) /Rect [72 540 372 564] /P 3 0 R /F 4 "
        b"/MK << /BC [0 0 0] >> >>",
        b"<< /FT /Btn /Ff 49152 /T (size) /Kids [8 0 R 9 0 R] >>",
        b"<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [72 610 92 630] /P 3 0 R /F 4 "
        b"/AS /Off /MK << /BC [0 0 0] >> /AP << /N << /small 11 0 R /Off 13 0 R >> >> >>",
        b"<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [132 610 152 630] /P 3 0 R /F 4 "
        b"/AS /Off /MK << /BC [0 0 0] >> /AP << /N << /large 11 0 R /Off 13 0 R >> >> >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 1 /T (ro) /V (fixed) /Rect [72 580 372 600] "
        b"/P 3 0 R /F 4 /MK << /BC [0 0 0] >> >>",
        qw.stream(b"0 0 0 RG 1 w 0.5 0.5 19 19 re S 0 0 0 rg 5 5 10 10 re f", b"/Type /XObject /Subtype /Form /BBox [0 0 20 20]"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        qw.stream(b"0 0 0 RG 1 w 0.5 0.5 19 19 re S", b"/Type /XObject /Subtype /Form /BBox [0 0 20 20]"),
        b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (press) /Rect [400 700 500 724] "
        b"/P 3 0 R /F 4 /MK << /BC [0 0 0] /CA (Stamp) >> "
        b"/A << /S /JavaScript /JS (getField\\(\"stamp\"\\).value = \"pressed\";) >> >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 1 /T (stamp) /Rect [400 650 560 674] "
        b"/P 3 0 R /F 4 /MK << /BC [0 0 0] >> >>",
        catalog=b"/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 10 0 R 14 0 R 15 0 R] "
                b"/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 12 0 R >> >> >>",
        page=b"/Annots [4 0 R 5 0 R 6 0 R 8 0 R 9 0 R 10 0 R 14 0 R 15 0 R]")


def editor_open(q, name):
    return (widget(q, "TextField", name) or {}).get("focused")


@qw.on_page("the page is on screen")
def fill(q, window, out_dir, page, x, sx, sy):

    def click(ux, uy):
        qw.press_at(x, sx(ux), sy(uy))

    def dirty():
        return q.call("ui.state")["documents"][0]["dirty"]

    # The text field: its editor opens over the widget and takes the keyboard.
    click(200, 712)
    if not check(wait_until("the editor takes the keyboard", 10, lambda: editor_open(q, "name")),
                 "a click on name opens its editor with the keyboard"):
        return
    qw.xdotool("type", "--window", x, "--delay", "40", NAME)
    check(wait_until("the text arrives", 10, lambda: (widget(q, "TextField", "name") or {}).get("value") == NAME),
          "the typed text is in the editor")
    qw.steady(q)
    q.screenshot(os.path.join(out_dir, "form-editor.png"), region=page["rect"])
    qw.xdotool("key", "--window", x, "Return")
    check(wait_until("the value is filled in", 10, lambda: dirty() and not editor_open(q, "name")),
          "Enter commits the typed name and closes the editor")
    # The check box and the radio button change on the click.
    click(82, 660)
    click(142, 620)
    # A read-only field says so.
    click(200, 590)
    check(wait_until("the notice", 10, lambda: q.call("ui.state").get("notice") == "ro is read-only"),
          "a click on the read-only field shows \"ro is read-only\"")
    # A push button's script fills the read-only field stamp (the saved file is read below).
    click(450, 712)
    # Tab from name leaves ro, the check box and the radio buttons out.
    click(200, 712)
    if check(wait_until("the editor opens again", 10, lambda: editor_open(q, "name")), "name opens again"):
        qw.xdotool("key", "--window", x, "Tab")
        check(wait_until("Tab moves on", 10, lambda: editor_open(q, "city")), "Tab opens city")
        qw.xdotool("type", "--window", x, "--delay", "40", CITY)
        check(wait_until("the city arrives", 10, lambda: (widget(q, "TextField", "city") or {}).get("value") == CITY),
              "the typed city is in its editor")
    qw.steady(q)
    q.screenshot(os.path.join(out_dir, "form-filled.png"), region=page["rect"])
    # Saving with the editor still open keeps what was typed.
    qw.ctrl_s(q, x, window.path("fill.pdf"))


def judged(window):
    saved = window.path("fill.pdf")
    qw.qpdf_checked(saved)
    found = qw.qpdf_dictionaries(saved)
    by_name = {qw.qpdf_text(o.get("/T")): o for o in found if "/T" in o}
    check(qw.qpdf_text(by_name.get("name", {}).get("/V")) == NAME, f"name's /V is {NAME} ({by_name.get('name')})")
    check(qw.qpdf_text(by_name.get("city", {}).get("/V")) == CITY, f"city's /V is {CITY} ({by_name.get('city')})")
    agree = by_name.get("agree", {})
    check(agree.get("/V") == "/Yes" and agree.get("/AS") == "/Yes", f"agree is /V /Yes /AS /Yes ({agree})")
    size = by_name.get("size", {})
    check(size.get("/V") == "/large", f"size's /V is /large ({size})")
    large = [o for o in found if o.get("/Subtype") == "/Widget" and "/large" in str(o.get("/AP", ""))]
    check(large and large[0].get("/AS") == "/large", f"the large button's /AS is /large ({large})")
    check(qw.qpdf_text(by_name.get("ro", {}).get("/V")) == "fixed", "the read-only field kept its value")
    check(qw.qpdf_text(by_name.get("stamp", {}).get("/V")) == "pressed",
          f"the button's script wrote stamp ({by_name.get('stamp')})")
    if shutil.which("mutool"):
        shown = subprocess.run(["mutool", "draw", "-F", "txt", saved, "1"], capture_output=True,
                               text=True, timeout=60).stdout
        check(NAME in shown, f"mutool draws the typed name ({shown!r})")


def main():
    return qw.one_document("fill.pdf", fill_pdf(), fill, tools=("xdotool", "qpdf"), after=judged)


if __name__ == "__main__":
    sys.exit(main())
