#!/usr/bin/env python3
"""Signing from the real window, judged by outside programs.

    sign_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en Doc.pdf` (one Letter page of text) with a digital ID
file made by `openssl pkcs12 -export` beside it. "sign.certify_invisible" opens the digital ID
dialog on its configure step; the ID file is imported by typing its path and password,
Continue lands on the choose step with it selected, Continue again on the sign options step,
where the password is typed and Sign pressed; a stand-in file picker answers the output path.
The signed copy passes `pdfsig` ("Signature is Valid.") and `qpdf --check` and carries
/Perms with /DocMDP at /P 2; the tab now names the new file, undo is empty, the Signatures
tab is shown and the notice reads "Signed and saved to …". Then "sign.digital" chooses the
signature-area tool, a rectangle dragged on the page opens the dialog, and the visible
signature's appearance reads "Digitally signed by" and the signer's name in `mutool draw -F
txt`. Screenshots of each step: OUT_DIR/sign-configure.png, sign-choose.png,
sign-options.png, sign-certified.png, sign-visible-options.png, sign-visible.png. Exits 0
when every check holds, 77 without openssl, pdfsig, qpdf or mutool.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

PASSWORD = "window-pass-1"
SIGNER = "Window Signer"


def tool(*argv):
    return subprocess.run(list(argv), capture_output=True, text=True)



def shows(q, text, what):
    return check(wait_until(what, 20, lambda: qw.widget(q, "Label", text)) is not None, what)


def shot(q, out_dir, name):
    qw.frames(q, 3)
    q.screenshot(os.path.join(out_dir, name))


def sign_with_password(q, out_dir, name):
    """On the sign options step: the password typed, a screenshot, Sign pressed."""
    qw.type_into(q, "Digital ID password", PASSWORD)
    shot(q, out_dir, name)
    qw.pressed(q, "Button", "Sign")
    check(wait_until("the dialog closes", 20, lambda: q.call("ui.state")["dialog"] is None),
          "Sign closes the dialog")


def judged(path, certified):
    sig = tool("pdfsig", path)
    check("Signature is Valid." in sig.stdout, f"pdfsig validates {path}: {sig.stdout} {sig.stderr}")
    qpdf = tool("qpdf", "--check", path)
    check(qpdf.returncode == 0, f"qpdf --check passes: {qpdf.stdout} {qpdf.stderr}")
    with open(path, "rb") as f:
        data = f.read()
    if certified:
        check(b"/Perms" in data and b"/DocMDP" in data and b"/P 2" in data,
              "the certified copy carries /Perms /DocMDP with /P 2")


def certify_invisibly(q, out_dir, work, p12):
    out = os.path.join(work, "out", "Doc_signed.pdf")
    if not qw.command_opens(q, "sign.certify_invisible", "Sign",
                            "\"sign.certify_invisible\" opens the digital ID dialog"):
        return
    shows(q, "Configure a Digital ID for Signing", "the dialog opens on its configure step")
    check(qw.widget(q, "Button", "Back") is None, "an empty list offers no Back")
    qw.pressed(q, "CheckBox", "Use a Digital ID from a file")
    qw.type_into(q, "File (.p12, .pfx)", p12)
    qw.type_into(q, "Password", PASSWORD)
    shot(q, out_dir, "sign-configure.png")
    qw.pressed(q, "Button", "Continue")
    shows(q, "Sign with a Digital ID", "the imported ID lands on the choose step")
    row = qw.widget(q, "CheckBox", SIGNER)
    check(row is not None and row.get("selected"), f"the imported ID is chosen: {row}")
    shot(q, out_dir, "sign-choose.png")
    qw.pressed(q, "Button", "Continue")
    shows(q, f"Certify as \"{SIGNER}\"", "the sign options step names the signer")
    shows(q, "The signature will be invisible.", "an invisible signature has no appearance")
    sign_with_password(q, out_dir, "sign-options.png")
    notice = f"Signed and saved to {out}"
    if not check(wait_until("the notice", 30, lambda: q.call("ui.state").get("notice") == notice),
                 f"the notice reads {notice!r}: {q.call('ui.state').get('notice')!r}"):
        return
    judged(out, True)
    state = q.call("ui.state", {"memory": True})
    doc = state["documents"][0]
    check(doc.get("name") == "Doc_signed.pdf", f"the tab names the signed copy: {doc}")
    check(state["memory"]["undo_steps"] == 0, f"undo is empty: {state['memory']}")
    check(state.get("right_panel") == "Signatures", f"the Signatures tab shows: {state.get('right_panel')}")
    shot(q, out_dir, "sign-certified.png")


def sign_visibly(q, out_dir, work):
    out = os.path.join(work, "out", "Visible.pdf")
    q.call("ui.command", {"id": "sign.digital"})
    check(wait_until("the drag notice", 20, lambda: q.call("ui.state").get("notice") ==
                     "Drag to draw the area where the signature should appear."),
          "\"sign.digital\" asks for the area")
    page = qw.first_page(q)
    if not check(page is not None, "a page is on screen"):
        return
    x, y = qw.page_mapper(page)
    q.call("ui.drag", {"from": [x(320), y(200)], "to": [x(560), y(120)], "steps": 8})
    if not qw.dialog_shows(q, "Sign", "the dragged area opens the digital ID dialog"):
        return
    shows(q, "Sign with a Digital ID", "the known ID is offered to choose")
    qw.pressed(q, "Button", "Continue")
    shows(q, f"Sign as \"{SIGNER}\"", "the sign options step names the signer")
    check(wait_until("the sketch", 20, lambda: any(
        w["role"] == "Label" and w.get("label", "").startswith(f"Digitally signed by {SIGNER}\n")
        for w in q.call("ui.inspect", {"query": "Digitally signed by", "limit": 50})["widgets"])),
        "the sketch shows the appearance's lines")
    sign_with_password(q, out_dir, "sign-visible-options.png")
    if not check(wait_until("the visible copy is written", 30,
                            lambda: q.call("ui.state").get("notice") == f"Signed and saved to {out}"),
                 "the visible signature is saved"):
        return
    judged(out, False)
    text = tool("mutool", "draw", "-q", "-F", "txt", "-o", "-", out, "1").stdout
    check("Digitally signed by" in text and SIGNER in text,
          f"the appearance reads \"Digitally signed by\" and the signer: {text!r}")
    qw.rendered(q)
    shot(q, out_dir, "sign-visible.png")


def run(q, window, out_dir, work, p12):
    if not qw.wait_documents(q, "Doc.pdf is open"):
        q.call("ui.quit")
        return
    qw.rendered(q)
    certify_invisibly(q, out_dir, work, p12)
    sign_visibly(q, out_dir, work)
    q.call("ui.quit")


def main():
    def runs(work, picker):
        out = qw.made_folder(work, "out")
        picker.answer(os.path.join(out, "Doc_signed.pdf"))
        picker.answer(os.path.join(out, "Visible.pdf"))
        p12 = qw.digital_id(work, SIGNER, PASSWORD)
        return [qw.Whole({"Doc.pdf": qw.text_page_pdf(b"Agreement")},
                         lambda q, w, out_dir: run(q, w, out_dir, work, p12))]
    return qw.with_picker("quire-window-sign-", runs, tools=("openssl", "pdfsig", "qpdf", "mutool"))


if __name__ == "__main__":
    sys.exit(main())
