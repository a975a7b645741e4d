#!/usr/bin/env python3
"""Protect Using Password in the real window, as a user does it.

protect_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en box.pdf` under the display it is given. Ctrl+D
opens Document Properties; a click on the tab "Fonts" lists Helvetica with its subtype,
encoding and "Not embedded (substituted)"; on "Initial View" the Magnification list gives
"Fit Width"; on "Description" a typed title and OK, then Ctrl+S, leave box.pdf with that
/Title and an open action at FitH, as qpdf reads it. Then it runs the command
"protect.password": the dialog "Protect" opens. A click on each password
field and typing puts the password into "Type Password" and "Re-type Password"; the
strength line shows; neither field's value nor any other widget of a ui.inspect reply
holds the password. Apply closes the dialog with "Password protection will be applied
when you save"; Ctrl+S writes box.pdf, which qpdf then finds needing a password
(`--requires-password` exits 0), encrypted with R = 6 and AESv3, and sound with the
password (`--check`). After ui.quit no file the program wrote under its folders holds
the password. Screenshots are kept in OUT_DIR as properties-fonts.png, properties-initial-view.png,
properties-description.png, protect-typed.png and protect-applied.png. Exits 0 when every check holds, 77 when qpdf or xdotool is
missing.
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

PASSWORD = "Quire-Pw-7731x"


def box_pdf():
    content = b"BT /F1 24 Tf 72 700 Td (Protected page) Tj ET\n0 0 0 rg 100 100 412 300 re f\n"
    return qw.one_page_pdf(
        qw.stream(content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def everything(q):
    """The whole widget list of the last pass, as the reply's text."""
    return json.dumps(q.call("ui.inspect", {"limit": 5000}), ensure_ascii=False)


def properties(q, window, out_dir):
    """Ctrl+D, the Fonts tab, a magnification and a title; OK and Ctrl+S write them."""
    pdf = window.path("box.pdf")
    x = qw.focused(window)
    qw.xdotool("key", "--window", x, "--delay", "50", "ctrl+d")
    if not check(wait_until("Properties opens", 20,
                            lambda: (q.call("ui.state")["dialog"] or "").startswith("Properties")),
                 "Ctrl+D opens Document Properties"):
        return
    if qw.click_widget(q, window, "Button", "Fonts"):
        qw.dialog_shows(q, "Properties(Fonts)", "a click on the tab \"Fonts\" shows it", 10)
        check(wait_until("the font row", 10, lambda: widget(q, "Label", "Helvetica")),
              "the Fonts tab lists Helvetica")
        check(widget(q, "Label", "Type1 \u00b7 WinAnsiEncoding \u00b7 Not embedded (substituted)"),
              "Helvetica's row reads Type1, WinAnsiEncoding, not embedded")
        qw.steady_shot(q, out_dir, "properties-fonts.png")
    if (qw.click_widget(q, window, "Button", "Initial View")
            and qw.click_widget(q, window, "Button", "Magnification")):
        if check(wait_until("the list opens", 10, lambda: widget(q, "MenuItem", "Fit Width")),
                 "the Magnification list opens"):
            qw.steady_shot(q, out_dir, "properties-initial-view.png")
            qw.click_widget(q, window, "MenuItem", "Fit Width")
        check(wait_until("Fit Width is chosen", 10,
                         lambda: (w := widget(q, "Button", "Magnification")) and w.get("value") == "Fit Width"),
              "Magnification reads \"Fit Width\"")
    if qw.click_widget(q, window, "Button", "Description"):
        wait_until("the Title field", 10, lambda: widget(q, "TextField", "Title"))
        qw.type_into(q, "Title", "Window title 54")
        check(wait_until("OK is offered", 10, lambda: widget(q, "Button", "OK")),
              "a changed title offers OK")
        qw.steady_shot(q, out_dir, "properties-description.png")
        qw.click_widget(q, window, "Button", "OK")
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "OK closes Document Properties")
    qw.xdotool("windowfocus", "--sync", x)
    qw.ctrl_s(q, x, pdf, "Ctrl+S writes the properties into box.pdf")
    shown = qw.qpdf("--json", "--json-key=qpdf", pdf)
    objects = json.loads(shown.stdout)["qpdf"][1] if shown.returncode in (0, 3) else {}
    trailer = objects.get("trailer", {}).get("value", {})
    info = objects.get("obj:" + trailer.get("/Info", ""), {}).get("value", {})
    check(info.get("/Title") == "u:Window title 54", f"qpdf reads /Title \"Window title 54\" ({info})")
    root = objects.get("obj:" + trailer.get("/Root", ""), {}).get("value", {})
    action = root.get("/OpenAction", [])
    check(len(action) >= 2 and action[1] == "/FitH", f"qpdf reads the open action at Fit Width ({action})")


def protect(q, window, out_dir):
    pdf = window.path("box.pdf")
    if not qw.command_opens(q, "protect.password", "Protect", "\"protect.password\" opens the dialog \"Protect\""):
        return
    qw.type_into(q, "Type Password", PASSWORD)
    qw.type_into(q, "Re-type Password", PASSWORD)
    check(wait_until("the strength line shows", 10, lambda: widget(q, "Label", "Strength: Strong")),
          "the strength line reads \"Strength: Strong\"")
    for label in ("Type Password", "Re-type Password"):
        w = widget(q, "TextField", label)
        if check(w is not None, f"the field \"{label}\" is listed"):
            check(not w.get("value"), f"the field \"{label}\" shows no value to ui.inspect")
    check(PASSWORD not in everything(q), "no ui.inspect reply holds the password")
    qw.steady_shot(q, out_dir, "protect-typed.png")
    apply = widget(q, "Button", "Apply")
    check(apply is not None and not apply.get("disabled"), "Apply is enabled")
    q.call("ui.click", {"label": "Apply"})
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Apply closes the dialog")
    check(q.call("ui.state")["notice"] == "Password protection will be applied when you save",
          "Apply tells that the protection is applied on saving")
    q.screenshot(os.path.join(out_dir, "protect-applied.png"))

    x = qw.focused(window)
    qw.ctrl_s(q, x, pdf)
    check(qw.qpdf("--requires-password", pdf).returncode == 0, "qpdf finds box.pdf needs a password")
    shown = qw.qpdf("--show-encryption", "--password=" + PASSWORD, pdf).stdout
    check("R = 6" in shown and "AESv3" in shown, f"box.pdf is encrypted with R = 6 and AESv3 ({shown!r})")
    qw.qpdf_checked(pdf, "--password=" + PASSWORD)


def password_in_files(folder):
    """The files under `folder` whose bytes hold the password."""
    needle = PASSWORD.encode()
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as f:
                    if needle in f.read():
                        found.append(path)
            except OSError:
                pass
    return found


def no_password_left(window):
    leaked = password_in_files(window.work)
    check(not leaked, f"no file the program wrote holds the password ({leaked})")


def main():
    return qw.one_document("box.pdf", box_pdf(), properties, protect, tools=("xdotool", "qpdf"),
                           after=no_password_left)


if __name__ == "__main__":
    sys.exit(main())
