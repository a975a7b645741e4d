#!/usr/bin/env python3
"""The Signatures tab and the certificate viewer in the real window.

signatures_window.py QUIRE OUT_DIR

Makes a self-signed certificate with openssl and a one-page report.pdf whose signature field
holds a CMS that `openssl cms -sign` made over the byte ranges (placed into the /Contents
placeholder here). Starts quire with the Signatures tab: "Rev. 1: Signed by Window Signer"
shows in the unknown colour; expanded, "Add to trusted certificates" asks "Trust this
certificate?" and "Trust" turns the row valid with "The signer's identity is valid.". After a
restart the settings' "trusted" PEM keeps it valid. "Show certificate…" opens the viewer, whose
Trust tab reads "This certificate is in your list of trusted certificates."; "Export
certificate…" answered by a stand-in folder picker writes "Window Signer.cer", which
`openssl x509 -noout -subject` reads; "View signed version" opens the tab
"report (signed version).pdf", which the Save dialog (zenity, driven with xdotool) writes and
`qpdf --check` accepts. Screenshots signatures-unknown.png, signatures-valid.png and
signatures-viewer.png go to OUT_DIR. Exits 0 when every check holds (77 without openssl).
"""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

TITLE = "Rev. 1: Signed by Window Signer"
VALID = "\u2022 The signer's identity is valid."
UNKNOWN_ORANGE = b"\xe6\x86\x19"
VALID_GREEN = b"\x2d\x9d\x78"
PLACEHOLDER = 8192  # bytes of CMS room, written as twice as many hex digits


def openssl(*args, data=None):
    r = subprocess.run(["openssl", *args], input=data, capture_output=True)
    check(r.returncode == 0, f"openssl {args[0]}: {r.stderr.decode(errors='replace')}")
    return r.stdout


def signed_pdf(folder):
    """report.pdf signed by a new self-signed certificate, and that certificate's PEM path."""
    key, cert = os.path.join(folder, "signer.key"), os.path.join(folder, "signer.pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
            "-subj", "/O=Window Tests/CN=Window Signer", "-days", "3650")
    ranges = b"/ByteRange [0 0000000000 0000000000 0000000000]"
    pdf = qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
        b"<< /FT /Sig /T (Approval) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /F 132 "
        b"/P 3 0 R /V 5 0 R >>",
        b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
        + ranges + b" /M (D:20240315143000Z) /Contents <" + b"0" * (2 * PLACEHOLDER) + b"> >>",
    ])
    start = pdf.index(b"/Contents <") + len(b"/Contents ")
    end = pdf.index(b">", start) + 1
    numbers = b"/ByteRange [0 %d %d %d]" % (start, end, len(pdf) - end)
    pdf = pdf.replace(ranges, numbers.ljust(len(ranges)), 1)
    covered = os.path.join(folder, "covered.bin")
    with open(covered, "wb") as f:
        f.write(pdf[:start] + pdf[end:])
    cms = openssl("cms", "-sign", "-binary", "-outform", "DER", "-md", "sha256", "-nosmimecap",
                  "-signer", cert, "-inkey", key, "-in", covered)
    digits = cms.hex().upper().encode()
    check(len(digits) <= 2 * PLACEHOLDER, "the CMS fits its placeholder")
    pdf = pdf[:start + 1] + digits + pdf[start + 1 + len(digits):]
    return pdf, cert


def shows_colour(q, path, colour):
    """Whether the inspector's side of a screenshot (kept at `path`) has a pixel within a few
    steps of `colour` on every channel: the status icon's strokes are smoothed at their edges."""
    q.screenshot(path)
    with open(path, "rb") as f:
        width, _, rows = qw.png_pixels(f.read())
    for row in rows:
        for i in range(int(width * 0.7) * 4, len(row) - 3, 4):
            if all(abs(row[i + c] - colour[c]) <= 12 for c in range(3)):
                return True
    return False


def click(q, role, label):
    w = wait_until(f"\"{label}\" shows", 20, lambda: widget(q, role, label))
    if check(w is not None, f"\"{label}\" is listed"):
        q.call("ui.click", {"id": w["id"]})
        qw.frames(q)
    return w is not None


def first_run(q, window, out_dir, picker):
    if not check(wait_until("the signature is listed", 60, lambda: widget(q, "Button", TITLE)),
                 f"the Signatures tab shows \"{TITLE}\""):
        return
    qw.frames(q)
    check(wait_until("the unknown colour shows", 20,
                     lambda: shows_colour(q, os.path.join(out_dir, "signatures-unknown.png"), UNKNOWN_ORANGE)),
          "the row's status icon has the unknown colour")
    click(q, "Button", TITLE)
    check(wait_until("the details show", 10, lambda: widget(q, "Label", "Signature validity is UNKNOWN:")),
          "the expanded row says its validity is unknown")
    click(q, "Button", "Add to trusted certificates")
    check(wait_until("the question shows", 10, lambda: widget(q, "Label", "Trust this certificate?")),
          "trusting asks \"Trust this certificate?\"")
    check(widget(q, "Label", "Window Signer") is not None, "the question names the signer")
    click(q, "Button", "Trust")
    check(wait_until("the row turns valid", 20, lambda: widget(q, "Label", VALID)),
          "after \"Trust\" the row says the signer's identity is valid")
    check(widget(q, "Button", "Add to trusted certificates") is None, "the trust button is gone")
    qw.frames(q)
    check(wait_until("the valid colour shows", 20,
                     lambda: shows_colour(q, os.path.join(out_dir, "signatures-valid.png"), VALID_GREEN)),
          "the row's status icon has the valid colour")

    # The viewer over the signer, on its Trust tab.
    click(q, "Button", "Show certificate\u2026")
    qw.dialog_shows(q, "CertificateViewer", "\"Show certificate…\" opens the certificate viewer", 10)
    click(q, "Button", "Trust")
    check(wait_until("the trust sentence shows", 10, lambda: widget(
        q, "Label", "This certificate is in your list of trusted certificates.")),
          "the viewer's Trust tab says the certificate is trusted")
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "signatures-viewer.png"))
    click(q, "Button", "OK")
    check(wait_until("the viewer closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "OK closes the viewer")

    # The export, into the folder the stand-in picker names.
    folder = qw.made_folder(window.work, "exported")
    picker.answer(folder)
    click(q, "Button", "Export certificate\u2026")
    cer = os.path.join(folder, "Window Signer.cer")
    if check(wait_until("the certificate is written", 20, lambda: os.path.exists(cer)),
             "\"Export certificate…\" writes Window Signer.cer"):
        subject = openssl("x509", "-noout", "-subject", "-in", cer).decode()
        check("Window Signer" in subject, f"openssl reads the exported certificate: {subject}")

    # The signed version as a tab of its own, saved and judged by qpdf.
    click(q, "Button", "View signed version")
    names = wait_until("the signed version opens", 20, lambda: [
        d["name"] for d in q.call("ui.state")["documents"] if d["name"] == "report (signed version).pdf"])
    check(bool(names), "\"View signed version\" opens \"report (signed version).pdf\"")
    if names and not qw.missing("zenity", "xdotool", "qpdf"):
        target = os.path.join(window.work, "signed-version.pdf")
        if check(qw.save_new(q, target), "the Save dialog writes the signed version"):
            r = subprocess.run(["qpdf", "--check", target], capture_output=True, text=True)
            check(r.returncode == 0, f"qpdf --check accepts the signed version: {r.stdout[-300:]}")


def restarted(q, window, out_dir):
    if check(wait_until("the signature is listed", 60, lambda: widget(q, "Button", TITLE)),
             "the signature is listed again"):
        q.call("ui.click", {"label": TITLE})
        check(wait_until("the row is valid", 20, lambda: widget(q, "Label", VALID)),
              "after a restart the trusted certificate still makes the row valid")


def stored_trusted(folder):
    for root, _, names in os.walk(os.path.join(folder, "config")):
        if "storage.json" in names:
            with open(os.path.join(root, "storage.json"), encoding="utf-8") as f:
                return json.loads(json.load(f)["folium"]).get("trusted")
    return None


def trust_stored(cert):
    """A Run's judge: the settings the first session left keep the certificate `cert` trusted."""
    def judge(window):
        trusted = stored_trusted(window.work)
        with open(cert, encoding="utf-8") as f:
            pem = f.read().strip()
        check(isinstance(trusted, list) and len(trusted) == 1 and trusted[0].strip() == pem,
              f"the settings keep the trusted certificate as its PEM text: {str(trusted)[:80]}")
    return judge


def main():
    def runs(work, picker):
        pdf, cert = signed_pdf(tempfile.mkdtemp(dir=work))
        args = ("--panel", "signatures")
        return [qw.Run("report.pdf", pdf, lambda q, w, out_dir: first_run(q, w, out_dir, picker), args=args,
                       after=trust_stored(cert)),
                qw.Run("report.pdf", pdf, restarted, args=args)]
    return qw.with_picker("quire-window-signatures-", runs, only="--directory", tools=("openssl",))


if __name__ == "__main__":
    sys.exit(main())
