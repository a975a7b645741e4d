#!/usr/bin/env python3
"""Documents certified at each level, in the real window, in Brazilian Portuguese.

certified_window.py QUIRE OUT_DIR

Makes a digital ID with openssl and certifies a one-page contract with it through the
session, with the signing probe built beside the window (OUT_DIR/../sign_probe/quire_sign_probe
sign ... --certify LEVEL), once at each level. Starts `quire --control cf --quick note FILE`
with no language asked for: the window reports "pt-br".

Level 1 (no changes allowed, Contrato.pdf): the band above the pages says, in the pt-BR
catalogue's words, that the document is certified with no changes allowed and any change will
invalidate it (certified-band.png). A click on the page opens the note composer; the typed note
and Ctrl+Enter ask first, "Alterar um documento certificado?" (certified-prompt.png): Cancelar
leaves the document unchanged; posting again and "Alterar mesmo assim" adds the note and the
document is changed (certified-changed.png). Ctrl+S writes it, qpdf --check accepts it and qpdf
finds the note; pdfsig still reads the certification signature.

Level 2 (form filling and signing only, Contrato2.pdf): the same, with the band and the
prompt's sentence worded for what that level allows (certified2-band.png,
certified2-prompt.png, certified2-changed.png).

Level 3 (comments allowed, Contrato3.pdf): no certification band, and the note is added at
once, without a prompt (certified3-note.png); the saved file is judged the same way.

Exits 0 when every check holds, 77 without openssl, qpdf, xdotool or the probe.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, first_page, page_mapper, pt, wait_until  # noqa: E402

PASSWORD = "certificado-1"
SIGNER = "Cartório Janela"
# ASCII only: xdotool types letters outside the keyboard map unreliably.
NOTE = "Nota depois do certificado"
BANDS = {
    1: ("This document is certified with no changes allowed. Any change will invalidate its "
        "certification."),
    2: ("This document is certified for form filling and signing only. Any other change will "
        "invalidate its certification."),
}
BODIES = {
    1: ("This document is certified with no changes allowed. Changing it will invalidate its "
        "certification, and its readers will no longer see it as certified."),
    2: ("This document is certified for form filling and signing only. This change will "
        "invalidate its certification, and its readers will no longer see it as certified."),
}
TITLE = "Change a certified document?"
NAMES = {1: "Contrato.pdf", 2: "Contrato2.pdf", 3: "Contrato3.pdf"}
SHOTS = {1: "certified", 2: "certified2", 3: "certified3"}


def dirty(q):
    return q.call("ui.state")["documents"][0]["dirty"]


def certified_file(work, probe, level):
    """The contract certified at `level`, through the session; None on failure."""
    p12 = os.path.join(work, "signer.p12")
    if not os.path.exists(p12):
        p12 = qw.digital_id(work, SIGNER, PASSWORD)
    plain = os.path.join(work, "plain.pdf")
    certified = os.path.join(work, f"certified{level}.pdf")
    with open(plain, "wb") as f:
        f.write(qw.text_page_pdf(b"Contrato"))
    made = subprocess.run([probe, "sign", plain, certified, p12, PASSWORD, "--certify",
                           str(level)], capture_output=True, text=True, timeout=120)
    if not check(made.returncode == 0, f"the probe certifies the file: {made.stderr}"):
        return None
    with open(certified, "rb") as f:
        return f.read()


def post_note(q, x, page):
    """Clicks the page, types the note and posts it with Ctrl+Enter."""
    sx, sy = page_mapper(page)
    if not qw.composer_opens(q, x, (sx(90), sy(320))):
        return False
    field = pt("Add a comment")
    wait_until("the text box takes the keyboard", 10,
               lambda: (qw.widget(q, "TextField", field) or {}).get("focused"))
    if (qw.widget(q, "TextField", field) or {}).get("value") != NOTE:
        qw.xdotool("type", "--window", x, "--delay", "40", NOTE)
        check(wait_until("the text arrives", 10,
                         lambda: (qw.widget(q, "TextField", field) or {}).get("value") == NOTE),
              "the typed note is in the composer")
    qw.xdotool("key", "--window", x, "ctrl+Return")
    return True


def prompt_shows(q):
    return qw.last_widget(q, "Label", pt(TITLE)) is not None


def certification_bands(q):
    """The certification bands the window shows, by level."""
    return [level for level, band in BANDS.items() if qw.last_widget(q, "Group", pt(band))]


def band_and_note(level):
    """The steps for the contract certified at `level`."""
    def steps(q, window, out_dir):
        qw.rendered(q)
        check(q.call("ui.state")["language"] == "pt-br",
              f"with no language asked for the window speaks pt-br: {q.call('ui.state')['language']}")
        shot = SHOTS[level]
        x = qw.focused(window)
        page = qw.drawn_page(q)
        if level == 3:
            qw.frames(q, 5)
            check(certification_bands(q) == [], "a certification that permits comments shows no "
                  f"certification band: {certification_bands(q)}")
            if not page or not post_note(q, x, page):
                return
            check(wait_until("the note is added", 20, lambda: dirty(q)),
                  "the note is added at once")
            check(not prompt_shows(q), "nothing asks first")
            qw.steady_shot(q, out_dir, f"{shot}-note.png")
            qw.ctrl_s(q, x, window.path(NAMES[level]))
            return
        band_text = pt(BANDS[level])
        band = wait_until("the band shows", 20, lambda: qw.last_widget(q, "Group", band_text))
        check(band is not None, f"the band says {band_text!r}")
        check(band_text != BANDS[level], "the band's words are Portuguese")
        check(certification_bands(q) == [level], f"only this level's band shows: "
              f"{certification_bands(q)}")
        qw.steady_shot(q, out_dir, f"{shot}-band.png")

        if not page or not post_note(q, x, page):
            return
        if not check(wait_until("the prompt opens", 10, lambda: prompt_shows(q)),
                     f"posting the note asks first: {pt(TITLE)!r}"):
            return
        body = pt(BODIES[level])
        check(body != BODIES[level], "the prompt's words are Portuguese")
        check(wait_until("the prompt says this level's sentence", 10,
                         lambda: any(w.get("label") == body for w in
                                     q.call("ui.inspect", {"query": body, "limit": 50})["widgets"])),
              f"the prompt says {body!r}")
        check(not dirty(q), "nothing changes before the answer")
        qw.steady_shot(q, out_dir, f"{shot}-prompt.png")
        qw.pressed(q, "Button", pt("Cancel"), last=True)
        check(wait_until("the prompt closes", 10, lambda: not prompt_shows(q)),
              "Cancel closes the prompt")
        qw.frames(q, 3)
        check(not dirty(q), "after Cancel the document is unchanged")

        # The composer may have closed with the refusal; the note is posted again and agreed to.
        if not q.call("ui.state")["active"]["comment_composer_open"]:
            if not post_note(q, x, first_page(q)):
                return
        else:
            qw.xdotool("key", "--window", x, "ctrl+Return")
        if not check(wait_until("the prompt opens again", 10, lambda: prompt_shows(q)),
                     "posting again asks again"):
            return
        qw.pressed(q, "Button", pt("Change anyway"), last=True)
        check(wait_until("the note is added", 20, lambda: dirty(q)),
              f"\"{pt('Change anyway')}\" adds the note (the document is changed)")
        check(wait_until("the band stays", 10, lambda: qw.last_widget(q, "Group", band_text)),
              "the band stays above the changed document")
        qw.steady_shot(q, out_dir, f"{shot}-changed.png")
        qw.ctrl_s(q, x, window.path(NAMES[level]))
    return steps


def judged(name, data):
    """A Run's judge: the note saved in `name` after the certified bytes `data`, which stay as
    they were."""
    def judge(window):
        pdf = window.path(name)
        qw.qpdf_checked(pdf)
        texts = [a for a in qw.qpdf_annotations(pdf) if a.get("/Subtype") == "/Text"]
        check(texts and texts[0].get("/Contents") in (NOTE, "u:" + NOTE),
              f"qpdf finds the note: {texts}")
        with open(pdf, "rb") as f:
            saved = f.read()
        check(saved.startswith(data), "the certified bytes stay as they were, the note after them")
        if not qw.missing("pdfsig"):
            said = subprocess.run(["pdfsig", pdf], capture_output=True, text=True, timeout=60)
            check("Signature #1" in said.stdout, f"pdfsig still reads the certification: {said.stdout}")
    return judge


def main():
    tools = ("openssl", "qpdf", "xdotool")
    if qw.missing(*tools):
        return 77
    _, out_dir = qw.arguments()
    probe = os.path.join(out_dir, "..", "sign_probe", "quire_sign_probe")
    if not os.access(probe, os.X_OK):
        print(f"the signing probe is not built at {probe}")
        return 77

    def runs(work, picker):
        made = []
        for level in (1, 2, 3):
            data = certified_file(work, probe, level)
            if data is None:
                return []
            made.append(qw.Run(NAMES[level], data, band_and_note(level), args=("--quick", "note"),
                               language=None, after=judged(NAMES[level], data)))
        return made
    return qw.with_picker("quire-certified-", runs)


if __name__ == "__main__":
    sys.exit(main())
